// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/table_import.h"

namespace operations {

ImportRefusal CheckImportSource(const contacts::ImportSource& source) {
    return contacts::HoldsContacts(source) ? ImportRefusal::None : ImportRefusal::NoContacts;
}

ImportRefusal CheckImport(const contacts::ImportSource& source, const contacts::ImportPlan& plan) {
    // The source is checked first, so a file without contacts gives NoContacts even when its plan
    // places nothing either.
    if (const ImportRefusal refusal = CheckImportSource(source); refusal != ImportRefusal::None) {
        return refusal;
    }
    return plan.Imports() ? ImportRefusal::None : ImportRefusal::NothingPlaced;
}

ImportRefusal ApplyImport(const contacts::ImportPlan& plan, phonebook::PhoneBookTable& table) {
    // Checked again because this can be called without CheckImport. It sees no source, so it never
    // returns NoContacts.
    if (!plan.Imports()) {
        return ImportRefusal::NothingPlaced;
    }
    plan.Apply(table);
    return ImportRefusal::None;
}

}  // namespace operations
