// SPDX-License-Identifier: GPL-3.0-or-later
// The port choice and the window's keys: a port whose name holds "&" takes
// no accelerator from the window's buttons, and whatever way the port
// chooser is left, the checked choice alone is the port group's Tab stop.
// The ports are links in a folder of the test's own that lead to pseudo
// terminals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/ports/port_chooser.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "support/click_counter.h"
#include "support/pseudo_terminal_port.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"

namespace {

using namespace app;

class NoPorts : public device::PortList {
public:
    std::vector<device::ListedPort> Find() override { return {}; }
};

// Runs `act` on the port chooser once it is up, for three seconds at most;
// `opened` tells afterwards whether it came up.
struct ChooserWatch {
    explicit ChooserWatch(std::function<void(PortChooser&)> act) {
        auto state = m_state;
        state->act = std::move(act);
        state->look = [state] {
            if (state->stopped) {
                return;
            }
            auto* chooser = dynamic_cast<PortChooser*>(QApplication::activeModalWidget());
            if (chooser == nullptr || !chooser->isVisible()) {
                if (++state->tries < 300) {
                    QTimer::singleShot(10, [state] {
                        if (state->look) {
                            state->look();
                        }
                    });
                }
                return;
            }
            state->opened = true;
            state->stopped = true;
            state->act(*chooser);
        };
        QTimer::singleShot(0, [state] {
            if (state->look) {
                state->look();
            }
        });
    }
    ~ChooserWatch() {
        m_state->stopped = true;
        m_state->look = nullptr;
    }
    bool Opened() const { return m_state->opened; }

private:
    struct State {
        std::function<void(PortChooser&)> act;
        std::function<void()> look;
        int tries = 0;
        bool opened = false;
        bool stopped = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

QPushButton* ButtonNamed(PortChooser& chooser, const char* text) {
    for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(text)) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

void ChooseTyped(PortChooser& chooser, const std::string& name) {
    chooser.NameEdit()->setText(QString::fromStdString(name));
    ButtonNamed(chooser, "OK")->click();
}

// A caption as it is drawn: "&" before a letter marks the accelerator and is
// not drawn, "&&" is one "&".
QString Drawn(const QString& caption) {
    QString drawn;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size()) {
            break;
        }
        drawn += caption[i];
    }
    return drawn;
}

class PortChoiceKeyboardTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        window->SetPortList(noPorts);
        window->SetPortSettings(nullptr);
        devices.Link("x&p", line.Path());
        devices.Link("y&z", line.Path());
    }

    std::string Port(const char* name) const { return devices.Path() + "/" + name; }

    // Clicks the fourth choice with the mouse, as a user does; `act` runs on
    // the chooser if one opens. Whether it opened comes back.
    bool ClickOther(const std::function<void(PortChooser&)>& act) {
        ChooserWatch watch(act);
        QTest::mouseClick(window->RadioButton4, Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, window->RadioButton4->height() / 2));
        QTest::qWait(20);
        return watch.Opened();
    }

    // The window back in the foreground once the chooser is gone.
    void Activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    NoPorts noPorts;
    PseudoTerminalPort line;
    DeviceFolder devices;
};

