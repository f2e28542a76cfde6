// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/message_boxes.h"
#include "app/copies/copies_actions.h"
#include "app/window/form1.h"
#include "device/programming_run.h"
#include "operations/run_operation.h"
#include "storage/data_file.h"

namespace app {

// The data file's handlers: the load at start-up and the save. The file's
// format and the way it is replaced are the data file's own (storage/).

void TForm1::FormActivate() {
    m_run->ClearPortError();
    m_table.ResetTableLabels();
    m_dataFile.Load(m_table);
}

void TForm1::Button3Click() {
    SaveTable();
}

void TForm1::SaveTable() {
    // The file as it was goes to the copies first, when the save changes
    // it. A file that the start-up could not read is kept beside the new
    // one: the save's own box stays as it is, and a box of its own follows.
    const operations::SaveNotes notes = m_copies->SaveKeepingCopy(m_dataFile);
    m_boxes.ShowInformation(SavedMessage);
    if (!notes.unreadKeptAs.empty()) {
        m_boxes.ShowActionInformation(storage::UnreadFileKeptMessage(notes.unreadKeptAs));
    }
    if (notes.copyWarning) {
        m_boxes.ShowActionError(*notes.copyWarning);
    }
}

}  // namespace app
