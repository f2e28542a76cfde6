// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/in_out_error.h"

namespace storage {

InOutError::InOutError(int errorCode)
    : std::runtime_error(InOutErrorMessage(errorCode)), m_errorCode(errorCode) {}

}  // namespace storage
