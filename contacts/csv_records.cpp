// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/csv_records.h"

#include <limits>
#include <stdexcept>

namespace contacts {

// Keeps CSV records in flat arrays: the text of all cells run together, the end offset of each
// cell and the index of each record's first cell. A writer calls AddCell for each cell and then
// EndRecord; cells added after the last EndRecord belong to no record yet. Reading goes from a
// record index to a CsvRecord and from there to a string_view into the shared text, so neither may
// outlive the container, and a view must not be kept across AddCell, which may move the text.
std::string_view CsvRecord::operator[](std::size_t cell) const {
    return m_records->Cell(m_firstCell + cell);
}

std::vector<std::string> CsvRecord::Cells() const {
    std::vector<std::string> cells;
    cells.reserve(m_count);
    for (std::string_view cell : *this) {
        cells.emplace_back(cell);
    }
    return cells;
}

CsvRecords::CsvRecords(std::initializer_list<std::vector<std::string>> records) {
    for (const std::vector<std::string>& record : records) {
        for (const std::string& cell : record) {
            AddCell(cell);
        }
        EndRecord();
    }
}

CsvRecord CsvRecords::operator[](std::size_t record) const {
    const std::size_t first = m_recordStarts[record];
    // The last record ends where the open one begins: after {a, b} and {c} the starts are 0 and 2
    // and the open start is 3, so record 1 holds one cell.
    const std::size_t end =
        record + 1 < m_recordStarts.size() ? m_recordStarts[record + 1] : m_openRecordStart;
    return CsvRecord(*this, first, end - first);
}

std::string_view CsvRecords::Cell(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_cellEnds[index - 1];
    return std::string_view(m_text).substr(begin, m_cellEnds[index] - begin);
}

void CsvRecords::AddCell(std::string_view text) {
    // Four bytes of offset hold any text that an import reads (at most
    // 10 MB, 30 MB as UTF-8).
    if (m_text.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("CSV text beyond 4 GB");
    }
    m_text += text;
    m_cellEnds.push_back(static_cast<std::uint32_t>(m_text.size()));
}

void CsvRecords::EndRecord() {
    m_recordStarts.push_back(static_cast<std::uint32_t>(m_openRecordStart));
    m_openRecordStart = m_cellEnds.size();
}

std::size_t CsvRecords::OpenCells() const {
    return m_cellEnds.size() - m_openRecordStart;
}

void CsvRecords::RemoveFirst() {
    if (!m_recordStarts.empty()) {
        // Only the start index goes; the text and the cell ends stay, so the starts of the later
        // records remain right.
        m_recordStarts.erase(m_recordStarts.begin());
    }
}

std::vector<std::vector<std::string>> CsvRecords::ToVectors() const {
    std::vector<std::vector<std::string>> records;
    records.reserve(size());
    for (std::size_t r = 0; r < size(); ++r) {
        records.push_back((*this)[r].Cells());
    }
    return records;
}

}  // namespace contacts
