// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/import_plan.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "contacts/description_cleaning.h"
#include "contacts/number_cleaning.h"
#include "phonebook/entry_editor.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/polish_plural.h"
#include "phonebook/single_line_text.h"
#include "phonebook/slot_limits.h"
#include "phonebook/windows1250.h"

namespace contacts {
namespace {

using phonebook::SlotCount;

// Turns the rows read from a file into a plan of which row goes to which slot, then writes that
// plan into a table. The constructor cleans the rows, notes which slots are free and which numbers
// the table already holds, decides what starts left out and places the rest. SetPlacement and
// SetLeftOut change those choices and run Place again, which works out all positions afresh. The
// tally, the reasons and Apply read the outcome without changing the plan. The free slots are a
// snapshot from construction, so later changes to the table do not reach the plan.
std::size_t TrimmedLength(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(' ');
    return begin == std::string::npos ? 0 : text.find_last_not_of(' ') - begin + 1;
}

// A row of this program's own export keeps its number as it stands: it is
// what the slot held, and the country-code rules would change it.
PlanRow Cleaned(SourceRow source, std::size_t widestKind) {
    PlanRow row;
    CleanedDescription description =
        CleanDescription(source.description, source.kind, source.shape, widestKind);
    if (source.position) {
        // What the slot held comes back as it was, blanks at its ends too.
        const std::string held = phonebook::windows1250::FromUtf8(source.description);
        // The held text replaces the cleaned one only when it fits a slot, survives the round trip
        // through Windows-1250 unchanged, has no control characters and is not all blanks. " Jan"
        // then keeps its leading blank, which the cleaning would drop. Otherwise the cleaned
        // description and its flags stand.
        if (held.size() <= static_cast<std::size_t>(phonebook::MaxDescriptionLength) &&
            phonebook::windows1250::ToUtf8(held) == source.description &&
            std::none_of(held.begin(), held.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20; }) &&
            TrimmedLength(held) > 0) {
            description = {held, 0};
        }
    }
    row.description = description.bytes;
    row.flags = description.flags;
    if (source.position && !source.number.empty() && phonebook::AllDecimalDigits(source.number)) {
        row.number = source.number;
        if (row.number.size() > static_cast<std::size_t>(phonebook::MaxNumberLength)) {
            // The digits are flagged but not cut, since a shortened number would be a different
            // one.
            row.flags |= NumberTooLong;
        }
    } else {
        const CleanedNumber number = CleanNumber(source.number);
        row.number = number.digits;
        row.flags |= number.flags;
    }
    if (source.position) {
        // The slot held just this: a description without a number, or the
        // other way round, comes back as it was.
        if (row.number.empty() && !row.description.empty()) {
            // Each flag is cleared only when the other field holds something, so a row with both
            // fields empty keeps both flags.
            row.flags &= ~static_cast<unsigned>(NumberEmpty);
        }
        if (row.description.empty() && !row.number.empty()) {
            row.flags &= ~static_cast<unsigned>(DescriptionEmpty);
        }
    }
    row.source = std::move(source);
    // A row that cannot be stored starts left out and stays so, because SetLeftOut refuses it and
    // TickRowsInTable passes it by.
    row.leftOut = !row.Storable();
    return row;
}

}  // namespace

std::string FlagsText(unsigned flags) {
    static const std::pair<unsigned, const char*> kTexts[] = {
        {DescriptionCharactersReplaced, "zmienione znaki opisu"},
        {DescriptionCut, "opis skrócony do 16 znaków"},
        {NumberCountryCodeChanged, "zmieniony numer kierunkowy"},
        {DescriptionEmpty, "brak opisu"},
        {NumberEmpty, "brak numeru telefonu"},
        {NumberHasLetters, "numer z literami lub innymi znakami"},
        {NumberHasExtension, "numer z numerem wewnętrznym"},
        {NumberTooLong, "numer dłuższy niż 16 cyfr"},
    };
    // The texts come in the order of the table above, whatever the bit values: DescriptionCut with
    // NumberEmpty gives "opis skrócony do 16 znaków, brak numeru telefonu". No flags give an empty
    // text.
    std::string text;
    for (const auto& [flag, flagText] : kTexts) {
        if ((flags & flag) != 0) {
            if (!text.empty()) {
                text += ", ";
            }
            text += flagText;
        }
    }
    return text;
}

