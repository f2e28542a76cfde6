// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/spreadsheet_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "contacts/import_source.h"
#include "contacts/stored_zip.h"
#include "phonebook/utf8.h"

namespace contacts {
namespace {

// Turns rows of cells into an .xlsx workbook and reads the rows of such a workbook back.
// XlsxWorkbook builds the XML parts as strings and hands them to StoredZip. ReadWorkbookRows gets
// the sheet and the shared strings from ReadZipEntries, loads the shared strings first, then walks
// rows and cells by plain text search and fills a CsvRecords. EscapedXml and UnescapedXml mirror
// each other, so a change to one needs the same change in the other. Faults found on reading leave
// as ImportError with a Polish text.
constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelations[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// Serves twice: as the namespace of the "r:" prefix in the workbook part, and as the stem of the
// relation types, to which "/officeDocument" or "/worksheet" is added.
constexpr char kDocumentRelations[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The reader asks for the sheet by this fixed name and doesn't follow the workbook's relations.
// The content types and relations in XlsxWorkbook spell the same path out, so a new name has to go
// there too.
constexpr char kSheetPart[] = "xl/worksheets/sheet1.xml";
constexpr char kSharedStringsPart[] = "xl/sharedStrings.xml";
// What the sheet and its texts may unpack to together: twice what a file of
// the import may hold, as the markup of a spreadsheet is wordy.
constexpr std::size_t MaxInflatedWorkbook = 2 * MaxImportFileSize;

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x0041_" is how Office Open XML writes a character that XML cannot hold;
// a text that holds such a sequence itself has its "_" written so too.
bool IsCharacterEscape(std::string_view text, std::size_t at) {
    // The sequence is 7 characters long, so the length is tested before any of them is read. `at`
    // must not lie past the end, or the subtraction would wrap.
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
        return false;
    }
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (!IsHex(text[i])) {
            return false;
        }
    }
    return true;
}

// Escapes for element text and for double-quoted attributes alike. The text "_x0041_" becomes
// "_x005F_x0041_": just its first "_" is replaced, and the reader turns that back into "_" and
// takes the rest as it stands. Without this the text would come back as "A". Bytes from 0x80 up
// pass unchanged, so UTF-8 stays whole.
std::string EscapedXml(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (IsCharacterEscape(text, i)) {
            out += "_x005F_";
        } else if (byte < 0x20 && c != '\t' && c != '\n') {
            // Seven characters and the closing zero fill the buffer exactly. A carriage return
            // comes here too, as "_x000D_"; written raw, an XML parser would turn it into a line
            // feed.
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// Counts in base 26 without a zero digit, hence the n - 1 in both places. Column 27 starts with n
// = 28: 27 % 26 gives "B", then n = 27 / 26 = 1 gives "A" in front, so "AB". ColumnOf is the
// inverse.
std::string ColumnName(std::size_t column) {
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return name;
}

// Rows and references count from 1 in the file, from 0 here. An empty text cell is left out
// altogether; the references of the cells after it keep them in their columns. The text of a
// number cell goes into <v> as given, so the caller must supply it in the form the format expects.
std::string SheetXml(const std::vector<std::vector<SheetCell>>& rows) {
    std::string xml = kXmlHead;
    xml += "<worksheet xmlns=\"";
    xml += kMain;
    xml +=
        "\"><cols><col min=\"1\" max=\"1\" width=\"9\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"3\" width=\"22\" customWidth=\"1\"/></cols><sheetData>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string row = std::to_string(r + 1);
        xml += "<row r=\"" + row + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const SheetCell& cell = rows[r][c];
            const std::string reference = ColumnName(c) + row;
            if (cell.number) {
                xml += "<c r=\"" + reference + "\"><v>" + EscapedXml(cell.text) + "</v></c>";
            } else if (!cell.text.empty()) {
                // The type "inlineStr" is what keeps a spreadsheet from reading "0048" as the
                // number 48, and xml:space="preserve" keeps blanks at either end of the text.
                xml += "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                       EscapedXml(cell.text) + "</t></is></c>";
            }
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

// --- Reading ----------------------------------------------------------------

std::string Attribute(std::string_view tag, const char* name) {
    // The blank in front of the name keeps a search for "r" from stopping at a longer attribute
    // name that ends in "r". The value comes back still escaped; a missing attribute, or one
    // without its closing quote, gives an empty string.
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) {
        return "";
    }
    const std::size_t begin = at + key.size();
    const std::size_t end = tag.find('"', begin);
    return std::string(tag.substr(begin, end == std::string_view::npos ? 0 : end - begin));
}

// Takes one hex digit. The | 0x20 makes a letter lower case, so "F" and "f" both give 15.
int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Decodes in one pass, so that what one escape yields is not decoded again: "&amp;lt;" gives
// "&lt;", not "<". An entity of an unknown name gives nothing, and an "&" without a ";" after it
// drops the rest of the text.
std::string UnescapedXml(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            const std::size_t end = text.find(';', i);
            const std::string_view entity =
                text.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            if (entity == "amp") {
                out += '&';
            } else if (entity == "lt") {
                out += '<';
            } else if (entity == "gt") {
                out += '>';
            } else if (entity == "quot") {
                out += '"';
            } else if (entity == "apos") {
                out += '\'';
            } else if (entity.size() > 1 && entity[0] == '#') {
                // "&#x41;" and "&#65;" both give "A": the digits start after the "x" in the first,
                // right after the "#" in the second.
                const bool hex = entity[1] == 'x';
                char32_t code = 0;
                for (char c : entity.substr(hex ? 2 : 1)) {
                    code = code * (hex ? 16u : 10u) + static_cast<char32_t>(HexValue(c));
                }
                phonebook::utf8::Append(out, code);
            }
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (IsCharacterEscape(text, i)) {
            char32_t code = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                code = code * 16u + static_cast<char32_t>(HexValue(text[k]));
            }
            phonebook::utf8::Append(out, code);
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A cell's index of a shared string; SIZE_MAX for what is no index.
std::size_t ParsedIndex(const std::string& text) {
    // Nine digits at most fit even a 32-bit unsigned long, so std::stoul cannot throw here.
    // SIZE_MAX is at least the size of any list, so the caller's bounds test catches a bad index
    // as well.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return SIZE_MAX;
    }
    return static_cast<std::size_t>(std::stoul(text));
}

// The column of a cell reference: "C12" gives 2.
std::size_t ColumnOf(const std::string& reference) {
    // "AB7" gives 1, then 1 * 26 + 2 = 28, less one is 27. A reference that is empty or starts
    // with no capital letter gives 0, which the caller's std::max turns into the next free column.
    std::size_t column = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z') {
            break;
        }
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    }
    return column == 0 ? 0 : column - 1;
}

// The text of a string item or an inline string: its <t>, or the <t> of
// each run of a rich text; the reading aids of a <rPh> are no part of it.
std::string ItemText(std::string_view item) {
    std::string text;
    for (std::size_t t = item.find("<t"); t != std::string_view::npos; t = item.find("<t", t + 1)) {
        // Other tag names may begin with "<t" as well; the character after it must end the name.
        const char after = t + 2 < item.size() ? item[t + 2] : '\0';
        if (after != '>' && after != ' ' && after != '/') {
            continue;
        }
        // The <t> lies inside a <rPh> if the nearest one opened before it closes after it. A <rPh>
        // that is not closed at all gives npos, which is greater than t, and is skipped likewise.
        const std::size_t phonetic = item.rfind("<rPh", t);
        if (phonetic != std::string_view::npos && item.find("</rPh>", phonetic) > t) {
            continue;
        }
        // A self-closed "<t/>" holds no text. Without this test the search for "</t>" would run on
        // to the next run and take its markup as text.
        const std::size_t close = item.find('>', t);
        if (close == std::string_view::npos || item[close - 1] == '/') {
            continue;
        }
        const std::size_t end = item.find("</t>", close);
        text += UnescapedXml(item.substr(
            close + 1, end == std::string_view::npos ? std::string_view::npos : end - close - 1));
    }
    return text;
}

// The shared strings of a workbook, in order: a spreadsheet that saves the
// sheet again keeps its texts there and gives a cell the item's index.
std::vector<std::string> SharedStrings(std::string_view xml) {
    std::vector<std::string> strings;
    for (std::size_t at = xml.find("<si"); at != std::string_view::npos;
         at = xml.find("<si", at + 1)) {
        const std::size_t close = xml.find('>', at);
        if (close == std::string_view::npos) {
            break;
        }
        // An empty item "<si/>" still takes its place in the list; without it the index of each
        // later string would be off by one.
        if (xml[close - 1] == '/') {
            strings.emplace_back();
            continue;
        }
        const std::size_t end = xml.find("</si>", close);
        strings.push_back(ItemText(xml.substr(
            close + 1, end == std::string_view::npos ? std::string_view::npos : end - close - 1)));
    }
    return strings;
}

}  // namespace

std::string XlsxWorkbook(const std::string& sheetName,
                         const std::vector<std::vector<SheetCell>>& rows) {
    // The Default lines cover parts by their extension; the workbook and the sheet need a type of
    // their own, given by the part's name.
    const std::string types =
        std::string(kXmlHead) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
    // A spreadsheet finds the sheet by following the relations: this part leads to
    // xl/workbook.xml, whose r:id "rId1" is looked up in xl/_rels/workbook.xml.rels and leads to
    // the sheet. The ids and targets must agree across the three.
    const std::string packageRelations = std::string(kXmlHead) + "<Relationships xmlns=\"" +
                                         kRelations + "\"><Relationship Id=\"rId1\" Type=\"" +
                                         kDocumentRelations +
                                         "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                         "</Relationships>";
    const std::string workbook = std::string(kXmlHead) + "<workbook xmlns=\"" + kMain +
                                 "\" xmlns:r=\"" + kDocumentRelations +
                                 "\"><sheets><sheet name=\"" + EscapedXml(sheetName) +
                                 "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string workbookRelations =
        std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelations +
        "\"><Relationship Id=\"rId1\" Type=\"" + kDocumentRelations +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    return StoredZip({
        {"[Content_Types].xml", types},
        {"_rels/.rels", packageRelations},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", workbookRelations},
        {kSheetPart, SheetXml(rows)},
    });
}

// Compares the signature of a ZIP entry's header, which other ZIP-based documents share, so a true
// result doesn't yet mean that there is a sheet inside. Input of under 4 bytes gives false.
bool LooksLikeWorkbook(const std::string& bytes) {
    return bytes.compare(0, 4, "PK\x03\x04") == 0;
}

CsvRecords ReadWorkbookRows(const std::string& bytes) {
    std::string error;
    const std::vector<ZipEntry> entries =
        ReadZipEntries(bytes, {kSheetPart, kSharedStringsPart}, MaxInflatedWorkbook, error);
    if (!error.empty()) {
        throw ImportError(error);
    }
    const ZipEntry* sheet = nullptr;
    std::vector<std::string> shared;
    // The two parts may come in either order, so both are collected before a row is read. `sheet`
    // points into `entries`, which must stay alive and unchanged until the rows are done. A
    // workbook without shared strings is valid and leaves the list empty.
    for (const ZipEntry& entry : entries) {
        if (entry.name == kSheetPart) {
            sheet = &entry;
        } else if (entry.name == kSharedStringsPart) {
            shared = SharedStrings(entry.bytes);
        }
    }
    if (sheet == nullptr) {
        throw ImportError("W pliku nie ma arkusza z tabelą");
    }
    const std::string_view xml = sheet->bytes;
    CsvRecords records;
    std::size_t at = 0;
    while ((at = xml.find("<row", at)) != std::string_view::npos) {
        const std::size_t rowEnd = xml.find("</row>", at);
        const std::string_view row =
            xml.substr(at, rowEnd == std::string_view::npos ? std::string_view::npos : rowEnd - at);
        std::size_t column = 0;
        for (std::size_t c = row.find("<c "); c != std::string_view::npos;
             c = row.find("<c ", c + 1)) {
            const std::size_t tagEnd = row.find('>', c);
            const std::string_view tag = row.substr(c, tagEnd - c);
            // A cell without a reference, or with one that points back, goes to the next free
            // column, so the cells of a row stay in file order.
            const std::size_t wanted = std::max(column, ColumnOf(Attribute(tag, "r")));
            // Tested before the gap is filled, so that a reference far to the right is refused
            // instead of adding empty cells up to it.
            if (wanted >= MaxCsvColumns) {
                throw ImportError("Arkusz ma więcej niż " + std::to_string(MaxCsvColumns) +
                                  " kolumn;\nimport przyjmuje najwyżej tyle");
            }
            // With A1 and C1 in the file, C1 is wanted at 2 while `column` is 1, so one empty cell
            // stands in for B1.
            for (; column < wanted; ++column) {
                records.AddCell("");
            }
            std::string text;
            // The tag is cut before its ">", so a last "/" marks a cell without content, such as
            // one that has just a style. It still counts as an empty cell.
            if (tag.back() != '/') {
                const std::size_t cellEnd = row.find("</c>", tagEnd);
                const std::string_view content = row.substr(tagEnd + 1, cellEnd - tagEnd - 1);
                const std::string type = Attribute(tag, "t");
                if (type == "inlineStr") {
                    // An inline string keeps its text in <is><t>; other cells have theirs in <v>,
                    // which for a formula is the stored result. A number is taken as the file
                    // spells it.
                    text = ItemText(content);
                } else if (const std::size_t v = content.find("<v>"); v != std::string_view::npos) {
                    const std::size_t end = content.find("</v>", v);
                    text = UnescapedXml(content.substr(v + 3, end == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : end - v - 3));
                    // A shared string: the index of its item.
                    if (type == "s") {
                        const std::size_t item = ParsedIndex(text);
                        if (item >= shared.size()) {
                            throw ImportError("Plik arkusza jest uszkodzony");
                        }
                        text = shared[item];
                    }
                }
            }
            records.AddCell(text);
            ++column;
        }
        records.EndRecord();
        // Tested after each row, so that a sheet that is too long is refused before the rest of it
        // is gone through.
        if (records.size() > MaxImportRows) {
            throw ImportError("Arkusz ma więcej niż " + std::to_string(MaxImportRows) +
                              " wierszy;\nimport przyjmuje najwyżej tyle");
        }
        // The search goes on from "</row>", which doesn't match "<row". A last row without its end
        // tag was read up to the end of the sheet, and this ends the loop.
        at = rowEnd == std::string_view::npos ? xml.size() : rowEnd;
    }
    return records;
}

}  // namespace contacts
