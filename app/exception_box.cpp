/*
 * Shapes two texts for message boxes: a title cut from the program's path, and a message closed
 * with a full stop where its last byte calls for one.
 */
#include "app/exception_box.h"

namespace app {

// "/opt/PhoneBOOK.v2.bin" gives "Phonebook": the name ends at its first dot, and only ASCII
// capitals after the first character are lowered.
std::string ApplicationTitle(const std::string& programFilePath) {
    const size_t slash = programFilePath.find_last_of('/');
    std::string name =
        slash == std::string::npos ? programFilePath : programFilePath.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= 'A' && name[i] <= 'Z') {
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
        }
    }
    return name;
}

std::string ExceptionBoxText(const std::string& message) {
    // Compared as unsigned, so a last letter in UTF-8 (bytes from 128 up) gets the full stop too;
    // "." and "!" do not sort above "." and stay alone.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

}  // namespace app
