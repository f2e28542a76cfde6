// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes: kind, texts, modality, place, and timers that keep
// ticking while a box is open over the window whose input a programming run
// blocks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/common/hint_style.h"
#include "app/common/program_application.h"
#include "app/common/qt_message_boxes.h"
#include "app/window/form1.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
    bool enabled = false;
    QPoint centre;
    int buttonOffCentre = 0;  // pixels between the button's and the box's middles
    bool maximizable = true;
    bool closable = false;
    QWidget* parent = nullptr;
    bool isWindow = false;
    int width = 0;
    Qt::WindowFlags flags;
    QSize size;
    QSize minimumSize;  // what the window manager is told
    QSize maximumSize;
    QString details;
};

// Under X11 a window manager puts a frame around the box; the tests that run
// there (ctest's message_box_under_window_manager) start one.
bool WindowManagerFramesBoxes() {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// Shows one box through `show`, looks at it once it is up, runs `onOpen`, and
// as soon as `readyToClose` holds (or, as a guard, after ten seconds) runs
// `beforeClose` and, unless that closed it, closes the box with its button.
SeenBox ShowAndClose(
    const std::function<void()>& show, const std::function<void()>& onOpen = [] {},
    const std::function<bool()>& readyToClose = [] { return true; },
    const std::function<void()>& beforeClose = [] {}) {
    SeenBox seen;
    bool closed = false;
    QElapsedTimer open;
    std::function<void()> closeWhenReady;
    std::function<void()> look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            QTimer::singleShot(10, look);
            return;
        }
        seen.title = box->windowTitle();
        seen.details = box->detailedText();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text();
        }
        seen.modal = box->windowModality() == Qt::ApplicationModal;
        seen.enabled = box->isEnabled();
        seen.centre = box->frameGeometry().center();
        QAbstractButton* ok = box->buttons().first();
        seen.buttonOffCentre =
            std::abs(ok->mapTo(box, ok->rect().center()).x() - box->rect().center().x());
        seen.maximizable = box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        seen.closable = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        seen.parent = box->parentWidget();
        seen.isWindow = box->isWindow();
        seen.width = box->frameGeometry().width();
        seen.flags = box->windowFlags();
        seen.size = box->size();
        seen.minimumSize = box->windowHandle()->minimumSize();
        seen.maximumSize = box->windowHandle()->maximumSize();
        onOpen();
        open.start();
        closeWhenReady = [&, box] {
            if (!readyToClose() && open.elapsed() < 10000) {
                QTimer::singleShot(10, box, closeWhenReady);
                return;
            }
            beforeClose();
            if (box->isVisible()) {
                box->buttons().first()->click();
            }
            closed = true;
        };
        closeWhenReady();
    };
    QTimer::singleShot(0, look);
    show();
    EXPECT_TRUE(closed);
    return seen;
}

