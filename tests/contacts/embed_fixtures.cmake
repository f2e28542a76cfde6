# SPDX-License-Identifier: GPL-3.0-or-later
# Writes OUTPUT, a C++ file that holds every file named in FIXTURES (in
# FIXTURE_DIR) as bytes, for ContactFixture (support/contact_fixtures.h).
set(body "")
string(REPLACE "|" ";" FIXTURES "${FIXTURES}")
foreach(name ${FIXTURES})
    file(READ "${FIXTURE_DIR}/${name}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR length "${hex_length} / 2")
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    string(APPEND body "        {\"${name}\", std::string(\"${escaped}\", ${length})},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from tests/contacts/fixtures; do not edit.
#include \"support/contact_fixtures.h\"

#include <map>

const std::string& ContactFixture(const std::string& name) {
    static const std::map<std::string, std::string> fixtures = {
${body}    };
    return fixtures.at(name);
}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