TEST_F(PortChoiceKeyboardTest, APortNamedWithAnAmpersandTakesNoAcceleratorFromTheWindow) {
    for (QPushButton* button :
         {window->BitBtn1, window->Button1, window->Button2, window->Button3}) {
        // The handlers themselves are not under test here.
        QObject::disconnect(button, &QPushButton::clicked, window.get(), nullptr);
    }
    ClickCounter clicks({window->BitBtn1, window->Button1, window->Button2, window->Button3});
    for (const char* name : {"x&p", "y&z"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ClickOther([&](PortChooser& chooser) { ChooseTyped(chooser, Port(name)); }));
        ASSERT_EQ(window->OtherPort(), Port(name));
        ASSERT_TRUE(window->RadioButton4->isChecked());
        ASSERT_NO_FATAL_FAILURE(Activate());
        EXPECT_EQ(Drawn(window->RadioButton4->text()), QString::fromUtf8(name));
        EXPECT_TRUE(QKeySequence::mnemonic(window->RadioButton4->text()).isEmpty());

        for (QWidget* focused : std::initializer_list<QWidget*>{
                 window->StringGrid1, window->Edit1, window->Edit2, window->Edit3, window->BitBtn1,
                 window->CheckBox1, window->Button1, window->RadioButton4, window->Button2,
                 window->Button3}) {
            SCOPED_TRACE(focused->objectName().toStdString());
            focused->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(focused->hasFocus());
            QTest::keyClick(focused, Qt::Key_P, Qt::AltModifier);
            EXPECT_EQ(clicks.Take(), std::vector<int>({0, 1, 0, 0})) << "Alt+P";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
            EXPECT_EQ(clicks.Take(), std::vector<int>({0, 0, 0, 1})) << "Alt+Z";
            EXPECT_EQ(QApplication::focusWidget(), focused) << "the keys move no focus";
        }
        // Back to COM1, so that the next click opens the chooser anew.
        window->RadioButton1->click();
        window->SetPortSettings(nullptr);
    }
}

// After each way into and out of the chooser: which choice is checked, and
// the Tab order of the window.
TEST_F(PortChoiceKeyboardTest, OnlyTheCheckedChoiceIsATabStopOnEveryPathThroughTheChooser) {
    auto escape = [](PortChooser& chooser) { QTest::keyClick(&chooser, Qt::Key_Escape); };
    auto closeBox = [](PortChooser& chooser) { chooser.close(); };
    // A folder is never a port.
    auto refusedThenEscape = [this, escape](PortChooser& chooser) {
        ChooseTyped(chooser, devices.Path());
        ASSERT_TRUE(chooser.isVisible()) << "refused";
        escape(chooser);
    };
    auto refusedThenGood = [this](PortChooser& chooser) {
        ChooseTyped(chooser, devices.Path());
        ASSERT_TRUE(chooser.isVisible()) << "refused";
        ChooseTyped(chooser, Port("x&p"));
    };
    auto ok = [this](PortChooser& chooser) { ChooseTyped(chooser, Port("y&z")); };
    auto none = [](PortChooser&) { ADD_FAILURE() << "no chooser expected"; };
    QRadioButton* const com1 = window->RadioButton1;
    QRadioButton* const com2 = window->RadioButton2;
    QRadioButton* const com3 = window->RadioButton3;
    QRadioButton* const other = window->RadioButton4;
    auto arrows = [](QRadioButton* from, Qt::Key key, int times) {
        return [from, key, times] {
            from->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < times; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
            }
        };
    };
    auto chooserButton = [this] { window->PortButton->click(); };

    // Pressed, and let go away from it: the focus, but no choice.
    auto pressOnly = [com2] {
        QTest::mousePress(com2, Qt::LeftButton, Qt::NoModifier, QPoint(4, com2->height() / 2));
        QTest::mouseRelease(com2, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    };
    QWidget* const grid = window->StringGrid1;

    const struct {
        const char* what;
        QRadioButton* before;       // checked first
        const char* remembered;     // the other port known before, or nothing
        std::function<void()> how;  // empty: a click on the fourth choice
        bool opens;                 // the chooser comes up
        std::function<void(PortChooser&)> inChooser;
        QRadioButton* checked;
        QWidget* focus;  // where the focus is afterwards
    } cases[] = {
        {"OK", com1, nullptr, {}, true, ok, other, other},
        {"Esc", com1, nullptr, {}, true, escape, com1, com1},
        {"Esc from COM2", com2, nullptr, {}, true, escape, com2, com2},
        {"the close box", com3, nullptr, {}, true, closeBox, com3, com3},
        {"a name refused, then Esc", com1, nullptr, {}, true, refusedThenEscape, com1, com1},
        {"a name refused, then a good one", com2, nullptr, {}, true, refusedThenGood, other, other},
        {"a remembered port brought back", com1, "x&p", {}, false, none, other, other},
        {"Esc when chosen again", other, "x&p", {}, true, escape, other, other},
        {"the arrow keys onto it, Esc", com1, nullptr, arrows(com1, Qt::Key_Down, 3), true, escape,
         com3, com3},
        {"the arrow keys onto it, OK", com1, nullptr, arrows(com1, Qt::Key_Right, 3), true, ok,
         other, other},
        {"the arrow keys onto a remembered port", com1, "y&z", arrows(com1, Qt::Key_Down, 3), false,
         none, other, other},
        {"the arrow keys off it", other, "y&z", arrows(other, Qt::Key_Up, 2), false, none, com2,
         com2},
        {"the chooser's own button, Esc", com2, nullptr, chooserButton, true, escape, com2, grid},
        {"the chooser's own button, OK", com3, nullptr, chooserButton, true, ok, other, other},
        {"COM2 pressed and let go beside it", com1, nullptr, pressOnly, false, none, com1, com2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->SetPortSettings(nullptr);
        if (c.remembered != nullptr) {
            QSettings settings(QString::fromStdString(folder.File("programator.ini")),
                               QSettings::IniFormat);
            settings.setValue("ports/other", QString::fromStdString(Port(c.remembered)));
            settings.sync();
            window->SetPortSettings(std::make_unique<QSettings>(
                QString::fromStdString(folder.File("programator.ini")), QSettings::IniFormat));
        }
        c.before->setChecked(true);
        window->StringGrid1->setFocus(Qt::OtherFocusReason);

        bool opened = false;
        if (c.how) {
            ChooserWatch watch(c.inChooser);
            c.how();
            QTest::qWait(20);
            opened = watch.Opened();
        } else {
            opened = ClickOther(c.inChooser);
        }
        ASSERT_NO_FATAL_FAILURE(Activate());
        EXPECT_EQ(opened, c.opens) << "the chooser";
        EXPECT_TRUE(c.checked->isChecked()) << c.checked->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.focus)
            << QApplication::focusWidget()->objectName().toStdString() << " has the focus";

        for (QRadioButton* radio : {com1, com2, com3, other}) {
            EXPECT_EQ((radio->focusPolicy() & Qt::TabFocus) == Qt::TabFocus, radio == c.checked)
                << radio->objectName().toStdString() << " as a Tab stop";
        }
        const QList<QWidget*> order = {
            window->StringGrid1, window->Edit1,   window->Edit2, window->Edit3,   window->BitBtn1,
            window->CheckBox1,   window->Button1, c.checked,     window->Button2, window->Button3};
        window->StringGrid1->setFocus(Qt::OtherFocusReason);
        for (qsizetype i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()])
                << "Tab " << i << ": " << QApplication::focusWidget()->objectName().toStdString();
        }
        for (qsizetype i = order.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), order[i])
                << "Shift+Tab: " << QApplication::focusWidget()->objectName().toStdString();
        }
    }
}

}  // namespace

