// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_message_boxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace app {

namespace {

// Room for the title bar's buttons (close, and whatever else the window
// manager adds) and the frame beside the title.
constexpr int kTitleBarButtonsWidth = 120;

// A message box that places itself at the centre of the screen once its
// size is known, also when it belongs to a window (which would put it over
// the window's centre).
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        QScreen* screen =
            parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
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
             QWidget* window) {
    CentredMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text),
                          window);
    // Wide enough for the title beside the title bar's buttons, which a
    // short text alone would not make it.
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
        layout->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                        QSizePolicy::Fixed),
                        layout->rowCount(), 0, 1, layout->columnCount());
    }
    // A fixed dialog border with a title and a close box only.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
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

void QtMessageBoxes::ShowInformation(const std::string& text) {
    ShowBox(QMessageBox::Information, "Information", text, m_window);
}

void QtMessageBoxes::ShowException(const std::string& text) {
    ShowBox(QMessageBox::Critical, m_applicationTitle, text, m_window);
}

}  // namespace app
