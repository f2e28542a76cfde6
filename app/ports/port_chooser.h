// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "device/port_list.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace app {

inline constexpr char PortChooserTitle[] = "Wybór portu";
inline constexpr char PortListLabel[] = "Porty &szeregowe tego komputera:";
inline constexpr char NoPortsText[] = "Nie znaleziono żadnego portu szeregowego.";
inline constexpr char RefreshText[] = "&Odśwież";
inline constexpr char PortNameLabel[] = "&Nazwa portu:";
inline constexpr char NoPortNameText[] = "Wybierz port z listy albo wpisz jego nazwę.";
// "%1": the name typed.
inline constexpr char NotAPortText[] = "„%1” nie jest nazwą portu szeregowego.";
inline constexpr char PlainFileText[] = "„%1” to zwykły plik, a nie port szeregowy.";
inline constexpr char FolderText[] = "„%1” to folder, a nie port szeregowy.";
inline constexpr char NotADeviceText[] = "„%1” nie jest portem szeregowym.";
inline constexpr char NotConnectedText[] =
    "Port „%1” nie jest teraz podłączony. Można go wybrać; podłącz go przed programowaniem.";

// The port chooser: the ports the system has now, one per row with what it
// is, read when the dialog opens and again with "Odśwież", and a field for a
// name that is not listed. OK takes the chosen row's name or the name typed,
// once it names a serial port, there now or not connected yet (an adapter
// still to be plugged in, which the dialog says under the field); a name
// that can never be a port the dialog refuses, saying why, and stays open.
// Modal to the window it belongs to.
class PortChooser : public QDialog {
public:
    // `current`: the name shown at the start (the port chosen before), or
    // empty. `deviceFolder`: where names that are no paths lead (/dev).
    PortChooser(device::PortList& ports, std::string deviceFolder, const std::string& current,
                QWidget* parent);

    // The port chosen, once the dialog was accepted.
    const std::string& Chosen() const { return m_chosen; }

    void accept() override;

    QListWidget* List() const { return m_list; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* RefreshButton() const { return m_refresh; }
    QLabel* Problem() const { return m_problem; }
    // The line that says that the port named is not connected now.
    QLabel* Note() const { return m_note; }

private:
    void Refresh();
    void ShowProblem(const QString& text);
    // The note under the field, for the name in it now.
    void UpdateNote();
    bool Listed(const std::string& name) const;

    device::PortList& m_ports;
    std::string m_deviceFolder;
    std::vector<device::ListedPort> m_listed;
    std::string m_chosen;
    QListWidget* m_list;
    QLineEdit* m_name;
    QPushButton* m_refresh;
    QLabel* m_problem;
    QLabel* m_note;
};

}  // namespace app