ImportPlan::ImportPlan(const phonebook::PhoneBookTable& table, std::vector<SourceRow> rows)
    : m_slotFree(SlotCount) {
    for (int p = 0; p < SlotCount; ++p) {
        m_slotFree[static_cast<std::size_t>(p)] = !phonebook::IsFilled(table, p);
    }
    m_rows.reserve(rows.size());
    // The rows of one contact come together; each is cleaned knowing the
    // widest kind among them.
    for (std::size_t first = 0; first < rows.size();) {
        // Finds the end of the run of rows with the same contact before any of them is cleaned, as
        // cleaning moves the rows away. With the kinds "kom." and "praca" both rows are cleaned
        // for a width of 5. Rows of one contact that were not adjacent would count as separate
        // contacts.
        std::size_t end = first;
        std::size_t widestKind = 0;
        for (; end < rows.size() && rows[end].contact == rows[first].contact; ++end) {
            widestKind = std::max(widestKind, CleanDescription(rows[end].kind).bytes.size());
        }
        for (; first < end; ++first) {
            m_rows.push_back(Cleaned(std::move(rows[first]), widestKind));
        }
    }
    std::unordered_map<std::string, int> numbers;
    // Going down from the last slot lets the lowest position overwrite the others: a number held
    // in slots 3 and 40 is reported at 3.
    for (int p = SlotCount - 1; p >= 0; --p) {
        if (!table.GetSlotNumber(p).empty()) {
            numbers[table.GetSlotNumber(p)] = p;
        }
    }
    for (PlanRow& row : m_rows) {
        const auto found = numbers.find(row.number);
        if (row.Storable() && !row.number.empty() && found != numbers.end()) {
            row.alreadyInTable = found->second;
        }
    }
    m_placement.mode = Placement::Mode::FreeSlotsFrom;
    // In a full table there is no free slot; the start falls back to 0 and Place then finds no
    // room for any row.
    m_placement.from = FirstFreePosition().value_or(0);
    // Comes before Place, which skips the rows that are left out.
    TickRowsInTable();
    Place();
}

std::optional<int> ImportPlan::FirstFreePosition() const {
    for (int p = 0; p < SlotCount; ++p) {
        if (m_slotFree[static_cast<std::size_t>(p)]) {
            return p;
        }
    }
    return std::nullopt;
}

void ImportPlan::SetPlacement(const Placement& placement) {
    m_placement = placement;
    // Place uses the start as an index into the slots, so it must lie inside the table: -5 becomes
    // 0.
    m_placement.from = std::clamp(placement.from, 0, phonebook::LastPosition);
    TickRowsInTable();
    Place();
}

// A text that is too long is refused, not cut, and a refusal leaves the row as it was. Place is
// not run again, since positions do not depend on the description.
bool ImportPlan::SetDescription(std::size_t row, const std::string& description) {
    if (row >= m_rows.size() || !m_rows[row].Storable()) {
        return false;
    }
    const std::string text = phonebook::TrimEntryText(phonebook::SingleLineText(description));
    if (text.empty() ||
        phonebook::CheckSlot(text, "") == phonebook::SlotFault::DescriptionTooLong) {
        return false;
    }
    m_rows[row].description = text;
    // What the cleaning did to the file's text no longer applies.
    m_rows[row].flags &= ~static_cast<unsigned>(DescriptionCut | DescriptionCharactersReplaced);
    return true;
}

void ImportPlan::TickRowsInTable() {
    for (PlanRow& row : m_rows) {
        if (row.alreadyInTable && !row.tickedByUser) {
            // Filling free slots would enter a number the table already has a second time, so such
            // a row is left out; replacing the table drops the old entry, so the row is needed.
            // Rows the user has ticked or unticked keep that choice when the mode changes.
            row.leftOut = m_placement.mode == Placement::Mode::FreeSlotsFrom;
        }
    }
}

bool ImportPlan::SetLeftOut(std::size_t row, bool leftOut) {
    if (row >= m_rows.size() || !m_rows[row].Storable()) {
        return false;
    }
    m_rows[row].leftOut = leftOut;
    m_rows[row].tickedByUser = true;
    // One row more or less shifts the slots of the rows after it, so all are placed again.
    Place();
    return true;
}

void ImportPlan::Place() {
    std::vector<bool> taken(SlotCount, false);
    // Old positions must go first, because the last loop takes a row with a position as already
    // placed.
    for (PlanRow& row : m_rows) {
        row.position.reset();
    }
    if (m_placement.mode == Placement::Mode::ReplaceTable) {
        // Rows that know their own position (this program's export) go back
        // there, the first one to name a position winning it; the others
        // fill what is left, in order.
        for (PlanRow& row : m_rows) {
            if (row.leftOut || !row.source.position ||
                !phonebook::IsPosition(*row.source.position)) {
                continue;
            }
            const auto p = static_cast<std::size_t>(*row.source.position);
            if (!taken[p]) {
                taken[p] = true;
                row.position = *row.source.position;
            }
        }
    }
    // The cursor only moves forward, so slots before the start are not used and rows keep their
    // order. Starting from 5 with 5 and 7 free and 6 filled, the first row gets 5 and the second
    // 7.
    int next = m_placement.mode == Placement::Mode::ReplaceTable ? 0 : m_placement.from;
    for (PlanRow& row : m_rows) {
        if (row.leftOut || row.position) {
            continue;
        }
        while (next < SlotCount) {
            const auto p = static_cast<std::size_t>(next);
            // When the table is replaced, its old entries do not count as obstacles, since Apply
            // overwrites or empties them.
            const bool usable =
                !taken[p] && (m_placement.mode == Placement::Mode::ReplaceTable || m_slotFree[p]);
            if (usable) {
                break;
            }
            ++next;
        }
        // This row and those after it stay without a position; RowsThatDoNotFit finds them by
        // that.
        if (next >= SlotCount) {
            break;
        }
        taken[static_cast<std::size_t>(next)] = true;
        row.position = next;
        ++next;
    }
}

