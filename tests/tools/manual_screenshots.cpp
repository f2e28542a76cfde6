// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the users' manual, taken from the program's own window:
// it brings the window, in a folder of its own and with serial ports that
// lead into that folder (never a device of the machine), to each state the
// manual shows and grabs it from the screen, window manager's frame and
// all. scripts/make-screenshots.sh runs it under Xvfb with openbox.
//
//   manual_screenshots <work folder> <picture folder>   the pictures, as PNG
//   manual_screenshots --check <work folder>            every state reached, no pictures
//   manual_screenshots --menu <work folder>             the menu's entries as shown, one a line
//
// It fails, naming the state, where a state is not reached in time (a
// dialog that no longer opens, say).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/common/file_dialogs.h"
#include "app/common/hint_style.h"
#include "app/common/program_application.h"
#include "app/common/qt_message_boxes.h"
#include "app/common/run_handler.h"
#include "app/common/table_context.h"
#include "app/contacts/import_actions.h"
#include "app/copies/copies_actions.h"
#include "app/menu/window_actions.h"
#include "app/printout/print_actions.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "device/port_list.h"
#include "device/serial_layer_posix.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/windows1250.h"

namespace {

constexpr int kStateTimeoutMs = 10000;
// Time for the window manager to frame a new window and for it to paint.
constexpr int kSettleMs = 600;
constexpr int kFrameTimeoutMs = 5000;

struct Slot {
    int position;
    const char* description;
    const char* number;
};

// Made-up people and numbers.
const Slot kSlots[] = {
    {0, "Dom", "221234567"},
    {1, "Praca", "226543210"},
    {2, "Anna Nowak kom.", "601200300"},
    {3, "Jan Kowalski", "502111222"},
    {4, "Łódź biuro", "426781234"},
    {5, "Pogotowie", "999"},
    {6, "Straż pożarna", "998"},
    {7, "Zofia Lis", "612223344"},
    {10, "Serwis", "801100200"},
    {11, "Ścibor Żak", "691234567"},
};

const char kContacts[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Maria Zielińska\r\nTEL;TYPE=CELL:+48 600 700 800\r\n"
    "TEL;TYPE=HOME:(22) 555-12-34\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Piotr Wójcik\r\nTEL;TYPE=CELL:+48 512 345 678\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Hotel Zakopane\r\nTEL:+48 18 201 23 45 wew. 12\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Krzysztof Brzęczyszczykiewicz\r\nTEL;TYPE=WORK:+49 30 "
    "1234567\r\nEND:VCARD\r\n";

// USB adapters and a built-in port, as a machine might list them.
class ShownPorts : public device::PortList {
public:
    std::vector<device::ListedPort> Find() override {
        return {{"/dev/ttyUSB0", "FT232R USB UART (FTDI)",
                 "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", true},
                {"/dev/ttyUSB1", "USB-SERIAL CH340", "", true},
                {"/dev/ttyS0", "", "", false}};
    }
};

// The open dialog reads the contacts file, the save dialog writes the PDF.
class AnsweringFileDialogs : public app::FileDialogs {
public:
    QString open;
    QString save;
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return open; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return save;
    }
    bool PrintWithPreview(QWidget*, const std::function<void(QPrinter&)>&) override {
        return false;
    }
};

void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Camera {
public:
    Camera(bool check, QString folder) : m_check(check), m_folder(std::move(folder)) {}

    // The screen's part that the windows cover, frames included.
    void Shoot(const char* name, const std::vector<QWidget*>& windows) {
        ++m_shots;
        std::printf("%s\n", name);
        std::fflush(stdout);
        if (m_check) {
            return;
        }
        // The window manager frames a new window a moment after it is shown,
        // later still on a busy machine: wait for the frames (a menu has
        // none), then for the frames to be drawn.
        for (int waited = 0; waited < kFrameTimeoutMs; waited += 50) {
            bool framed = true;
            for (QWidget* window : windows) {
                framed = framed && (qobject_cast<QMenu*>(window) != nullptr ||
                                    window->frameGeometry() != window->geometry());
            }
            if (framed) {
                break;
            }
            Pause(50);
        }
        Pause(kSettleMs);
        QRect area;
        for (QWidget* window : windows) {
            area |= window->frameGeometry();
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        area &= screen->geometry();
        const QPixmap picture =
            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString file = QDir(m_folder).filePath(QString::fromUtf8(name) + ".png");
        if (!picture.save(file, "PNG")) {
            throw std::runtime_error("cannot write " + file.toStdString());
        }
    }
    int Shots() const { return m_shots; }

private:
    bool m_check;
    QString m_folder;
    int m_shots = 0;
};

// Waits for a modal window that `wanted` takes, closing the boxes it does
// not take on the way, and hands it to `act`; fails after the timeout.
void WhenModal(const char* state, const std::function<bool(QWidget*)>& wanted,
               const std::function<void(QWidget*)>& act) {
    auto* poll = new QTimer;
    auto started = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=] {
        *started += 50;
        if (*started > kStateTimeoutMs) {
            std::fprintf(stderr, "manual_screenshots: state %s not reached\n", state);
            std::exit(1);
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        Pause(kSettleMs);
        if (wanted(modal)) {
            act(modal);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            std::fprintf(stderr, "manual_screenshots: %s: box passed by: %s\n", state,
                         qPrintable(box->text()));
            box->accept();
            WhenModal(state, wanted, act);
        }
    });
    poll->start(50);
}

// Closes the next message box, which says what was done.
void CloseTheNextBox(const char* state) {
    WhenModal(
        state, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
        [](QWidget* box) { qobject_cast<QMessageBox*>(box)->accept(); });
}

bool IsBoxSaying(QWidget* widget, const char* text) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    return box != nullptr && box->text().contains(QString::fromUtf8(text));
}

