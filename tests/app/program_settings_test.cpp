// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: only a plain file of its own, or none yet, is read and
// written; a pipe in its place never holds the start up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/common/program_application.h"
#include "app/window/form1.h"
#include "support/temporary_directory.h"

namespace {

// What `open` gave: nullopt where it waited more than a few seconds, which
// it stops doing once a pipe named `fifo` is given a writer that goes at once.
template <typename Open>
std::optional<std::unique_ptr<QSettings>> WithoutWaiting(Open open, const std::string& fifo) {
    // Opening a pipe for reading waits until there is a writer, so the call gets a thread of its
    // own. The explicit async policy matters: a deferred call would never become ready in
    // wait_for.
    std::future<std::unique_ptr<QSettings>> settings = std::async(std::launch::async, open);
    if (settings.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        return settings.get();
    }
    // With O_NONBLOCK this open fails at once if nobody is reading, instead of waiting in turn. If
    // it succeeds, the waiting reader is let go, and the close then gives it the end of the file.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
        ::close(writer);
    }
    // The call has to end before returning, because it may use objects that belong to the caller.
    settings.wait();
    return std::nullopt;
}

TEST(ProgramSettingsTest, APipeInTheSettingsPlaceDoesNotHoldTheStartUp) {
    TemporaryDirectory folder;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Points the settings folder at the temporary one, so the user's own settings are not touched.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.path()));
    std::filesystem::create_directory("programator");
    const std::string fifo = folder.File("programator/programator.conf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const auto settings = WithoutWaiting([] { return app::TForm1::ProgramSettings(); }, fifo);

    ASSERT_TRUE(settings.has_value()) << "the start waited for a writer into the pipe";
    // Two results are told apart: nullopt means that the call waited, while a null pointer means
    // that it returned in time and refused the pipe.
    EXPECT_EQ(*settings, nullptr);
    qputenv("XDG_CONFIG_HOME", previous);
}

TEST(ProgramSettingsTest, OnlyAPlainFileOrNothingYetIsReadAndWritten) {
    TemporaryDirectory folder;
    // The target of the symbolic link. Its content is compared at the end, to show that nothing
    // was written through the link.
    WriteFileBytes("inny.txt", "cudzy\n");
    std::filesystem::create_symlink("inny.txt", "dowiazanie.conf");
    WriteFileBytes("zwykly.conf", "[ports]\nother=/dev/ttyUSB0\n");
    std::filesystem::create_directory("folder.conf");
    ASSERT_EQ(::mkfifo("potok.conf", 0600), 0);
    const struct {
        std::string name;
        bool used;
        const char* otherPort;
    } cases[] = {
        {folder.File("zwykly.conf"), true, "/dev/ttyUSB0"},
        {folder.File("nowy/programator.conf"), true, ""},
        {folder.File("dowiazanie.conf"), false, ""},
        {folder.File("potok.conf"), false, ""},
        {folder.File("folder.conf"), false, ""},
        {"/dev/null", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromStdString(c.name);
        // The case's own name is passed as the pipe to release, which matters only for a case that
        // waits.
        auto settings = WithoutWaiting([&name] { return app::SettingsFile(name); }, c.name);
        ASSERT_TRUE(settings.has_value()) << "waited for a writer";
        // Has to stop the test on a mismatch, since the pointer is dereferenced below.
        ASSERT_EQ(*settings != nullptr, c.used);
        if (!c.used) {
            continue;
        }
        QSettings& used = **settings;
        EXPECT_EQ(used.value(QStringLiteral("ports/other")).toString().toStdString(), c.otherPort);
        used.setValue(QStringLiteral("ports/other"), QStringLiteral("COM7"));
        // Writes the change to disk now, so that the file can be read back while the QSettings
        // object still exists. For "nowy/programator.conf" this also needs the missing folder to
        // be created.
        used.sync();
        EXPECT_EQ(used.status(), QSettings::NoError);
        EXPECT_NE(ReadFileBytes(c.name).find("other=COM7"), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes("inny.txt"), "cudzy\n");
    EXPECT_TRUE(std::filesystem::is_symlink("dowiazanie.conf"));
}

}  // namespace
