// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <array>

#include "app/table/t_string_grid.h"
#include "app/window/announcer.h"
#include "app/window/form1.h"
#include "device/run_messages.h"

namespace app {

// Names and descriptions of the controls for screen readers.
//
// The edit boxes are named by the labels in front of them, which also become
// their buddies, so that a screen reader relates label and box. Buttons, the
// check box and the radio buttons are named by their captions as shown, that
// is without the accelerator's "&". A control that shows a hint is described
// by it; the two counters, whose visible text is only a number, are named by
// their hints with the count after it, and the grid by its hint. The labels
// of a programming run are named by what they show, and every change of
// these names is announced. The window is a window to screen readers, and
// the radio buttons are the choices of a group named "Port".

namespace {

// A caption as it is shown: "&" marks the accelerator and is not drawn, "&&"
// stands for one "&".
QString ShownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            ++i;
            if (i == caption.size()) {
                break;
            }
        }
        shown += caption[i];
    }
    return shown;
}

void DescribeByHint(QWidget* control) {
    control->setAccessibleDescription(control->toolTip());
}

void NameByLabel(QLineEdit* edit, QLabel* label) {
    label->setBuddy(edit);
    edit->setAccessibleName(label->text());
}

void NameByCaption(QAbstractButton* button) {
    button->setAccessibleName(ShownCaption(button->text()));
    DescribeByHint(button);
}

void NameByHint(QWidget* control) {
    control->setAccessibleName(control->toolTip());
    DescribeByHint(control);
}

// A label whose text alone, a bare number, does not say what it shows is
// named by what it is with the text after it. Each new name is announced to
// screen readers (setAccessibleName sends NameChanged).
void NameWithText(QLabel* label, const QString& what, const QString& text) {
    label->setAccessibleName(text.isEmpty() ? QString() : what + QStringLiteral(": ") + text);
}

constexpr char kProgressName[] = "Pozycja";
// What a screen reader hears when a run ends without its end, its status
// emptied.
constexpr char kRunStopped[] = "Programowanie przerwane";
// A run's position is announced at every 16th slot.
constexpr int kAnnouncedEvery = 16;

// The widgets that have a role of their own carry it in this property; the
// factory gives them an accessible interface with that role.
constexpr char kRoleProperty[] = "accessibleRole";

QAccessibleInterface* InterfaceWithRole(const QString&, QObject* object) {
    if (!object->isWidgetType()) {
        return nullptr;
    }
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void TForm1::SetAccessibleRole(QWidget* widget, int role) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&InterfaceWithRole);
        return true;
    }();
    (void)factoryInstalled;
    widget->setProperty(kRoleProperty, role);
}

void TForm1::SetAccessibleTexts() {
    // COM1 to COM3 and the other port choose the port.
    m_portGroup->setAccessibleName(QStringLiteral("Port"));

    NameByLabel(Edit1, Label1);
    NameByLabel(Edit2, Label2);
    NameByLabel(Edit3, Label3);

    const std::array<QAbstractButton*, 9> buttons = {BitBtn1,      CheckBox1,    Button1,
                                                     RadioButton1, RadioButton2, RadioButton3,
                                                     Button2,      Button3,      MoreButton};
    for (QAbstractButton* button : buttons) {
        NameByCaption(button);
    }

    // The counters are described by their hints and named by them with the
    // count; the grid is named and described by its hint.
    for (QLabel* counter : {Label6, Label7}) {
        DescribeByHint(counter);
        ShowCount(counter, counter->text());
    }
    NameByHint(StringGrid1);
}

// The name first: a label without a name of its own announces every new
// text as its name, which would announce the change twice.
void TForm1::ShowCount(QLabel* counter, const QString& count) {
    NameWithText(counter, counter->toolTip(), count);
    SetLabelText(counter, count);
    // Only the count of the box being typed in: the window's own writes to
    // the boxes (a store, a clear) are announced for what they did.
    const QLineEdit* box = counter == Label6 ? Edit2 : Edit3;
    if (m_announcer != nullptr && box->hasFocus()) {
        m_announcer->AnnounceAfterPause(counter->accessibleName());
    }
}

void TForm1::AnnounceSlot(const char* what, int position) {
    m_announcer->Announce(QString::fromUtf8(what) + QLatin1Char(' ') + QString::number(position));
}

// A screen reader hears the run go on every 16 slots, whatever has the
// focus, and its status: its start, its end or that it stopped.
void TForm1::ShowRecordSent(int position) {
    const QString shown = QString::number(position);
    NameWithText(Label4, QString::fromUtf8(kProgressName), shown);
    SetLabelText(Label4, shown);
    if (position % kAnnouncedEvery == 0) {
        m_announcer->Announce(Label4->accessibleName());
    }
}

void TForm1::ClearRunProgress() {
    NameWithText(Label4, QString::fromUtf8(kProgressName), QString());
    SetLabelText(Label4, QString());
}

void TForm1::ShowRunStatus(device::RunStatus status) {
    const QString text = QString::fromUtf8(device::StatusText(status));
    Label5->setAccessibleName(text);
    SetLabelText(Label5, text);
    // A run that stopped leaves Label5 empty; the screen reader hears it.
    const QString said =
        status == device::RunStatus::Stopped ? QString::fromUtf8(kRunStopped) : text;
    if (!said.isEmpty()) {
        m_announcer->Announce(said);
    }
}

}  // namespace app
