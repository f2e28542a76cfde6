// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace contacts {

class CsvRecords;

// One record of a CsvRecords: its cells, read in place.
class CsvRecord {
public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::string_view operator[](std::size_t cell) const;
    std::vector<std::string> Cells() const;

    class Iterator {
    public:
        Iterator(const CsvRecord& record, std::size_t cell) : m_record(&record), m_cell(cell) {}
        std::string_view operator*() const { return (*m_record)[m_cell]; }
        Iterator& operator++() {
            ++m_cell;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_cell != other.m_cell; }

    private:
        const CsvRecord* m_record;
        std::size_t m_cell;
    };
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, m_count); }

private:
    friend class CsvRecords;
    CsvRecord(const CsvRecords& records, std::size_t firstCell, std::size_t count)
        : m_records(&records), m_firstCell(firstCell), m_count(count) {}

    const CsvRecords* m_records;
    std::size_t m_firstCell;
    std::size_t m_count;
};

// The records of a CSV file with every cell's text in one buffer and four
// bytes of bookkeeping per cell: a file of a million empty cells takes a few
// megabytes, not the 32 bytes and more that a string of its own would take
// for each.
class CsvRecords {
public:
    CsvRecords() = default;
    CsvRecords(std::initializer_list<std::vector<std::string>> records);

    std::size_t size() const { return m_recordStarts.size(); }
    bool empty() const { return m_recordStarts.empty(); }
    CsvRecord operator[](std::size_t record) const;
    CsvRecord front() const { return (*this)[0]; }

    // Building: the cells of a record one after the other, then its end.
    void AddCell(std::string_view text);
    void EndRecord();
    // The cells added since the last EndRecord.
    std::size_t OpenCells() const;
    // Takes the first record away (a header read apart from the rest).
    void RemoveFirst();

    std::vector<std::vector<std::string>> ToVectors() const;
    bool operator==(const CsvRecords& other) const { return ToVectors() == other.ToVectors(); }
    bool operator!=(const CsvRecords& other) const { return !(*this == other); }

private:
    friend class CsvRecord;
    std::string_view Cell(std::size_t index) const;

    std::string m_text;
    std::vector<std::uint32_t> m_cellEnds;      // in m_text, one per cell
    std::vector<std::uint32_t> m_recordStarts;  // in m_cellEnds, one per record
    std::size_t m_openRecordStart = 0;
};

}  // namespace contacts
