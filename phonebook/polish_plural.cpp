// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/polish_plural.h"

namespace phonebook {

namespace {

// Picks the Polish noun form that agrees with a count: FormsOf supplies the three forms of a noun,
// CountedNoun chooses one by the count's last two digits, and CountOf puts the number in front.
struct NounForms {
    const char* one;
    const char* few;
    const char* many;
};

NounForms FormsOf(Counted what) {
    switch (what) {
        case Counted::Slot:
            return {"pozycja", "pozycje", "pozycji"};
        case Counted::Contact:
            return {"kontakt", "kontakty", "kontaktów"};
        case Counted::Number:
            return {"numer", "numery", "numerów"};
    }
    return {"", "", ""};
}

}  // namespace

std::string CountedNoun(long long count, Counted what) {
    const NounForms forms = FormsOf(what);
    // The size, without overflowing at the least value.
    const unsigned long long size = count < 0 ? 0ull - static_cast<unsigned long long>(count)
                                              : static_cast<unsigned long long>(count);
    if (size == 1) {
        return forms.one;
    }
    const unsigned long long ones = size % 10;
    const unsigned long long tens = size % 100 / 10;
    // The tens digit takes out the teens: 12 has ones 2 but tens 1, so it gets the many-form,
    // while 104 has ones 4 and tens 0 and gets the few-form.
    return ones >= 2 && ones <= 4 && tens != 1 ? forms.few : forms.many;
}

std::string CountOf(long long count, Counted what) {
    return std::to_string(count) + " " + CountedNoun(count, what);
}

}  // namespace phonebook