// The entries as the menu shows them, without their letters' marks, and
// those of its submenus after their own.
void PrintEntries(const QMenu* menu) {
    for (const QAction* entry : menu->actions()) {
        if (entry->isSeparator()) {
            continue;
        }
        QString text = entry->text();
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        std::printf("%s\n", text.toUtf8().constData());
        if (entry->menu() != nullptr) {
            PrintEntries(entry->menu());
        }
    }
}

void Require(bool reached, const char* state) {
    if (!reached) {
        std::fprintf(stderr, "manual_screenshots: state %s not reached\n", state);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool listMenu = argc == 3 && std::string(argv[1]) == "--menu";
    const bool check = listMenu || (argc == 3 && std::string(argv[1]) == "--check");
    if (!check && argc != 3) {
        std::fprintf(stderr,
                     "usage: manual_screenshots <work folder> <picture folder>\n"
                     "       manual_screenshots --check <work folder>\n"
                     "       manual_screenshots --menu <work folder>\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(check ? argv[2] : argv[1]);
    const QString pictures = check ? QString() : QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(work + "/devices/no-processes");
    if (!QDir::setCurrent(work)) {
        std::fprintf(stderr, "manual_screenshots: no folder %s\n", qPrintable(work));
        return 2;
    }
    QFile::remove(work + "/dane.dat");
    QDir(work + "/kopie").removeRecursively();

    app::ProgramApplication application(argc, argv);
    // Qt's own texts in Polish, as the program has them.
    app::InstallQtTranslations(application);
    application.setStyle(new app::HintStyle);
    app::QtMessageBoxes boxes(app::ApplicationTitle("programator"));
    application.SetMessageBoxes(&boxes);
    const std::string devices = (work + "/devices").toStdString();
    device::TermiosSerialLayer serial(device::WriteTimeoutMs, devices, devices + "/no-processes");
    app::TForm1 form(boxes, serial, devices);
    boxes.SetWindow(&form);
    ShownPorts ports;
    form.SetPortList(ports);
    AnsweringFileDialogs dialogs;
    dialogs.open = work + "/kontakty.vcf";
    dialogs.save = work + "/lista.pdf";
    {
        QFile contacts(dialogs.open);
        contacts.open(QIODevice::WriteOnly);
        contacts.write(kContacts);
    }
    QFile::remove(dialogs.save);
    form.Dialogs().SetFileDialogs(dialogs);
    form.DataFileCopies().SetCopiesRoot((work + "/kopie").toStdString());
    if (listMenu) {
        PrintEntries(form.Actions().Menu());
        return 0;
    }
    Camera camera(check, pictures);
    int reached = 0;

    QTimer::singleShot(0, [&] {
        // The first start: "File not found." over the empty table.
        WhenModal(
            "okno-start", [](QWidget* w) { return IsBoxSaying(w, "File not found."); },
            [&](QWidget* box) {
                camera.Shoot("okno-start", {&form, box});
                qobject_cast<QMessageBox*>(box)->accept();
                ++reached;
            });
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
    });
    QTimer::singleShot(0, [&] {
        while (reached < 1) {
            Pause(50);
        }
        Pause(kSettleMs);
        for (const Slot& slot : kSlots) {
            form.Table().SetSlotDescription(slot.position,
                                            phonebook::windows1250::FromUtf8(slot.description));
            form.Table().SetSlotNumber(slot.position, slot.number);
            form.Table().MarkSlotChanged(slot.position);
        }
        form.Edit1->setText(QStringLiteral("12"));
        form.Edit2->setText(QStringLiteral("Wojciech Mróz"));
        form.Edit3->setText(QStringLiteral("733456789"));
        form.Edit2->setFocus();
        Pause(kSettleMs);
        camera.Shoot("okno-tabela", {&form});

        // The menu of further actions, opened over the grid.
        app::TStringGrid* grid = form.StringGrid1;
        form.Actions().Popup(grid->mapToGlobal(QPoint(grid->width() / 3, 20)));
        Pause(kSettleMs);
        QMenu* menu = form.Actions().Menu();
        Require(menu->isVisible(), "menu");
        camera.Shoot("menu", {&form, menu});
        menu->close();
        Pause(200);

        // The port chooser.
        WhenModal(
            "wybor-portu",
            [](QWidget* w) { return qobject_cast<QDialog*>(w) && !qobject_cast<QMessageBox*>(w); },
            [&](QWidget* chooser) {
                camera.Shoot("wybor-portu", {chooser});
                qobject_cast<QDialog*>(chooser)->reject();
                ++reached;
            });
        form.ChooseOtherPort();
        Require(reached == 2, "wybor-portu");

        // A run on COM1, which leads to nothing in the folder: the port box,
        // its details shown.
        form.RadioButton1->setChecked(true);
        WhenModal(
            "port-szczegoly",
            [](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                return box != nullptr && !box->detailedText().isEmpty();
            },
            [&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                for (QAbstractButton* button : box->buttons()) {
                    if (box->buttonRole(button) == QMessageBox::ActionRole) {
                        button->click();
                    }
                }
                Pause(kSettleMs);
                camera.Shoot("port-szczegoly", {box});
                box->accept();
                ++reached;
                CloseTheNextBox("port-szczegoly");
            });
        form.Button1->click();
        Require(reached == 3, "port-szczegoly");

        // The import's preview.
        form.Dialogs().SetDialogRunner([&](QDialog& dialog) {
            dialog.show();
            Pause(kSettleMs);
            camera.Shoot("podglad-importu", {&dialog});
            ++reached;
            return static_cast<int>(QDialog::Rejected);
        });
        form.Imports().ImportContacts();
        Require(reached == 4, "podglad-importu");

        // Copies to restore from: the saved table, and two kept on demand.
        CloseTheNextBox("kopie");
        form.DataFileCopies().KeepCopyNow();
        form.Table().SetSlotDescription(20, "Apteka");
        form.Table().SetSlotNumber(20, "224445566");
        CloseTheNextBox("kopie");
        form.DataFileCopies().KeepCopyNow();
        form.Dialogs().SetDialogRunner([&](QDialog& dialog) {
            dialog.show();
            Pause(kSettleMs);
            camera.Shoot("przywracanie-kopii", {&dialog});
            ++reached;
            return static_cast<int>(QDialog::Rejected);
        });
        form.DataFileCopies().RestoreFromCopy();
        Require(reached == 5, "przywracanie-kopii");

        // The list as a PDF, for the script to turn into a picture.
        form.Printing().SaveTableAsPdf();
        Require(QFile::exists(dialogs.save), "lista.pdf");
        std::printf("lista.pdf\n");
        application.exit(0);
    });
    return application.exec();
}
