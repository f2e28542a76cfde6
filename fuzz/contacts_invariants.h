// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <vector>

#include "contacts/import_plan.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"
#include "storage/data_file.h"

// What every import must keep, whatever the file: each row it would store
// fits a slot (at most 16 description bytes that no line end or data end
// breaks, the first above a blank; at most 16 digits), every row is placed,
// left out or listed as not fitting, and the stored table is one the data
// file keeps as it is.
inline void CheckImportOf(const std::vector<contacts::SourceRow>& rows) {
    phonebook::PhoneBookTable table;
    table.SetSlotDescription(3, "zajęte");
    contacts::ImportPlan plan(table, rows);
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 1) {
            plan.SetPlacement({contacts::Placement::Mode::ReplaceTable, 0});
        }
        std::vector<bool> taken(phonebook::SlotCount, false);
        for (const contacts::PlanRow& row : plan.Rows()) {
            if (row.Storable()) {
                if (row.description.size() > 16 || row.number.size() > 16 ||
                    !phonebook::AllDecimalDigits(row.number) ||
                    row.description.find_first_of("\r\n\x1a") != std::string::npos ||
                    // A slot of this program's export comes back as it was,
                    // a blank at its start too; a contact's name never has one.
                    (!row.description.empty() && !row.source.position &&
                     static_cast<unsigned char>(row.description[0]) <= ' ')) {
                    std::abort();
                }
            } else if (!row.leftOut) {
                std::abort();
            }
            if (row.position) {
                if (row.leftOut || !phonebook::IsPosition(*row.position) ||
                    taken[static_cast<std::size_t>(*row.position)] ||
                    (mode == 0 && *row.position == 3)) {
                    std::abort();
                }
                taken[static_cast<std::size_t>(*row.position)] = true;
            }
        }
        phonebook::PhoneBookTable stored = table;
        plan.Apply(stored);
        if (phonebook::FindSlotBeyondLimits(stored)) {
            std::abort();
        }
    }
}
