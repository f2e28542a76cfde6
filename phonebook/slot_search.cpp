// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/slot_search.h"

#include <map>

#include "phonebook/phone_book_table.h"
#include "phonebook/polish_order.h"
#include "phonebook/windows1250.h"

namespace phonebook {

// Searches the table by folded text and groups slots that share a number. FindSlot folds both the
// wanted text and each slot's texts, so they compare alike, and stops at the first hit.
// FindRepeatedNumbers compares numbers byte for byte, and its groups go to
// DescribeRepeatedNumbers, which turns them into UTF-8 text.
std::optional<int> FindSlot(const PhoneBookTable& table, const std::string& text, int from,
                            SearchDirection direction) {
    const std::string wanted = polish::Fold(text);
    // An empty text would be found in every slot, so it is answered before the loop.
    if (wanted.empty()) {
        return std::nullopt;
    }
    const int step = direction == SearchDirection::Forward ? 1 : -1;
    int p = from;
    if (p < 0 || p > LastPosition) {
        // Starts one step outside the table, so that the first step lands on slot 0 going forward
        // or slot 127 going backward.
        p = direction == SearchDirection::Forward ? -1 : SlotCount;
    }
    for (int tried = 0; tried < SlotCount; ++tried) {
        // Adding SlotCount keeps the left side of % from going negative: backward from 0 gives (0
        // - 1 + 128) % 128 = 127.
        p = (p + step + SlotCount) % SlotCount;
        if (polish::Fold(table.GetSlotDescription(p)).find(wanted) != std::string::npos ||
            polish::Fold(table.GetSlotNumber(p)).find(wanted) != std::string::npos) {
            return p;
        }
    }
    return std::nullopt;
}

std::vector<RepeatedNumber> FindRepeatedNumbers(const PhoneBookTable& table) {
    std::map<std::string, size_t> groupOf;
    std::vector<RepeatedNumber> all;
    for (int p = 0; p < SlotCount; ++p) {
        const std::string number = table.GetSlotNumber(p);
        if (number.empty()) {
            continue;
        }
        // all.size() is the index the new group is about to get; for a number already met, emplace
        // changes nothing and found leads to its existing group.
        const auto [found, added] = groupOf.emplace(number, all.size());
        if (added) {
            all.push_back(RepeatedNumber{number, {}});
        }
        all[found->second].positions.push_back(p);
    }
    std::vector<RepeatedNumber> repeated;
    for (RepeatedNumber& group : all) {
        // Filtering in place of sorting keeps the groups in the order of their first slot.
        if (group.positions.size() > 1) {
            repeated.push_back(std::move(group));
        }
    }
    return repeated;
}

std::string DescribeRepeatedNumbers(const std::vector<RepeatedNumber>& groups) {
    if (groups.empty()) {
        return "Żaden numer nie powtarza się w tabeli.";
    }
    std::string text = "Powtórzone numery:";
    for (const RepeatedNumber& group : groups) {
        text += "\n" + windows1250::ToUtf8(group.number) + ": pozycje ";
        for (size_t i = 0; i < group.positions.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::to_string(group.positions[i]);
        }
    }
    return text;
}

}  // namespace phonebook
