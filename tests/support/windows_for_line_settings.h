// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// windows.h for tests that hold the port's DCB beside the line's record:
// winbase.h names the DCB's values as macros, which would stand in for the
// record's own constants of the same names.
#include <windows.h>

#undef NOPARITY
#undef ODDPARITY
#undef EVENPARITY
#undef MARKPARITY
#undef SPACEPARITY
#undef ONESTOPBIT
#undef ONE5STOPBITS
#undef TWOSTOPBITS
#undef DTR_CONTROL_DISABLE
#undef DTR_CONTROL_ENABLE
#undef DTR_CONTROL_HANDSHAKE
#undef RTS_CONTROL_DISABLE
#undef RTS_CONTROL_ENABLE
#undef RTS_CONTROL_HANDSHAKE
#undef RTS_CONTROL_TOGGLE
