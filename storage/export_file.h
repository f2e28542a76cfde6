// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "storage/file_replace.h"
#include "storage/in_out_error.h"

namespace storage {

// Why a name is no place for an exported file (a CSV, a vCard, a PDF): an
// export writes a file of the user's own and nothing else, however the name
// was typed.
enum class ExportRefusal {
    // The data file itself: the export would take the table's place.
    DataFile,
    Folder,
    Pipe,
    Socket,
    Device,
    // A file of another user in a folder that others may write and only
    // owners may delete from (/tmp), or a link that such a user put there:
    // the system's protected_regular, protected_fifos and protected_symlinks
    // rules at their strictest, whatever this machine has them set to.
    OthersFile,
};

// An export refused before anything was written; what() is the reason, a
// Polish sentence. ErrorCode() is 0: no system call failed.
class ExportRefused : public InOutError {
public:
    ExportRefused(ExportRefusal refusal, const std::string& reason);
    ExportRefusal Refusal() const { return m_refusal; }

private:
    ExportRefusal m_refusal;
};

// The reason given for each refusal; the data file's names the data file.
std::string ExportRefusalReason(ExportRefusal refusal, const std::string& dataFile = "");

// The prefix of an export's new content's name until it takes its place. One
// for every export, so that what an export killed half way left behind goes
// with the next export into that folder, whatever its name.
inline constexpr char ExportTemporaryPrefix[] = ".eksport-programatora.";

// Writes an exported file through the same whole-file replace as the data
// file: the file holds either its old content or all of the new. Refuses,
// with ExportRefused, `dataFile` itself, known by NamesTheFile, and every
// name that ReplaceScope::OwnRegularFile refuses; an empty `dataFile`
// names no data file to keep clear of. Raises InOutError.
void WriteExportFile(const std::string& path, const std::string& content,
                     const std::string& dataFile,
                     const FileWriteCalls& calls = FileWriteCalls::System());

}  // namespace storage
