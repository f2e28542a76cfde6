#include "app/qt_message_boxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

namespace app {

namespace {

// Room for the close box and the margins of a title bar.
constexpr int kTitleBarButtonsWidth = 96;

// A message box that places itself at the centre of the screen once its
// size is known.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
};

void ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& text) {
    CentredMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text),
                          QMessageBox::Ok);
    // Wide enough for the title beside the title bar's buttons, which a
    // short text alone would not make it.
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                                   .horizontalAdvance(QString::fromStdString(title)) +
                               kTitleBarButtonsWidth;
        layout->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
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
    ShowBox(QMessageBox::Critical, "Error", text);
}

void QtMessageBoxes::ShowInformation(const std::string& text) {
    ShowBox(QMessageBox::Information, "Information", text);
}

void QtMessageBoxes::ShowException(const std::string& text) {
    ShowBox(QMessageBox::Critical, m_applicationTitle, text);
}

}  // namespace app
