// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/qt_message_boxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Room for the title bar's buttons (close, and whatever else the window
// manager adds) and the frame beside the title.
constexpr int kTitleBarButtonsWidth = 120;

// A message box that places the middle of its frame at the centre of the
// screen, also when it belongs to a window (which would put it over the
// window's centre). A window manager frames the box only after it has been
// shown, and tells the size of its frame later still; until then the frame is
// that of the bare box. So the box is centred again whenever its frame's
// margins turn out other than those it was centred with, for a moment after
// it has been shown. A box the user has moved since stays where it was put,
// and one that grows (its details shown) grows where it is, as any box does.
//
// A box with details behind "Show Details..." is still a box with one
// answer: Enter and Esc click "OK" whichever of its parts has the focus, the
// details' button too once it has been clicked. The details show all their
// lines at the box's width, with no scroll bar, so that the box grows by
// their height alone.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {
        m_frameWatch.setInterval(kFrameWatchInterval);
        connect(&m_frameWatch, &QTimer::timeout, this, [this] {
            if (FrameMargins() != m_centredMargins) {
                Centre();
            }
            if (m_shown.elapsed() >= kFrameWatchTime) {
                m_frameWatch.stop();
            }
        });
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        KeepOneAnswer();
        FitDetails();
        Centre();
        m_shown.start();
        m_frameWatch.start();
    }

    void hideEvent(QHideEvent* event) override {
        m_frameWatch.stop();
        QMessageBox::hideEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            const bool answers = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                 key->key() == Qt::Key_Escape;
            if (plain && answers && button(QMessageBox::Ok) != nullptr) {
                button(QMessageBox::Ok)->click();
                return true;
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    static constexpr int kFrameWatchInterval = 15;
    static constexpr int kFrameWatchTime = 2000;

    // The margins of the frame as the window system knows them now: the
    // widget's own copy of them is renewed only when the box moves.
    QMargins FrameMargins() const {
        return windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    }

    void KeepOneAnswer() {
        for (QWidget* part : findChildren<QWidget*>()) {
            part->removeEventFilter(this);
            part->installEventFilter(this);
            // Focused, a button would take Enter for itself and be drawn as
            // the one Enter clicks.
            if (auto* pushButton = qobject_cast<QPushButton*>(part);
                pushButton != nullptr && pushButton != button(QMessageBox::Ok)) {
                pushButton->setAutoDefault(false);
            }
        }
    }

    // The details' height is fixed before they are first shown, at the width
    // that they will have: the box's, inside its margins.
    void FitDetails() {
        auto* details = findChild<QTextEdit*>();
        if (details == nullptr || layout() == nullptr) {
            return;
        }
        details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A path or a command longer than the line breaks where it must.
        details->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QMargins margins = layout()->contentsMargins();
        const int frame = 2 * details->frameWidth();
        const int textWidth = width() - margins.left() - margins.right() - frame;
        QTextDocument* document = details->document();
        document->setTextWidth(textWidth);
        details->setFixedHeight(static_cast<int>(std::ceil(document->size().height())) + frame);
    }

    void Centre() {
        QScreen* screen =
            parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return;
        }
        m_centredMargins = FrameMargins();
        QRect frame = geometry().marginsAdded(m_centredMargins);
        frame.moveCenter(screen->geometry().center());
        setGeometry(frame.marginsRemoved(m_centredMargins));
    }

    QTimer m_frameWatch;
    QElapsedTimer m_shown;
    QMargins m_centredMargins;
};

// The width a title bar needs for the title: the title bar's font is the
// window manager's, and often bold; the application's font in bold, or the
// title bar font Qt knows where that is wider, stands in for it.
int TitleBarWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int textWidth = std::max(
        QFontMetrics(bold).horizontalAdvance(title),
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title));
    return textWidth + kTitleBarButtonsWidth;
}

void ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
             QWidget* window, const std::string& details = std::string()) {
    CentredMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text),
                          window);
    // Wide enough for the title beside the title bar's buttons, which a
    // short text alone would not make it.
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
        layout->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                        QSizePolicy::Fixed),
                        layout->rowCount(), 0, 1, layout->columnCount());
    }
    // The modality first: setting it gives the box the flags of a plain
    // dialog again, a sizeable frame on Windows among them.
    box.setWindowModality(Qt::ApplicationModal);
    // A fixed dialog border with a title and a close box only; the box has
    // a fixed size, which the window manager is told as its least and its
    // greatest size, so that it offers no resizing either.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextFormat(Qt::PlainText);
    if (!details.empty()) {
        box.setDetailedText(QString::fromStdString(details));
    }
    box.setEscapeButton(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(std::string applicationTitle)
    : m_applicationTitle(std::move(applicationTitle)) {}

void QtMessageBoxes::ShowError(const std::string& text) {
    ShowBox(QMessageBox::Critical, "Error", text, m_window);
}

void QtMessageBoxes::ShowErrorWithDetails(const std::string& text, const std::string& details) {
    ShowBox(QMessageBox::Critical, "Error", text, m_window, details);
}

void QtMessageBoxes::ShowInformation(const std::string& text) {
    ShowBox(QMessageBox::Information, "Information", text, m_window);
}

void QtMessageBoxes::ShowActionError(const std::string& text) {
    ShowBox(QMessageBox::Critical, "Błąd", text, m_window);
}

void QtMessageBoxes::ShowActionInformation(const std::string& text) {
    ShowBox(QMessageBox::Information, "Informacja", text, m_window);
}

void QtMessageBoxes::ShowException(const std::string& text) {
    ShowBox(QMessageBox::Critical, m_applicationTitle, text, m_window);
}

}  // namespace app