TEST(QtMessageBoxesTest, EachKindHasItsTitleIconAndOneOkButton) {
    QApplication::setStyle(new HintStyle);  // as the program runs
    QtMessageBoxes boxes("Programator");
    const struct {
        std::function<void()> show;
        const char* title;
        QMessageBox::Icon icon;
    } cases[] = {
        {[&] { boxes.ShowError("Nr pozycji musi być liczbą"); }, "Error", QMessageBox::Critical},
        {[&] { boxes.ShowInformation("Nr pozycji musi być liczbą"); }, "Information",
         QMessageBox::Information},
        // The further actions' boxes: the same, titled in Polish.
        {[&] { boxes.ShowActionError("Nr pozycji musi być liczbą"); }, "Błąd",
         QMessageBox::Critical},
        {[&] { boxes.ShowActionInformation("Nr pozycji musi być liczbą"); }, "Informacja",
         QMessageBox::Information},
        {[&] { boxes.ShowException("Nr pozycji musi być liczbą"); }, "Programator",
         QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const SeenBox seen = ShowAndClose(c.show);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.text, QString::fromUtf8("Nr pozycji musi być liczbą"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_TRUE(seen.modal);
        EXPECT_LE(seen.buttonOffCentre, 2);
        EXPECT_FALSE(seen.maximizable);
        // A fixed dialog frame with a close box, no other buttons, and a
        // size the window manager cannot change.
        EXPECT_TRUE(seen.flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        EXPECT_TRUE(seen.flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(seen.flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_EQ(seen.minimumSize, seen.size);
        EXPECT_EQ(seen.maximumSize, seen.size);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2);
    }
}

// A box belongs to the program's window, so that the window manager keeps
// it with the window (minimised and restored together), but it is still
// centred on the screen, not over the window.
TEST(QtMessageBoxesTest, BoxesBelongToTheWindowAndAreCentredOnTheScreen) {
    QWidget window;
    window.setGeometry(20, 20, 240, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtMessageBoxes boxes("Programator");
    boxes.SetWindow(&window);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    ASSERT_GT((window.frameGeometry().center() - screenCentre).manhattanLength(), 100);

    for (const std::function<void()>& show : std::initializer_list<std::function<void()>>{
             [&] { boxes.ShowError("Nr pozycji musi być liczbą"); },
             [&] { boxes.ShowInformation("Dane"); }, [&] { boxes.ShowException("Wyjątek"); }}) {
        const SeenBox seen = ShowAndClose(show);
        SCOPED_TRACE(seen.title.toStdString());
        EXPECT_EQ(seen.parent, &window);
        EXPECT_TRUE(seen.isWindow);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.closable);
        EXPECT_FALSE(seen.maximizable);
        EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2);
    }
}

// The middle of the box's frame is at the centre of the screen. A window
// manager frames the box only after it has been shown and tells its frame
// later still, so the box is looked at until its frame is known. Without a
// window manager (the offscreen platform) the frame is known at once; under
// X11 with a window manager (ctest's message_box_under_window_manager) the
// title bar makes the frame taller above the box than below it.
TEST(QtMessageBoxesTest, TheFrameIsCentredOnceTheWindowManagerHasFramedTheBox) {
    QtMessageBoxes boxes("Programator");
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    for (const std::function<void()>& show : std::initializer_list<std::function<void()>>{
             [&] { boxes.ShowError("Nr pozycji musi być liczbą"); },
             [&] { boxes.ShowInformation("Dane"); }, [&] { boxes.ShowException("Wyjątek"); }}) {
        QRect frame;
        QMargins margins;
        bool framed = false;
        const SeenBox seen = ShowAndClose(show, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QWindow* window = box->windowHandle();
            // Framed: the frame known and the box placed for it, a while long.
            QElapsedTimer settled;
            settled.start();
            QRect last;
            framed = QTest::qWaitFor(
                [&] {
                    margins = window->frameMargins();
                    frame = window->frameGeometry();
                    if (frame != last) {
                        last = frame;
                        settled.restart();
                    }
                    const bool known = !margins.isNull() || !WindowManagerFramesBoxes();
                    return known && (frame.center() - screenCentre).manhattanLength() <= 2 &&
                           settled.elapsed() >= 300;
                },
                10000);
        });
        SCOPED_TRACE(seen.title.toStdString());
        EXPECT_TRUE(framed) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                            << "x" << frame.height() << ", margins " << margins.left() << ","
                            << margins.top() << "," << margins.right() << "," << margins.bottom()
                            << "; screen centre " << screenCentre.x() << "," << screenCentre.y();
    }
}

// However short its text, a box is wide enough for its title beside the
// title bar's buttons: the title measured in the application's font in bold,
// as title bars tend to draw it, with 120 pixels for the buttons and the frame.
TEST(QtMessageBoxesTest, ABoxIsWideEnoughForItsTitle) {
    const std::string title = "Programatorelektronicznejksiazkitelefonicznej";
    QtMessageBoxes boxes(title);
    const SeenBox seen = ShowAndClose([&] { boxes.ShowException("x"); });
    EXPECT_EQ(seen.title.toStdString(), title);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(seen.width, QFontMetrics(bold).horizontalAdvance(seen.title) + 120);
}

TEST(QtMessageBoxesTest, AnErrorWithDetailsKeepsItsTextAndButtonAndHasTheDetailsBehindIt) {
    QApplication::setStyle(new HintStyle);
    QtMessageBoxes boxes("Programator");
    const char* details = "Port COM7 nie istnieje.\nPodłącz przejściówkę do komputera.";
    const SeenBox seen = ShowAndClose([&] {
        boxes.ShowErrorWithDetails("Niewłaściwa nazwa portu\nlub port jest już otwarty", details);
    });
    EXPECT_EQ(seen.title, QStringLiteral("Error"));
    EXPECT_EQ(seen.text, QString::fromUtf8("Niewłaściwa nazwa portu\nlub port jest już otwarty"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // The box's own button, and Qt's own for the details.
    EXPECT_EQ(seen.buttons, QStringList({QStringLiteral("OK"), QStringLiteral("Show Details...")}));
    EXPECT_EQ(seen.details, QString::fromUtf8(details));

    EXPECT_EQ(ShowAndClose([&] { boxes.ShowError("x"); }).details, QString());
}

// The reason of a port that would not open, as long as it comes: a holder
// with advice, and the system's own message.
constexpr char kLongDetails[] =
    "Port /dev/ttyUSB0 jest używany przez inny program (ModemManager, PID 812).\n"
    "Zamknij ten program i spróbuj ponownie.\n"
    "ModemManager zajmuje przejściówki USB, bo bierze je za modemy. Aby przestał, wpisz:\n"
    "sudo systemctl disable --now ModemManager\n"
    "\n"
    "Komunikat systemu (błąd 16): Device or resource busy\n"
    "Jeszcze jeden wiersz\n"
    "I ostatni wiersz";

QAbstractButton* DetailsButton(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        if (button != box->button(QMessageBox::Ok)) {
            return button;
        }
    }
    return nullptr;
}

// Once its details are open, the box still has one answer: Enter and Esc
// close it, whichever of its parts has the focus.
TEST(QtMessageBoxesTest, EnterAndEscCloseTheBoxWithItsDetailsOpenWhateverHasTheFocus) {
    QApplication::setStyle(new HintStyle);
    QtMessageBoxes boxes("Programator");
    enum class Focus { DetailsButton, Ok, Details };
    const struct {
        const char* what;
        Focus focus;
    } places[] = {{"the details' button, clicked", Focus::DetailsButton},
                  {"OK", Focus::Ok},
                  {"the details", Focus::Details}};
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                {"Esc", Qt::Key_Escape, Qt::NoModifier}};
    for (const auto& place : places) {
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(place.what) + ", " + key.what);
            bool closedByTheKey = false;
            bool detailsShown = false;
            ShowAndClose(
                [&] {
                    boxes.ShowErrorWithDetails("Niewłaściwa nazwa portu\nlub port jest już otwarty",
                                               kLongDetails);
                },
                [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    box->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
                    QAbstractButton* details = DetailsButton(box);
                    ASSERT_NE(details, nullptr);
                    QTest::mouseClick(details, Qt::LeftButton);
                    auto* text = box->findChild<QTextEdit*>();
                    ASSERT_NE(text, nullptr);
                    detailsShown = text->isVisible();
                    if (place.focus == Focus::DetailsButton) {
                        EXPECT_EQ(QApplication::focusWidget(), details) << "the click's focus";
                    } else if (place.focus == Focus::Ok) {
                        box->button(QMessageBox::Ok)->setFocus(Qt::OtherFocusReason);
                    } else if (place.focus == Focus::Details) {
                        text->setFocus(Qt::OtherFocusReason);
                    }
                    QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
                    closedByTheKey = !box->isVisible();
                });
            EXPECT_TRUE(detailsShown);
            EXPECT_TRUE(closedByTheKey);
        }
    }
}

