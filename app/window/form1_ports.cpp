// SPDX-License-Identifier: GPL-3.0-or-later
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <array>
#include <functional>
#include <utility>

#include "app/common/program_application.h"
#include "app/common/qt_text.h"
#include "app/common/run_handler.h"
#include "app/common/table_context.h"
#include "app/ports/port_chooser.h"
#include "app/window/form1.h"
#include "device/port_list.h"
#include "device/port_paths.h"
#include "device/programming_run.h"

namespace app {

// The fourth choice of the port group, for any port the system has: beside
// COM1 to COM3, which keep their places, a radio button that shows the other
// port's short name, and a small button that opens the port chooser. The
// other port is remembered in the program's settings.

namespace {

constexpr char kSettingsKey[] = "ports/other";
constexpr char kNoOtherPortText[] = "Inny…";
constexpr char kOtherPortName[] = "Inny port";
constexpr char kChooseText[] = "Wybierz…";
constexpr char kChooseHint[] = "Wybór innego portu szeregowego";

// The arrow keys within the port group: Up and Left choose the port before,
// Down and Right the one after, in the order COM1, COM2, COM3, the other
// port, as the group reads; at either end they stay.
class PortArrowKeys : public QObject {
public:
    PortArrowKeys(std::array<QRadioButton*, 4> radios, QObject* parent)
        : QObject(parent), m_radios(radios) {
        for (QRadioButton* radio : m_radios) {
            radio->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        int step = 0;
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                step = -1;
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                step = 1;
                break;
            default:
                return false;
        }
        for (std::size_t i = 0; i < m_radios.size(); ++i) {
            if (m_radios[i] != watched) {
                continue;
            }
            const std::size_t next = i + static_cast<std::size_t>(step);
            if (step < 0 ? i == 0 : next >= m_radios.size()) {
                return true;
            }
            m_radios[next]->setFocus(Qt::TabFocusReason);
            m_radios[next]->click();
            return true;
        }
        return false;
    }

private:
    std::array<QRadioButton*, 4> m_radios;
};

// Qt makes whichever radio button of a group takes the focus the group's
// Tab stop, checked or not: one pressed and let go beside it, or the fourth
// choice that gets the focus back when the chooser was cancelled. The
// window's rule is that the checked choice alone is the stop, so it is set
// again once Qt has had the focus.
class CheckedTabStop : public QObject {
public:
    CheckedTabStop(std::array<QRadioButton*, 4> radios, std::function<void()> update,
                   QObject* parent)
        : QObject(parent), m_update(std::move(update)) {
        for (QRadioButton* radio : radios) {
            radio->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) {
            return false;
        }
        watched->event(event);
        m_update();
        return true;
    }

private:
    std::function<void()> m_update;
};

}  // namespace

void TForm1::CreatePortChoice() {
    // Right of COM1 and of COM2, inside the port group's frame, where the
    // layout has free space.
    const QRect choice = Scaled(690, 344, 71, 17);
    m_portGroup->setGeometry(m_portGroup->geometry().united(choice));
    RadioButton4 = new QRadioButton(m_portGroup);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton4->setGeometry(choice.translated(-m_portGroup->pos()));
    PortButton = new QPushButton(QString::fromUtf8(kChooseText), m_canvas);
    PortButton->setObjectName(QStringLiteral("PortButton"));
    PortButton->setGeometry(Scaled(690, 366, 71, 21));
    PortButton->setAutoDefault(false);
    // No Tab stop: the tab order stays as it was. From the keyboard the
    // chooser opens with Space on the other port once it is chosen.
    PortButton->setFocusPolicy(Qt::NoFocus);
    PortButton->setToolTip(QString::fromUtf8(kChooseHint));
    PortButton->setAccessibleName(QString::fromUtf8(kChooseHint));
    m_portList = &device::SystemPortList();
    ShowOtherPort();
}

void TForm1::ConnectPortChoice() {
    new PortArrowKeys({RadioButton1, RadioButton2, RadioButton3, RadioButton4}, this);
    new CheckedTabStop(
        {RadioButton1, RadioButton2, RadioButton3, RadioButton4}, [this] { UpdateRadioTabStops(); },
        this);
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3}) {
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) {
            if (checked) {
                m_previousPort = radio;
            }
        });
    }
    connect(RadioButton4, &QRadioButton::toggled, this, [this] { UpdateRadioTabStops(); });
    connect(RadioButton4, &QRadioButton::pressed, this,
            [this] { m_otherCheckedAtPress = RadioButton4->isChecked(); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] {
        if (InputBlocked()) {
            return;
        }
        RunHandler(m_boxes, [this] { RadioButton4Click(); });
    });
    connect(PortButton, &QPushButton::clicked, this, [this] {
        if (InputBlocked()) {
            return;
        }
        RunHandler(m_boxes, [this] { (void)ChooseOtherPort(); });
    });
}

void TForm1::RadioButton4Click() {
    // Chosen again once it is checked, or chosen with no port remembered:
    // the chooser. A remembered port comes back without it.
    const bool again = m_otherCheckedAtPress;
    m_otherCheckedAtPress = false;
    if (!again && !m_otherPort.empty()) {
        return;
    }
    if (!ChooseOtherPort() && m_otherPort.empty()) {
        // Cancelled with no port to use: the choice there was, and the
        // focus with it rather than on a choice not taken.
        m_previousPort->setChecked(true);
        if (focusWidget() == RadioButton4) {
            m_previousPort->setFocus(Qt::OtherFocusReason);
        }
    }
}

bool TForm1::ChooseOtherPort() {
    PortChooser chooser(*m_portList, Programming().DeviceFolder(), m_otherPort, this);
    if (m_dialogs->RunDialog(chooser) != QDialog::Accepted) {
        return false;
    }
    m_otherPort = chooser.Chosen();
    if (m_settings != nullptr) {
        m_settings->setValue(QString::fromLatin1(kSettingsKey),
                             QString::fromStdString(m_otherPort));
        m_settings->sync();
    }
    ShowOtherPort();
    RadioButton4->setChecked(true);
    RadioButton4->setFocus(Qt::OtherFocusReason);
    return true;
}

void TForm1::SetPortList(device::PortList& ports) {
    m_portList = &ports;
}

void TForm1::SetPortSettings(std::unique_ptr<QSettings> settings) {
    m_settings = std::move(settings);
    m_otherPort =
        m_settings != nullptr
            ? m_settings->value(QString::fromLatin1(kSettingsKey)).toString().toStdString()
            : std::string();
    ShowOtherPort();
}

std::unique_ptr<QSettings> TForm1::ProgramSettings() {
    return OpenProgramSettings();
}

void TForm1::ShowOtherPort() {
    // A name too long for the room ends in "…"; the whole name is in the
    // hint and, for screen readers, in the button's name. An "&" in the name
    // is shown, and takes no accelerator from the window's buttons.
    const QString full = EscapedName(device::ShortPortName(m_otherPort));
    const int indicator = RadioButton4->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                          RadioButton4->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    const int room = RadioButton4->width() - indicator - 2;
    RadioButton4->setText(
        m_otherPort.empty()
            ? QString::fromUtf8(kNoOtherPortText)
            : LiteralCaption(RadioButton4->fontMetrics().elidedText(full, Qt::ElideRight, room)));
    const QString name = m_otherPort.empty() ? QString::fromUtf8(kOtherPortName)
                                             : QString::fromUtf8(kOtherPortName) +
                                                   QStringLiteral(": ") + EscapedName(m_otherPort);
    RadioButton4->setAccessibleName(name);
    RadioButton4->setToolTip(PlainToolTip(name));
}

}  // namespace app
