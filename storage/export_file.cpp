// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/export_file.h"

#include "storage/file_identity.h"

namespace storage {

// Puts an export in its place once the path is known not to lead to the data file. WriteExportFile
// makes that check itself and throws ExportRefused; the other refusals come out of
// ReplaceFileContent, which it calls with OwnRegularFile. ExportRefusalReason turns a refusal into
// the text that the exception carries beside the enum value.
ExportRefused::ExportRefused(ExportRefusal refusal, const std::string& reason)
    : InOutError(0, reason), m_refusal(refusal) {}

std::string ExportRefusalReason(ExportRefusal refusal, const std::string& dataFile) {
    // In UTF-8, as the boxes take their texts.
    switch (refusal) {
        case ExportRefusal::DataFile:
            return "To jest plik danych " + dataFile +
                   ", w którym program przechowuje tabelę; eksport zająłby jego miejsce. "
                   "Wybierz inny plik.";
        case ExportRefusal::Folder:
            return "To jest folder, a nie plik. Wybierz albo wpisz nazwę pliku.";
        case ExportRefusal::Pipe:
            return "To jest potok (FIFO), a nie zwykły plik; eksport zapisuje się tylko "
                   "do zwykłego pliku.";
        case ExportRefusal::Socket:
            return "To jest gniazdo, a nie zwykły plik; eksport zapisuje się tylko "
                   "do zwykłego pliku.";
        case ExportRefusal::Device:
            return "To jest urządzenie, a nie zwykły plik; eksport zapisuje się tylko "
                   "do zwykłego pliku.";
        case ExportRefusal::OthersFile:
            return "Ten plik (albo dowiązanie do niego) należy do innego użytkownika "
                   "i leży we wspólnym folderze, do którego mogą pisać wszyscy; "
                   "zapis w nim mógłby oddać tabelę temu użytkownikowi. "
                   "Wybierz inny plik albo własny folder.";
    }
    // Each enumerator returns above, so only a value outside the enum gets here and has no text.
    return {};
}

void WriteExportFile(const std::string& path, const std::string& content,
                     const std::string& dataFile, const FileWriteCalls& calls) {
    // This has to come before the replace, which is not told of the data file: a regular file of
    // the user's own would pass OwnRegularFile.
    if (!dataFile.empty() && NamesTheFile(path, dataFile)) {
        throw ExportRefused(ExportRefusal::DataFile,
                            ExportRefusalReason(ExportRefusal::DataFile, dataFile));
    }
    // keepOldSuffix stays empty, so an older export is not kept and the outcome can be ignored.
    ReplaceNames names;
    names.temporaryPrefix = ExportTemporaryPrefix;
    ReplaceFileContent(path, content, names, calls, ReplaceScope::OwnRegularFile);
}

}  // namespace storage