// The details show all their lines, with no scroll bar, and the box grows
// by them alone: its width stays, and the window manager is told a fixed
// size in either state.
TEST(QtMessageBoxesTest, TheDetailsShowAllTheirLinesAndTheBoxOnlyGrowsByThem) {
    QApplication::setStyle(new HintStyle);
    QtMessageBoxes boxes("Programator");
    QSize closed;
    QSize open;
    QSize closedAgain;
    QSize openMinimum;
    QSize openMaximum;
    int detailsHeight = 0;
    bool verticalBar = true;
    bool horizontalBar = true;
    int documentHeight = 0;
    int viewportHeight = 0;
    const SeenBox seen = ShowAndClose(
        [&] {
            boxes.ShowErrorWithDetails("Niewłaściwa nazwa portu\nlub port jest już otwarty",
                                       kLongDetails);
        },
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            closed = box->size();
            QTest::mouseClick(DetailsButton(box), Qt::LeftButton);
            QTest::qWait(50);
            auto* text = box->findChild<QTextEdit*>();
            ASSERT_NE(text, nullptr);
            open = box->size();
            openMinimum = box->windowHandle()->minimumSize();
            openMaximum = box->windowHandle()->maximumSize();
            detailsHeight = text->height();
            verticalBar = text->verticalScrollBar()->isVisible();
            horizontalBar = text->horizontalScrollBar()->isVisible();
            documentHeight = static_cast<int>(std::ceil(text->document()->size().height()));
            viewportHeight = text->viewport()->height();
            QTest::mouseClick(DetailsButton(box), Qt::LeftButton);
            QTest::qWait(50);
            closedAgain = box->size();
        });
    EXPECT_EQ(seen.minimumSize, closed);
    EXPECT_EQ(seen.maximumSize, closed);
    EXPECT_FALSE(verticalBar);
    EXPECT_FALSE(horizontalBar);
    EXPECT_LE(documentHeight, viewportHeight) << "every line in sight";
    EXPECT_EQ(open.width(), closed.width());
    EXPECT_GE(open.height(), closed.height() + detailsHeight);
    EXPECT_LE(open.height(), closed.height() + detailsHeight + 40) << "the details and a gap";
    EXPECT_EQ(openMinimum, open);
    EXPECT_EQ(openMaximum, open);
    EXPECT_EQ(closedAgain, closed);
}

