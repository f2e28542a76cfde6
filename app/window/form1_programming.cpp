// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include "app/common/message_boxes.h"
#include "app/contacts/contacts_actions.h"
#include "app/platform/taskbar_progress.h"
#include "app/window/form1.h"
#include "device/programming_run.h"

namespace app {

// The programming run's handlers. The run itself, with the port, the records
// and the run's states, is ProgrammingRun; the window shows it.

namespace {

// The run's view of the window: Label4, Label5, whether the window takes
// input, Timer1, and the error box.
class Form1RunWindow : public device::RunWindow {
public:
    Form1RunWindow(TForm1& form, RunOnTaskbar& taskbar) : m_form(form), m_taskbar(taskbar) {}

    void SetProgress(const std::string& text) override {
        m_form.ShowRunProgress(QString::fromStdString(text));
    }
    void SetStatus(const std::string& text) override {
        m_form.ShowRunStatus(QString::fromStdString(text));
    }
    void SetInputBlocked(bool blocked) override {
        // While a run lasts the window takes no input, but nothing in it is
        // disabled: the run's labels are drawn in their usual colours and the
        // focus stays where it is. Should it have gone elsewhere all the same,
        // the control that had it gets it back when the run ends.
        if (blocked) {
            m_focused = m_form.focusWidget();
        }
        m_form.SetInputBlocked(blocked);
        if (!blocked && m_focused != nullptr && m_focused->isEnabled() &&
            m_form.focusWidget() != m_focused) {
            m_focused->setFocus(Qt::OtherFocusReason);
        }
    }
    bool StartTimer() override {
        m_form.Timer1->start();
        // A timer the system could not give has no id, although Qt calls it
        // active.
        if (m_form.Timer1->timerId() > 0) {
            return true;
        }
        m_form.Timer1->stop();
        return false;
    }
    void StopTimer() override { m_form.Timer1->stop(); }
    void ReportError(const std::string& text, const std::string& details) override {
        // A run that fails says so on the task bar while its box waits for
        // the user, who may be looking at another window.
        m_taskbar.Failed();
        if (details.empty()) {
            m_form.Boxes().ShowError(text);
        } else {
            m_form.Boxes().ShowErrorWithDetails(text, details);
        }
    }

private:
    TForm1& m_form;
    RunOnTaskbar& m_taskbar;
    QPointer<QWidget> m_focused;
};

}  // namespace

std::unique_ptr<device::RunWindow> TForm1::CreateRunWindow() {
    return std::make_unique<Form1RunWindow>(*this, *m_taskbarRun);
}

void TForm1::SetTaskbarProgress(std::unique_ptr<TaskbarProgress> progress) {
    m_taskbarRun->SetProgress(std::move(progress));
}

void TForm1::Button1Click() {
    // No run starts over one that lasts. While it lasts the window's input
    // is blocked and a click does nothing, also one that was already on its
    // way when the run started (an accelerator clicks a moment after its
    // key); this keeps out a direct call as well.
    if (m_run->Running()) {
        return;
    }
    // A slot that only a hand-edited data file can bring would go out as a
    // corrupt record: such a table starts no run, and the port stays shut.
    if (m_run->CheckSlots(m_table)) {
        OpenPort();
        if (!m_run->PortError()) {
            m_run->Start();
            if (m_run->Running()) {
                m_taskbarRun->Started();
            }
        }
    }
    SaveTable();
}

void TForm1::Timer1Timer() {
    SendRecord();
}

void TForm1::OpenPort() {
    std::string portName = m_run->PortName();
    if (RadioButton1->isChecked()) {
        portName = "COM1";
    }
    if (RadioButton2->isChecked()) {
        portName = "COM2";
    }
    if (RadioButton3->isChecked()) {
        portName = "COM3";
    }
    if (RadioButton4->isChecked()) {
        portName = m_otherPort;
    }
    m_run->OpenPort(portName);
}

void TForm1::SendRecord() {
    const bool running = m_run->Running();
    const int before = m_run->RecordIndex();
    m_run->SendRecord(m_table);
    const int next = m_run->RecordIndex();
    if (running && next > before) {
        m_taskbarRun->Sent(next);
    }
    // The table as the device now holds it goes to the copies; after a run
    // that stopped early, with the last position that went out.
    if (running && !m_run->Running()) {
        m_taskbarRun->Ended();
        m_contacts->RunEnded(next == phonebook::PhoneBookTable::SlotCount, next - 1);
    }
}

}  // namespace app
