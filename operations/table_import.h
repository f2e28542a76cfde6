// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "phonebook/phone_book_table.h"

namespace operations {

// Why an import stores nothing.
enum class ImportRefusal {
    None,
    // The file holds no contact at all (contacts::HoldsContacts): nothing
    // to preview or to place.
    NoContacts,
    // No row of the plan gets a slot (contacts::ImportPlan::Imports): even a
    // table to be replaced stays as it is rather than be emptied.
    NothingPlaced,
};

// The rule before any plan: a file without any contact goes no further.
ImportRefusal CheckImportSource(const contacts::ImportSource& source);

// Both rules, for a plan made from the source.
ImportRefusal CheckImport(const contacts::ImportSource& source, const contacts::ImportPlan& plan);

// Stores the plan's rows in the table as the editor stores a slot
// (contacts::ImportPlan::Apply); NothingPlaced, and the table as it was,
// for a plan that places no row.
ImportRefusal ApplyImport(const contacts::ImportPlan& plan, phonebook::PhoneBookTable& table);

}  // namespace operations