// With Qt's Polish texts, as the program starts: the boxes keep their
// English titles and their one button "OK"; only Qt's own button for the
// details speaks Polish.
TEST(QtMessageBoxesTest, QtsPolishTextsLeaveTheTitlesAndTheOkButtonAlone) {
    if (!QFile::exists(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                           .filePath(QStringLiteral("qtbase_pl.qm")))) {
        GTEST_SKIP() << "no qtbase_pl.qm here (Debian: qt6-translations-l10n)";
    }
    QTranslator* polish = InstallQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(polish, nullptr);
    struct Uninstall {
        QTranslator* translator;
        ~Uninstall() {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    } uninstall{polish};
    QApplication::setStyle(new HintStyle);
    QtMessageBoxes boxes("Programator");
    const struct {
        std::function<void()> show;
        const char* title;
        QStringList buttons;
    } cases[] = {
        {[&] { boxes.ShowError("Nr pozycji musi być liczbą"); }, "Error", {"OK"}},
        {[&] { boxes.ShowInformation("Dane zapisane"); }, "Information", {"OK"}},
        {[&] { boxes.ShowException("Wyjątek"); }, "Programator", {"OK"}},
        {[&] { boxes.ShowErrorWithDetails("Niewłaściwa nazwa portu", "Port COM7 nie istnieje."); },
         "Error",
         {"OK", QString::fromUtf8("Pokaż szczegóły...")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const SeenBox seen = ShowAndClose(c.show);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.buttons, c.buttons);
    }
}

TEST(QtMessageBoxesTest, LineBreaksAreKeptAndMarkupIsShownAsText) {
    QtMessageBoxes boxes("Programator");
    const SeenBox seen =
        ShowAndClose([&] { boxes.ShowError("Niewłaściwa nazwa portu\n<b>lub</b> port"); });
    EXPECT_EQ(seen.text, QString::fromUtf8("Niewłaściwa nazwa portu\n<b>lub</b> port"));
}

// The box belongs to the window, as in the program, and takes the user's
// click through the window system while the window's input is blocked.
TEST(QtMessageBoxesTest, ABoxOverAWindowWhoseInputIsBlockedIsUsableAndTimersTick) {
    TemporaryDirectory folder;
    RecordingMessageBoxes windowBoxes;
    const std::unique_ptr<TForm1> window = MakeTestWindow(windowBoxes);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->SetInputBlocked(true);

    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    QtMessageBoxes boxes("Programator");
    boxes.SetWindow(window.get());
    int ticksAtOpen = 0;
    int ticksAtClose = 0;
    bool closedByTheClick = false;
    const SeenBox seen =
        ShowAndClose([&] { boxes.ShowInformation("Dane"); }, [&] { ticksAtOpen = ticks; },
                     [&] { return ticks - ticksAtOpen >= 5; },
                     [&] {
                         ticksAtClose = ticks;
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         ASSERT_NE(box, nullptr);
                         QAbstractButton* ok = box->buttons().first();
                         QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                           ok->mapTo(box, ok->rect().center()));
                         closedByTheClick = !box->isVisible();
                     });
    const int ticksWhileOpen = ticksAtClose - ticksAtOpen;
    EXPECT_EQ(seen.parent, window.get());
    EXPECT_TRUE(seen.enabled);
    EXPECT_TRUE(closedByTheClick) << "the box took no click";
    EXPECT_GE(ticksWhileOpen, 5);
    EXPECT_TRUE(window->InputBlocked());
    window->SetInputBlocked(false);
}

}  // namespace
