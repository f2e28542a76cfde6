// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ports/port_chooser.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "device/port_paths.h"

namespace app {

namespace {

#ifdef _WIN32
// Lets the user pick a serial port from a list or type its name, and closes with OK once the name
// is not refused. The name field holds the choice: picking a row copies that row's name into it,
// and accept() reads it back. Refresh fills m_listed and the list widget together, and UpdateNote
// and accept() look a name up in m_listed first and ask device::CheckPortName about the rest. The
// note under the field leaves OK free to close the dialog, while a refusal keeps it open.
constexpr char kNameExample[] = "Na przykład COM12";
#else
constexpr char kNameExample[] = "Na przykład /dev/ttyUSB0";
#endif

}  // namespace

// The port list is kept by reference, so it has to outlive the dialog.
PortChooser::PortChooser(device::PortList& ports, std::string deviceFolder,
                         const std::string& current, QWidget* parent)
    : QDialog(parent),
      m_ports(ports),
      m_deviceFolder(std::move(deviceFolder)),
      m_list(new QListWidget(this)),
      m_name(new QLineEdit(this)),
      m_refresh(new QPushButton(QString::fromUtf8(RefreshText), this)),
      m_problem(new QLabel(this)),
      m_note(new QLabel(this)) {
    setObjectName(QStringLiteral("PortChooser"));
    // In the window's font, which Qt does not hand on to a window of its own.
    if (parent != nullptr) {
        setFont(parent->font());
    }
    setWindowTitle(QString::fromUtf8(PortChooserTitle));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* listLabel = new QLabel(QString::fromUtf8(PortListLabel), this);
    listLabel->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("PortList"));
    // Measured in the dialog's font, so setFont has to come first: about 60 average characters
    // wide and 8 lines high.
    m_list->setMinimumSize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 8);
    m_refresh->setObjectName(QStringLiteral("Refresh"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would refresh the
    // list instead of pressing OK.
    m_refresh->setAutoDefault(false);

    auto* nameLabel = new QLabel(QString::fromUtf8(PortNameLabel), this);
    nameLabel->setBuddy(m_name);
    m_name->setObjectName(QStringLiteral("PortName"));
    m_name->setText(QString::fromStdString(current));
    m_name->setPlaceholderText(QString::fromUtf8(kNameExample));
    m_name->setAccessibleDescription(QString::fromUtf8(kNameExample));
    m_problem->setObjectName(QStringLiteral("PortProblem"));
    m_problem->setWordWrap(true);
    // The name typed in is shown as it was typed.
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->hide();
    m_note->setObjectName(QStringLiteral("PortNote"));
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->hide();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_refresh);
    side->addStretch(1);
    listRow->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addLayout(listRow);
    layout->addWidget(nameLabel);
    layout->addWidget(m_name);
    layout->addWidget(m_note);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &PortChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PortChooser::reject);
    connect(m_refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Keeps out row -1, sent when no row is current, and row 0 of the "no ports" line, which
        // has no entry in m_listed.
        if (row >= 0 && static_cast<std::size_t>(row) < m_listed.size()) {
            m_name->setText(QString::fromStdString(m_listed[static_cast<std::size_t>(row)].name));
            m_problem->hide();
            // setText has already run UpdateNote through textChanged, but with a refusal still
            // showing that call leaves the accessible description alone. Now that the refusal is
            // hidden, this one brings the description up to date.
            UpdateNote();
        }
    });
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_problem->hide();
        UpdateNote();
    });
    connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateNote(); });

    // Comes after the field is filled and the signals are connected, so that the row of the
    // current port is chosen at once.
    Refresh();
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void PortChooser::Refresh() {
    const std::string typed = m_name->text().toStdString();
    // Row r of the widget stands for m_listed[r], which the row handler relies on, so both are
    // refilled here in the same order.
    m_listed = m_ports.Ports();
    m_list->clear();
    for (const device::ListedPort& port : m_listed) {
        auto* item = new QListWidgetItem(QString::fromStdString(device::PortRowText(port)));
        item->setToolTip(QString::fromStdString(port.name));
        m_list->addItem(item);
    }
    if (m_listed.empty()) {
        auto* none = new QListWidgetItem(QString::fromUtf8(NoPortsText));
        // Without flags the line is disabled and can't be selected, so it doesn't pass for a port.
        none->setFlags(Qt::NoItemFlags);
        m_list->addItem(none);
    }
    // The port named in the field stays the chosen row.
    for (std::size_t row = 0; row < m_listed.size(); ++row) {
        if (m_listed[row].name == typed) {
            // When this changes the current row, the row handler runs: it writes the same name
            // back and hides a refusal left from before.
            m_list->setCurrentRow(static_cast<int>(row));
        }
    }
    // An adapter plugged in meanwhile is connected now.
    UpdateNote();
}

