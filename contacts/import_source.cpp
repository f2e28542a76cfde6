// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/import_source.h"

namespace contacts {

// The readers of the two formats come next; until then every file is
// refused.
ImportSource ReadImportBytes(const std::string&) {
    throw ImportError("Odczyt plików kontaktów nie jest jeszcze gotowy");
}

ImportSource ReadImportFile(const std::string&) {
    throw ImportError("Odczyt plików kontaktów nie jest jeszcze gotowy");
}

std::vector<SourceRow> RowsFromColumns(const ImportSource& source, int descriptionColumn,
                                       int numberColumn) {
    std::vector<SourceRow> rows;
    for (const auto& record : source.records) {
        auto cell = [&record](int column) {
            return column >= 0 && static_cast<std::size_t>(column) < record.size()
                       ? record[static_cast<std::size_t>(column)]
                       : std::string();
        };
        SourceRow row{cell(descriptionColumn), cell(numberColumn), std::nullopt};
        if (!row.description.empty() || !row.number.empty()) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string SourceFormatName(SourceFormat format) {
    switch (format) {
        case SourceFormat::VCard:
            return "vCard";
        case SourceFormat::GoogleCsv:
            return "CSV (Kontakty Google)";
        case SourceFormat::OutlookCsv:
            return "CSV (Outlook)";
        case SourceFormat::OwnCsv:
            return "CSV (eksport programu)";
        case SourceFormat::OtherCsv:
            return "CSV";
    }
    return "";
}

}  // namespace contacts