// A remembered port's name is the file system's: it may hold a line break,
// an escape or what looks like markup. The fourth choice, its hint and its
// name for screen readers show it on one line and as it is written.
TEST_F(PortChoiceKeyboardTest, AnOtherPortNamedWithControlCharactersOrMarkupIsShownEscaped) {
    TemporaryDirectory settingsFolder;
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a\nb", "a\\nb"},
        {"c\x1b[2Jd", "c\\e[2Jd"},
        {"<b>e", "<b>e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        devices.Link(c.name, line.Path());
        auto settings = std::make_unique<QSettings>(
            QString::fromStdString(settingsFolder.File("programator.conf")), QSettings::IniFormat);
        settings->setValue(QStringLiteral("ports/other"), QString::fromStdString(Port(c.name)));
        window->SetPortSettings(std::move(settings));
        EXPECT_EQ(Drawn(window->RadioButton4->text()), QString::fromUtf8(c.shown));
        const QString full =
            QString::fromStdString(devices.Path() + "/") + QString::fromUtf8(c.shown);
        EXPECT_TRUE(window->RadioButton4->accessibleName().endsWith(full))
            << window->RadioButton4->accessibleName().toStdString();
        const QString hint = window->RadioButton4->toolTip();
        EXPECT_FALSE(hint.contains(QLatin1Char('\n')));
        EXPECT_TRUE(hint.contains(full.toHtmlEscaped()) || hint.endsWith(full))
            << hint.toStdString();
    }
}
