// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include "app/common/message_boxes.h"
#include "app/copies/copies_actions.h"
#include "app/platform/taskbar_progress.h"
#include "app/window/form1.h"
#include "device/programming_run.h"
#include "operations/run_operation.h"

namespace app {

// The programming run's handlers. The run itself, from its start to the copy
// its end keeps, is the run operation; the window shows its events.

namespace {

// The run's events in the window: Label4, Label5, whether the window takes
// input, Timer1, the error box, and the task bar.
class Form1RunObserver : public operations::RunObserver {
public:
    Form1RunObserver(TForm1& form, RunOnTaskbar& taskbar) : m_form(form), m_taskbar(taskbar) {}

    void ShowRecordSent(int position) override {
        m_form.ShowRecordSent(position);
        m_taskbar.Sent(position + 1);
    }
    void ClearProgress() override { m_form.ClearRunProgress(); }
    void SetStatus(device::RunStatus status) override { m_form.ShowRunStatus(status); }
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
    void RunEnded(const operations::RunOutcome& outcome) override {
        using Outcome = operations::RunOutcome;
        if (outcome.kind == Outcome::Kind::NotStarted) {
            return;
        }
        if (outcome.kind == Outcome::Kind::Stopped) {
            m_taskbar.Failed();
        }
        m_taskbar.Ended();
        // The copy that the end kept, where it could not be written, gets a
        // box; not at the program's end, which asks nothing.
        if (outcome.cause != Outcome::Cause::Interrupted) {
            m_form.DataFileCopies().TellCopyFailure();
        }
    }

private:
    TForm1& m_form;
    RunOnTaskbar& m_taskbar;
    QPointer<QWidget> m_focused;
};

}  // namespace

std::unique_ptr<operations::RunObserver> TForm1::CreateRunObserver() {
    return std::make_unique<Form1RunObserver>(*this, *m_taskbarRun);
}

const device::ProgrammingRun& TForm1::Programming() const {
    return m_run->Device();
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
    if (m_run->Begin(m_table, ChosenPortName(), {m_copies->Copies()})) {
        m_taskbarRun->Started();
    }
    SaveTable();
}

void TForm1::Timer1Timer() {
    SendRecord();
}

std::string TForm1::ChosenPortName() const {
    std::string portName = m_run->Device().PortName();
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
    return portName;
}

void TForm1::OpenPort() {
    m_run->OpenPort(ChosenPortName());
}

void TForm1::SendRecord() {
    m_run->Tick();
}

}  // namespace app
