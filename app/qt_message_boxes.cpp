#include "app/qt_message_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

namespace {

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