// Compares the name exactly, upper and lower case included, with the ports read at the last
// Refresh, not with those the system has at this moment.
bool PortChooser::Listed(const std::string& name) const {
    for (const device::ListedPort& port : m_listed) {
        if (port.name == name) {
            return true;
        }
    }
    return false;
}

// Runs at each change of the text. A listed name counts as connected without a further check, and
// a name that accept() would refuse gets no note here, so no refusal appears while the name is
// still being typed.
void PortChooser::UpdateNote() {
    const std::string name = m_name->text().trimmed().toStdString();
    const bool notConnected =
        !name.empty() && !Listed(name) &&
        device::CheckPortName(m_deviceFolder, name) == device::PortNameState::NotConnected;
    m_note->setText(notConnected
                        ? QString::fromUtf8(NotConnectedText).arg(QString::fromStdString(name))
                        : QString());
    m_note->setVisible(notConnected);
    // Screen readers read it with the field.
    if (m_problem->isHidden()) {
        // With a refusal on show the description is left as ShowProblem set it.
        m_name->setAccessibleDescription(notConnected ? m_note->text()
                                                      : QString::fromUtf8(kNameExample));
    }
}

void PortChooser::ShowProblem(const QString& text) {
    m_problem->setText(text);
    m_problem->show();
    // Screen readers read it with the field, where the focus goes back.
    m_name->setAccessibleDescription(text);
    m_name->setFocus(Qt::OtherFocusReason);
    // With the whole name selected, typing replaces the refused one.
    m_name->selectAll();
}

// Reached from OK and from activating a row. Each early return skips QDialog::accept, which leaves
// the dialog open with m_chosen unchanged.
void PortChooser::accept() {
    const std::string name = m_name->text().trimmed().toStdString();
    if (name.empty()) {
        ShowProblem(QString::fromUtf8(NoPortNameText));
        return;
    }
    // A name the system itself listed is taken without asking CheckPortName.
    if (!Listed(name)) {
        // Stays null for the two states that can be chosen, a port that is there and one not
        // connected yet.
        const char* refusal = nullptr;
        switch (device::CheckPortName(m_deviceFolder, name)) {
            case device::PortNameState::Present:
            case device::PortNameState::NotConnected:
                break;
            case device::PortNameState::PlainFile:
                refusal = PlainFileText;
                break;
            case device::PortNameState::Folder:
                refusal = FolderText;
                break;
            case device::PortNameState::NotADevice:
                refusal = NotADeviceText;
                break;
            case device::PortNameState::NotAPortName:
                refusal = NotAPortText;
                break;
        }
        if (refusal != nullptr) {
            ShowProblem(QString::fromUtf8(refusal).arg(QString::fromStdString(name)));
            return;
        }
    }
    // Set before the dialog closes, so that Chosen() is ready for whoever is told of the
    // acceptance. Spaces around the name are already trimmed off.
    m_chosen = name;
    QDialog::accept();
}

}  // namespace app