std::string LeftOutReason(const PlanRow& row) {
    if (row.position) {
        return "";
    }
    // Tested before leftOut, which is set for these rows too and would otherwise show them as
    // skipped by the user.
    if (!row.Storable()) {
        return FlagsText(row.flags & BlockingFlags);
    }
    if (row.leftOut && row.alreadyInTable && !row.tickedByUser) {
        return "już w tabeli: pozycja " + std::to_string(*row.alreadyInTable);
    }
    if (row.leftOut) {
        return "pominięty na życzenie";
    }
    return "brak miejsca w tabeli";
}

ImportPlan::ContactTally ImportPlan::Tally() const {
    ContactTally tally;
    std::size_t i = 0;
    while (i < m_rows.size()) {
        const std::size_t contact = m_rows[i].source.contact;
        bool placed = false;
        int rows = 0;
        // One placed row makes the whole contact count as placed: of three rows with two placed,
        // the tally gains one placed contact, two placed rows and one left-out row.
        for (; i < m_rows.size() && m_rows[i].source.contact == contact; ++i) {
            ++rows;
            // Counts the number as the file gave it, so one that the cleaning rejected counts too.
            tally.numbers += m_rows[i].source.number.empty() ? 0 : 1;
            if (m_rows[i].position) {
                placed = true;
                ++tally.placedRows;
            } else {
                ++tally.leftOutRows;
            }
        }
        ++tally.contacts;
        (placed ? tally.placedContacts : tally.leftOutContacts) += 1;
    }
    return tally;
}

std::string TallyText(const ImportPlan& plan) {
    using phonebook::Counted;
    using phonebook::CountOf;
    const ImportPlan::ContactTally tally = plan.Tally();
    std::string text = "Kontakty w pliku: " + std::to_string(tally.contacts) + " (" +
                       CountOf(tally.numbers, Counted::Number) +
                       "). Do tabeli trafi: " + CountOf(tally.placedContacts, Counted::Contact) +
                       " (" + CountOf(tally.placedRows, Counted::Slot) + ").";
    if (tally.leftOutContacts > 0) {
        text += " Pominięte w całości: " + CountOf(tally.leftOutContacts, Counted::Contact) + ".";
    }
    return text;
}

std::vector<std::size_t> ImportPlan::RowsThatDoNotFit() const {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Rows that cannot be stored are left out as well, so what remains are the wanted rows for
        // which no slot was found.
        if (!m_rows[i].leftOut && !m_rows[i].position) {
            rows.push_back(i);
        }
    }
    return rows;
}

int ImportPlan::PlacedCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(),
                                          [](const PlanRow& row) { return row.position; }));
}

std::vector<int> ImportPlan::Apply(phonebook::PhoneBookTable& table) const {
    if (!Imports()) {
        return {};
    }
    // Turns the plan round, from position to row, so that slots are written in ascending order.
    // Place gives a position to at most one row, so no entry here is overwritten.
    std::vector<const PlanRow*> atPosition(SlotCount, nullptr);
    for (const PlanRow& row : m_rows) {
        if (row.position) {
            atPosition[static_cast<std::size_t>(*row.position)] = &row;
        }
    }
    std::vector<int> written;
    for (int p = 0; p < SlotCount; ++p) {
        const PlanRow* row = atPosition[static_cast<std::size_t>(p)];
        if (row == nullptr) {
            // A slot without a row is emptied only when the table is replaced and the slot is
            // filled. Emptied slots are returned among the written ones; slots that were already
            // empty are not.
            if (m_placement.mode != Placement::Mode::ReplaceTable ||
                !phonebook::IsFilled(table, p)) {
                continue;
            }
            table.MarkSlotChanged(p);
            table.SetSlotDescription(p, "");
            table.SetSlotNumber(p, "");
        } else {
            table.MarkSlotChanged(p);
            table.SetSlotDescription(p, row->description);
            table.SetSlotNumber(p, row->number);
        }
        written.push_back(p);
    }
    return written;
}

}  // namespace contacts
