// SPDX-License-Identifier: GPL-3.0-or-later
// The run's progress on Linux: the launcher entry's Update signals, as a
// listener on a session bus of the test's own receives them.
#include <signal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QVariantMap>
#include <cstdio>
#include <string>
#include <vector>

#include "app/platform/taskbar_progress.h"

namespace {

// A dbus-daemon of the test's own, ended with the object.
class SessionBus {
public:
    SessionBus() {
        FILE* out = ::popen(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (out == nullptr) {
            return;
        }
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr) {
            m_address = std::string(line);
            while (!m_address.empty() && m_address.back() == '\n') {
                m_address.pop_back();
            }
        }
        if (std::fgets(line, sizeof line, out) != nullptr) {
            m_pid = std::atoi(line);
        }
        ::pclose(out);
    }
    ~SessionBus() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
        }
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Up() const { return !m_address.empty() && m_pid > 0; }
    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
    int m_pid = 0;
};

}  // namespace

// What a dock hears: the desktop file and the properties of each update.
class LauncherEntryListener : public QObject {
    Q_OBJECT

public:
    std::vector<QString> applications;
    std::vector<QVariantMap> updates;

public slots:
    void Update(const QString& application, const QVariantMap& properties) {
        applications.push_back(application);
        updates.push_back(properties);
    }
};

namespace {

TEST(LauncherEntryProgressTest, AWholeRunAndAFailedOneAsTheLauncherEntryHearsThem) {
    SessionBus bus;
    if (!bus.Up()) {
        GTEST_SKIP() << "no dbus-daemon to make a session bus of the test's own";
    }
    // Before the program's side first asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus.Address()));
    QDBusConnection listening =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "listener");
    ASSERT_TRUE(listening.isConnected());
    LauncherEntryListener listener;
    ASSERT_TRUE(listening.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry",
                                  "Update", &listener, SLOT(Update(QString, QVariantMap))));

    const std::unique_ptr<app::TaskbarProgress> progress = app::SystemTaskbarProgress(0);
    progress->Start();
    progress->SetValue(1, 128);
    progress->SetValue(128, 128);
    progress->End();
    progress->Start();
    progress->SetValue(10, 128);
    progress->ShowError();
    progress->End();

    const QString progressKey = QStringLiteral("progress");
    const QString visible = QStringLiteral("progress-visible");
    const QString urgent = QStringLiteral("urgent");
    const std::vector<QVariantMap> expected = {
        {{progressKey, 0.0}, {visible, true}},
        {{progressKey, 1.0 / 128}, {visible, true}},
        {{progressKey, 1.0}, {visible, true}},
        {{visible, false}},
        {{progressKey, 0.0}, {visible, true}},
        {{progressKey, 10.0 / 128}, {visible, true}},
        // A failed run asks for the user's attention until its end.
        {{urgent, true}},
        {{visible, false}, {urgent, false}},
    };
    QElapsedTimer waited;
    waited.start();
    while (listener.updates.size() < expected.size() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(listener.updates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listener.applications[i], QStringLiteral("application://programator.desktop"));
        EXPECT_EQ(listener.updates[i], expected[i]);
    }
    QDBusConnection::disconnectFromBus("listener");
}

}  // namespace

#include "taskbar_progress_dbus_test.moc"
