// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "phonebook/slot_limits.h"

namespace device {

// The texts that the programming run shows, UTF-8. A "%1" in a message stands
// for the position it names; AtPosition puts it in.

// Label5 during a run and after it.
inline constexpr char ProgrammingStatus[] = "Programowanie";
inline constexpr char ProgrammingEndStatus[] = "Koniec zapisywania pamięci";

// What Label5 says of the runs: the status of the one that lasts, or of the
// last one.
enum class RunStatus {
    None,         // no run yet: empty
    Programming,  // a run lasts: ProgrammingStatus
    Finished,     // the last run sent the whole table: ProgrammingEndStatus
    Stopped,      // the last run ended before its end: empty
};
// The text Label5 shows for `status`.
const char* StatusText(RunStatus status);

// Error boxes.
inline constexpr char PortErrorMessage[] =
    "Niewłaściwa nazwa portu\nlub port jest już otwarty przez inny program";
inline constexpr char SlotDescriptionTooLongMessage[] =
    "Opis numeru na pozycji %1\nma więcej niż 16 znaków";
inline constexpr char SlotNumberTooLongMessage[] =
    "Nr telefonu na pozycji %1\nma więcej niż 16 cyfr";
inline constexpr char SlotNumberNotDigitsMessage[] = "Nr telefonu na pozycji %1\nmusi być liczbą";
inline constexpr char WriteFailedMessage[] = "Błąd przesyłania danych do urządzenia\nna pozycji %1";
inline constexpr char TimerFailedMessage[] =
    "Nie można uruchomić zegara\nprogramowanie nie zostało rozpoczęte";

// The message with its position in place of "%1".
std::string AtPosition(const char* message, int position);
// The error box for a slot that cannot go out as a record.
std::string SlotBeyondLimitsMessage(const phonebook::SlotBeyondLimits& slot);

}  // namespace device
