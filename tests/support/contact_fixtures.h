// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The contacts files of tests/contacts/fixtures, built into the test program
// as bytes, so that a test needs no path to them (under wine neither).
// Raises std::out_of_range for a name that is not there.
const std::string& ContactFixture(const std::string& name);
