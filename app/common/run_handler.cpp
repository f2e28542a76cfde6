// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/run_handler.h"

#include <QString>

namespace app {

std::string ApplicationTitle(const std::string& programFilePath) {
    const size_t slash = programFilePath.find_last_of('/');
    std::string name =
        slash == std::string::npos ? programFilePath : programFilePath.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    // The name is UTF-8: the first character, which may take more than one
    // UTF-16 unit, stays as it is, and all the others go to lower case.
    const QString title = QString::fromStdString(name);
    if (title.isEmpty()) {
        return name;
    }
    const qsizetype first = title.front().isHighSurrogate() && title.size() > 1 ? 2 : 1;
    return (title.left(first) + title.mid(first).toLower()).toStdString();
}

std::string ExceptionBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

}  // namespace app
