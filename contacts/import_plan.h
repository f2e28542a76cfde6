// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "contacts/import_source.h"

namespace phonebook {
class PhoneBookTable;
}

namespace contacts {

// What the cleaning did to a row, or what keeps it out of the table. The
// flags combine; RowFlag values are bits of PlanRow::flags.
enum RowFlag : unsigned {
    // The description lost characters that Windows-1250 lacks: replaced by
    // the letter without its mark, or dropped.
    DescriptionCharactersReplaced = 1u << 0,
    // The description was longer than 16 characters and was cut.
    DescriptionCut = 1u << 1,
    // The number lost a "+48"/"0048", or its "+" became "00".
    NumberCountryCodeChanged = 1u << 2,

    // The flags below keep the row out: it cannot be stored.
    DescriptionEmpty = 1u << 3,
    NumberEmpty = 1u << 4,
    NumberHasLetters = 1u << 5,
    NumberHasExtension = 1u << 6,
    NumberTooLong = 1u << 7,  // more than 16 digits
};

// The flags that keep a row out of the table.
inline constexpr unsigned BlockingFlags =
    DescriptionEmpty | NumberEmpty | NumberHasLetters | NumberHasExtension | NumberTooLong;

// The flags as the preview shows them, Polish, UTF-8, separated by ", ";
// the empty text for no flag.
std::string FlagsText(unsigned flags);

// One row of the preview.
struct PlanRow {
    SourceRow source;
    // Exactly what the slot will hold: Windows-1250 bytes, and the digits.
    std::string description;
    std::string number;
    unsigned flags = 0;
    // The user's tick "leave it out"; set from the start for a row that
    // cannot be stored, and then it cannot be taken off.
    bool leftOut = false;
    // The slot it goes to; empty when it is left out or does not fit.
    std::optional<int> position;
    // The slot of the table that already holds its number, when the plan
    // was made; such a row is left out unless the user ticks it in, so that
    // importing a file twice adds nothing.
    std::optional<int> alreadyInTable;
    // The user has set the tick, which the plan then never changes.
    bool tickedByUser = false;

    bool Storable() const { return (flags & BlockingFlags) == 0; }
};

// Why a row goes into no slot: what keeps it from being stored ("brak
// numeru telefonu", "numer z literami lub innymi znakami"), its number
// being in the table already ("już w tabeli: pozycja 23"), the user's tick,
// or "brak miejsca w tabeli"; the empty text for a row that is placed.
std::string LeftOutReason(const PlanRow& row);

// Where the rows go.
struct Placement {
    enum class Mode {
        // Into the free slots (description and number both empty) from
        // `from` on, in the file's order.
        FreeSlotsFrom,
        // The table is emptied and the rows fill it from position 0; rows
        // of this program's own export go back to their own positions.
        ReplaceTable,
    };
    Mode mode = Mode::FreeSlotsFrom;
    int from = 0;
};

// The import's preview: every row of the file with what it becomes, and
// where it goes in the table as it stood when the plan was made. Nothing in
// the table changes until Apply.
class ImportPlan;

// The tally as one Polish sentence: "Kontakty w pliku: 3 (4 numery). Do
// tabeli trafią: 2 kontakty (3 numery). Pominięto: 1 kontakt (1 numer)."
std::string TallyText(const ImportPlan& plan);

class ImportPlan {
public:
    // Cleans every row and places them into the free slots from the first
    // free one.
    ImportPlan(const phonebook::PhoneBookTable& table, std::vector<SourceRow> rows);

    const std::vector<PlanRow>& Rows() const { return m_rows; }
    const Placement& CurrentPlacement() const { return m_placement; }
    // The first slot with both texts empty; nullopt when the table is full.
    std::optional<int> FirstFreePosition() const;

    // Places the rows anew. `from` outside 0..127 is taken as 0 or 127.
    // Rows whose number the table holds are left out when the rows go into
    // its free slots, and not when they replace it (unless the user ticked
    // them).
    void SetPlacement(const Placement& placement);
    // The tick of a row; false (and nothing changes) for a row that cannot
    // be stored or an index beyond the rows.
    bool SetLeftOut(std::size_t row, bool leftOut);

    // The description of a row as the user writes it in the preview
    // (Windows-1250 bytes), under the editor's rules: line breaks become
    // blanks, the ends are trimmed, and it must be 1 to 16 characters. False,
    // and nothing changes, for a text that breaks them, a row that cannot be
    // stored or an index beyond the rows.
    bool SetDescription(std::size_t row, const std::string& description);

    // The rows, not left out, that find no slot; in the file's order.
    std::vector<std::size_t> RowsThatDoNotFit() const;
    // How many rows get a slot.
    int PlacedCount() const;
    // Whether the plan imports anything: one row at least gets a slot.
    // A plan that places none stores nothing, not even with ReplaceTable,
    // where a table replaced by no contact would only be emptied.
    bool Imports() const { return PlacedCount() > 0; }

    // The file's contacts (a contact brings a row for each of its numbers,
    // or one row without a number) and where they went: every contact is
    // either placed, with at least one of its numbers, or left out whole.
    struct ContactTally {
        int contacts = 0;
        int numbers = 0;  // rows with a number
        int placedContacts = 0;
        int placedRows = 0;
        int leftOutContacts = 0;
        int leftOutRows = 0;
    };
    ContactTally Tally() const;

    // Stores the placed rows as the editor does: MarkSlotChanged, then the
    // description, then the number. With ReplaceTable every other slot that
    // held anything is emptied and marked too. Gives the positions written,
    // ascending; none, and the table as it was, when the plan imports
    // nothing.
    std::vector<int> Apply(phonebook::PhoneBookTable& table) const;

private:
    void Place();
    void TickRowsInTable();

    std::vector<PlanRow> m_rows;
    Placement m_placement;
    std::vector<bool> m_slotFree;  // the table's free slots when the plan was made
};

}  // namespace contacts
