// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/platform/taskbar_progress.h"

namespace app {

namespace {

// The launcher entry's signal, which KDE Plasma's task manager, docks and
// other shells read: the program's desktop file and what its entry shows.
constexpr char kPath[] = "/com/canonical/unity/launcherentry/programator";
constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char kApplication[] = "application://programator.desktop";

class LauncherEntryProgress : public TaskbarProgress {
public:
    void Start() override {
        Update({{QStringLiteral("progress"), 0.0}, {QStringLiteral("progress-visible"), true}});
    }
    void SetValue(int done, int total) override {
        Update({{QStringLiteral("progress"), static_cast<double>(done) / total},
                {QStringLiteral("progress-visible"), true}});
    }
    // The entry asks for the user's attention, as the error bar does on
    // Windows.
    void ShowError() override {
        m_urgent = true;
        Update({{QStringLiteral("urgent"), true}});
    }
    void End() override {
        QVariantMap properties{{QStringLiteral("progress-visible"), false}};
        if (m_urgent) {
            m_urgent = false;
            properties.insert(QStringLiteral("urgent"), false);
        }
        Update(properties);
    }

private:
    // Without a session bus there is no one to tell.
    static void Update(const QVariantMap& properties) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return;
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(kPath), QString::fromLatin1(kInterface), QStringLiteral("Update"));
        signal << QString::fromLatin1(kApplication) << properties;
        bus.send(signal);
    }

    bool m_urgent = false;
};

}  // namespace

std::unique_ptr<TaskbarProgress> SystemTaskbarProgress(WId) {
    return std::make_unique<LauncherEntryProgress>();
}

}  // namespace app
