// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/in_out_error.h"

namespace storage {

InOutError::InOutError(int errorCode)
    : std::runtime_error(InOutErrorMessage(errorCode)), m_errorCode(errorCode) {}

InOutError::InOutError(int errorCode, const std::string& message)
    : std::runtime_error(message), m_errorCode(errorCode) {}

std::string WholeContentNote(const std::string& keptAs) {
    // In UTF-8, as the boxes take their texts.
    return ". Plik zapisano tylko w części; cała nowa treść jest w pliku " + keptAs;
}

}  // namespace storage
