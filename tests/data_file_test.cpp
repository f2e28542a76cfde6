/*
 * Checks how a phone book table travels between memory and dane.dat, and what is left behind when
 * that fails. Loading is driven by one list of byte sequences with the cells they must give, which
 * is used both for LoadTable and for the line reader with tiny buffers. The saving tests provoke
 * errors with directories, permissions, small mounts and replaced system calls, then check three
 * things: the error text, the old file and the absence of extra files. The tests name dane.dat by
 * a relative path and the same folder through m_directory, so the working directory has to be the
 * temporary one while a test runs.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/table_file_reader.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"

namespace {

// Two lines for each slot, description and number: 128 slots make 256 lines.
constexpr int kLineCount = 2 * PhoneBookTable::SlotCount;

// The 256 cells in file order: description of slot 0, its number, ...
std::vector<std::string> CellsInFileOrder(const PhoneBookTable& table) {
    std::vector<std::string> cells;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        cells.push_back(table.GetSlotDescription(p));
        cells.push_back(table.GetSlotNumber(p));
    }
    return cells;
}

// Lets a case list just its first cells, since lines that the file lacks must load as empty text.
// A longer list would be cut to 256.
std::vector<std::string> Padded(std::vector<std::string> lines) {
    lines.resize(kLineCount);
    return lines;
}

// Builds the expected file without the code under test. The last cell gets its CR LF too, so a
// file never ends in the middle of a line.
std::string FileOf(const std::vector<std::string>& cells) {
    std::string bytes;
    for (const auto& cell : cells) {
        bytes += cell + "\r\n";
    }
    return bytes;
}

// Gives the cells of different slots different texts, so that a shifted or swapped cell shows up:
// with prefix "old", slot 3 holds "oldopis3" and "1003". The prefix goes into the descriptions
// alone; the numbers are the same after each fill.
void FillTable(PhoneBookTable& table, const std::string& prefix) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        table.SetSlotDescription(p, prefix + "opis" + std::to_string(p));
        table.SetSlotNumber(p, std::to_string(1000 + p));
    }
}

// Finds what a save may have left beside the data file, such as a half-written temporary file. The
// name dane.dat is skipped whether it is a file, a link or a directory. Subfolders are listed but
// not entered, and the order is that of the file system.
std::vector<std::string> LeftoverFiles(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name != "dane.dat") {
            names.push_back(name);
        }
    }
    return names;
}

// A result of 0 means that no InOutError came. Other exceptions are not caught and fail the test
// by themselves.
int ErrorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const InOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

// An empty text means that the action raised no InOutError, so a save that wrongly succeeds
// differs from each message expected here.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const InOutError& error) {
        return error.what();
    }
    return "";
}

struct ReadingCase {
    const char* name;
    // A std::string and not a char pointer, because the case with nearly all byte values contains
    // a zero byte.
    std::string bytes;
    std::vector<std::string> cells;  // first cells in file order; the rest are empty
};

// Gives 254 bytes, with the zero byte and LF among them. LF may be part of the text because it
// counts as a line end only right after a CR, and there is none here.
std::string AllBytesButLineEnds() {
    std::string bytes;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != 0x1A) {
            bytes.push_back(static_cast<char>(value));
        }
    }
    return bytes;
}

// Counts from 1, so the last line that fits the table is "line256". Of the 300 lines in the last
// reading case, "line257" and later ones must be ignored.
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back("line" + std::to_string(i));
    }
    return lines;
}

// Shared by the load test and the tiny buffer test, and built once. Two cases depend on exact
// lengths: 65535 letters and a CR make 65536 bytes, so the byte after the CR is the first one past
// 64 KiB. In "a\r\x1A\nb" the CR ends "a" and the next byte ends the data, so neither the LF nor
// "b" is seen.
const std::vector<ReadingCase>& ReadingCases() {
    static const std::vector<ReadingCase> cases = {
        {"empty file", "", {}},
        {"CR LF lines", "Dom\r\n0123\r\nPraca\r\n", {"Dom", "0123", "Praca"}},
        {"last line without line end", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"CR alone ends a line", "a\rb\rc\r", {"a", "b", "c"}},
        {"CR CR LF is a line and an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"LF alone stays in the text", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"LF before CR stays in the text", "a\nb\r\nc", {"a\nb", "c"}},
        {"LF LF after CR: only the first belongs to the line end", "a\r\n\nb", {"a", "\nb"}},
        {"0x1A ends the data",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"0x1A at the start of a line",
         "a\r\n\x1A"
         "b\r\n",
         {"a"}},
        {"0x1A right after CR", "a\r\x1A\nb", {"a"}},
        {"blanks are kept", "  a  \r\n\t1 \r\n", {"  a  ", "\t1 "}},
        {"Windows-1250 letters", "\xB3\xB9\xF3\xA3\r\n48\r\n", {"\xB3\xB9\xF3\xA3", "48"}},
        {"every byte but CR and 0x1A", AllBytesButLineEnds() + "\r\n", {AllBytesButLineEnds()}},
        {"a line longer than the read buffer",
         std::string(200000, 'x') + "\r\n5",
         {std::string(200000, 'x'), "5"}},
        {"CR LF split across the read buffer",
         std::string(65535, 'y') + "\r\nz",
         {std::string(65535, 'y'), "z"}},
        {"CR at the end of the read buffer, no LF",
         std::string(65535, 'y') + "\rz",
         {std::string(65535, 'y'), "z"}},
        {"lines after the 256th are not read", FileOf(NumberedLines(300)), NumberedLines(256)},
    };
    return cases;
}

class DataFileTest : public ::testing::Test {
protected:
    // Declared first, so it is created before the other members and destroyed after them.
    TemporaryDirectory m_directory;
    PhoneBookTable m_table;
    RecordingMessageBoxes m_boxes;
};

// Saving does not give back the bytes that were read but the normal form of the same cells. The
// file "a\rb\rc\r" comes back as three lines with CR LF, followed by 253 empty ones.
TEST_F(DataFileTest, LoadFollowsTheReadingRulesAndSaveWritesWhatWasRead) {
    for (const ReadingCase& c : ReadingCases()) {
        SCOPED_TRACE(c.name);
        FillTable(m_table, "old");  // every cell is written, whatever it held
        WriteFileBytes("dane.dat", c.bytes);

        LoadTable(m_table);

        const std::vector<std::string> expected = Padded(c.cells);
        EXPECT_EQ(CellsInFileOrder(m_table), expected);

        // The recorder collects over all cases, while the check below expects exactly one message
        // from this save.
        m_boxes.shown.clear();
        SaveTable(m_table, m_boxes);
        EXPECT_EQ(ReadFileBytes("dane.dat"), FileOf(expected));
        EXPECT_EQ(m_boxes.shown, (std::vector<RecordingMessageBoxes::Shown>{
                                     {RecordingMessageBoxes::Kind::Information,
                                      "Dane zostały zapamiętane w pliku dane.dat"}}));
    }
}

TEST_F(DataFileTest, TinyReadBuffersGiveTheSameLines) {
    // Every line end and 0x1A falls at every place of a read.
    for (const ReadingCase& c : ReadingCases()) {
        // Leaves out the three cases with more than 65000 bytes, which a buffer of one byte would
        // read with a call for each byte. The file of 300 lines has 2592 bytes and stays in.
        if (c.bytes.size() > 5000) {
            continue;
        }
        for (size_t bufferSize : {1, 2, 3, 7}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(bufferSize));
            WriteFileBytes("dane.dat", c.bytes);
            const int fd = ::open("dane.dat", O_RDONLY);
            ASSERT_GE(fd, 0);
            TableFileReader reader(fd, bufferSize);
            std::vector<std::string> lines;
            // Asks for 256 lines whatever the file holds, so ReadLine must go on returning empty
            // text after the end of the data or after 0x1A.
            for (int i = 0; i < kLineCount; ++i) {
                lines.push_back(reader.ReadLine());
            }
            ::close(fd);
            EXPECT_EQ(lines, Padded(c.cells));
        }
    }
}

// An empty table is not an empty file: each of the 256 cells still gets its two bytes of line end,
// which makes 512.
TEST_F(DataFileTest, EmptyTableIsSavedAs256EmptyLines) {
    SaveTable(m_table, m_boxes);
    std::string expected;
    for (int i = 0; i < kLineCount; ++i) {
        expected += "\r\n";
    }
    EXPECT_EQ(ReadFileBytes("dane.dat"), expected);
    EXPECT_EQ(expected.size(), 512u);
}

TEST_F(DataFileTest, SaveAndLoadGiveBackEveryCellAndSavingTwiceIsByteIdentical) {
    // Blanks at both ends and bytes above 0x7F must survive, so the text may be neither trimmed
    // nor converted.
    FillTable(m_table, " \xB3\x81\x98 ");
    // Longer than the 16 digits a device record can hold; the file must keep it uncut.
    m_table.SetSlotNumber(7, std::string(300, '9'));
    // The mark must not reach the file. The size check below leaves room for the cell texts and
    // their line ends alone.
    m_table.MarkSlotChanged(3);
    SaveTable(m_table, m_boxes);
    const std::string first = ReadFileBytes("dane.dat");
    SaveTable(m_table, m_boxes);
    EXPECT_EQ(ReadFileBytes("dane.dat"), first);
    size_t textLength = 0;
    for (const std::string& cell : CellsInFileOrder(m_table)) {
        textLength += cell.size();
    }
    EXPECT_EQ(first.size(), 512u + textLength);

    // A second table, so the comparison cannot pass on values that were still in m_table.
    PhoneBookTable loaded;
    LoadTable(loaded);
    EXPECT_EQ(CellsInFileOrder(loaded), CellsInFileOrder(m_table));
    // The labels are not part of the file.
    EXPECT_EQ(loaded.Cell(4, 0), "");
}

// The first and the last slot are checked after the failure, because a load that clears or fills
// the table before it opens the file would lose what the user had typed.
TEST_F(DataFileTest, MissingFileRaisesFileNotFoundAndChangesNothing) {
    FillTable(m_table, "keep");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table); }), "File not found");
    EXPECT_EQ(ErrorCodeOf([&] { LoadTable(m_table); }), ENOENT);
    EXPECT_EQ(m_table.GetSlotDescription(0), "keepopis0");
    EXPECT_EQ(m_table.GetSlotNumber(127), "1127");
    // The first save creates the file.
    SaveTable(m_table, m_boxes);
    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
}

// Several codes share one text, and codes without a text of their own are reported by number. The
// numbers are those of Linux: 28 for ENOSPC, 5 for EIO, 21 for EISDIR.
TEST(InOutErrorTest, MessagesFollowTheErrorCode) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {ENOSPC, "I/O error 28"},
        {EIO, "I/O error 5"},
        {EISDIR, "I/O error 21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The expected text is made a std::string so that the characters are compared and not two
        // pointers.
        EXPECT_EQ(InOutError(c.code).what(), std::string(c.message));
        EXPECT_EQ(InOutError(c.code).ErrorCode(), c.code);
    }
}

// On Linux a directory can be opened for reading, and only the read fails with EISDIR, which is
// 21. A check of the open call alone would therefore not be enough to notice it when loading.
TEST_F(DataFileTest, DirectoryNamedDaneDatFailsBothWaysAndStaysADirectory) {
    ASSERT_EQ(::mkdir("dane.dat", 0755), 0);
    FillTable(m_table, "keep");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table); }), "I/O error 21");
    EXPECT_EQ(m_table.GetSlotDescription(0), "keepopis0");
    EXPECT_EQ(MessageOf([&] { SaveTable(m_table, m_boxes); }), "I/O error 21");
    // The message box announces success, so a failed save must not show one.
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_TRUE(std::filesystem::is_directory("dane.dat"));
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// Makes the file impossible to write for this process: by its mode bits for
// an ordinary user, by the immutable attribute for root, who passes mode bits.
// Returns an empty text on success, else why it could not.
std::string MakeUnwritable(const std::string& path) {
    // The effective user decides here, since that is the identity the kernel checks when a file is
    // opened.
    if (::geteuid() != 0) {
        return ::chmod(path.c_str(), 0444) == 0 ? "" : "chmod failed";
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    // The order matters: the attributes are asked for only if the file was opened.
    if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return "the file system has no file attributes";
    }
    // Added to the flags just read, because the call below replaces the whole set and would
    // otherwise drop the others.
    flags |= FS_IMMUTABLE_FL;
    // Can fail even for root, for instance in a container without the needed capability. The
    // returned text then makes the test skip instead of fail.
    const bool done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done ? "" : "the immutable attribute cannot be set here";
}

// Undoes both ways of MakeUnwritable without asking which one was used. On an immutable file the
// chmod fails and is ignored, which does no harm because that way never changed the mode bits.
void MakeWritableAgain(const std::string& path) {
    ::chmod(path.c_str(), 0644);
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

TEST_F(DataFileTest, ReadOnlyFileLoadsButRefusesTheSaveAndStaysAsItWas) {
    // Just two lines, so a save that got through would be seen at once: it writes 256.
    const std::string old = "Dom\r\n0123\r\n";
    WriteFileBytes("dane.dat", old);
    const std::string why = MakeUnwritable("dane.dat");
    if (!why.empty()) {
        GTEST_SKIP() << "cannot make dane.dat read-only: " << why;
    }
    LoadTable(m_table);
    EXPECT_EQ(m_table.GetSlotDescription(0), "Dom");

    // Makes the table differ from the file, so there is something that could be wrongly written.
    m_table.SetSlotDescription(1, "Praca");
    const std::string message = MessageOf([&] { SaveTable(m_table, m_boxes); });
    // Done before the checks on the save. Even root cannot delete an immutable file, so the
    // attribute has to be gone before the temporary folder is removed.
    MakeWritableAgain("dane.dat");
    EXPECT_EQ(message, "File access denied");
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes("dane.dat"), old);
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// A small tmpfs mounted on a folder of the test; only root may mount.
class SmallFileSystem {
public:
    // A refused mount raises nothing and is only remembered. Callers must ask mounted() first and
    // skip, or they would write to the plain folder, which has no size limit of its own.
    SmallFileSystem(const std::string& path, const char* options) : m_path(path) {
        std::filesystem::create_directory(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    // Runs before the fixture removes its folder, because the object is local to the test.
    // MNT_DETACH takes the mount out of the tree even while something on it is still in use.
    ~SmallFileSystem() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }
    // Changes the existing mount and keeps its contents, so a file written earlier can still be
    // read and compared.
    bool RemountReadOnly() {
        return ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

TEST_F(DataFileTest, SaveOnAReadOnlyMountIsAccessDeniedAndLeavesTheFile) {
    SmallFileSystem fs(m_directory.File("mount"), "size=256k");
    if (!fs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string path = m_directory.File("mount/dane.dat");
    // Has to come before the remount, after which nothing can be created there.
    WriteFileBytes(path, "old\r\n");
    ASSERT_TRUE(fs.RemountReadOnly());
    // The kernel reports EROFS here and not EACCES; both must lead to the same text.
    EXPECT_EQ(MessageOf([&] { SaveTable(m_table, m_boxes, path); }), "File access denied");
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_TRUE(m_boxes.shown.empty());
}

// The old file must survive although the new one cannot be stored, so a save may not empty or
// overwrite dane.dat before the new bytes are complete.
TEST_F(DataFileTest, FullFileSystemKeepsTheOldFileWhole) {
    SmallFileSystem fs(m_directory.File("mount"), "size=64k");
    if (!fs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string path = m_directory.File("mount/dane.dat");
    FillTable(m_table, "old");
    SaveTable(m_table, m_boxes, path);
    const std::string old = ReadFileBytes(path);
    // The first save succeeded and showed its message; without this the later check for no message
    // would fail.
    m_boxes.shown.clear();

    // Fill what is left, then try to save a bigger table.
    {
        const int filler =
            ::open(m_directory.File("mount/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'f');
        // Writes blocks until the file system takes no more. A partly written block returns a
        // positive count, so the loop goes on until a call stores nothing.
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    // The prefix grows from 3 to 50 letters in 128 descriptions, so the new file is 6016 bytes
    // longer than the old one.
    FillTable(m_table, std::string(50, 'n'));
    EXPECT_EQ(MessageOf([&] { SaveTable(m_table, m_boxes, path); }), "I/O error 28");
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes(path), old);
    std::vector<std::string> left = LeftoverFiles(m_directory.File("mount"));
    // The filler is the test's own file. Any other name here would be a remnant of the failed
    // save.
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

// Simulates a disk that fills up after a chosen number of bytes. "old" and "new" have the same
// length, so both files have the same size and only the comparison of contents can tell them
// apart.
TEST_F(DataFileTest, SaveInterruptedAtAnyByteKeepsTheOldFileWhole) {
    FillTable(m_table, "old");
    SaveTable(m_table, m_boxes);
    const std::string old = ReadFileBytes("dane.dat");
    FillTable(m_table, "new");
    const size_t size = FormatTableFile(m_table).size();

    // Covers a failure on the first write, around byte 128, in the middle, and with a single byte
    // missing.
    for (size_t failAt :
         {size_t{0}, size_t{1}, size_t{127}, size_t{128}, size_t{129}, size / 2, size - 1}) {
        SCOPED_TRACE(failAt);
        m_boxes.shown.clear();
        size_t written = 0;
        // Starts from the real calls and replaces write alone, so creating, flushing and replacing
        // files work as usual.
        FileWriteCalls calls = FileWriteCalls::System();
        calls.write = [&](int fd, const void* data, size_t count) -> ssize_t {
            // With failAt 129 the calls store 100 and then 29 bytes, and the third one fails.
            // Later calls would fail as well, so a retry cannot get through.
            if (written >= failAt) {
                errno = ENOSPC;
                return -1;
            }
            // Partial writes, a few bytes at a time, up to the failing byte.
            const size_t chunk = std::min({count, failAt - written, size_t{100}});
            const ssize_t done = ::write(fd, data, chunk);
            written += static_cast<size_t>(done);
            return done;
        };
        EXPECT_EQ(MessageOf([&] { SaveTable(m_table, m_boxes, "dane.dat", calls); }),
                  "I/O error 28");
        EXPECT_EQ(ReadFileBytes("dane.dat"), old);
        EXPECT_TRUE(m_boxes.shown.empty());
        EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
        // The failure costs the user no edits: the table still holds the new texts and can be
        // saved again.
        EXPECT_EQ(m_table.GetSlotDescription(0), "newopis0");
    }
}

// By the time fsync fails all bytes have been accepted by write, yet they may not be on the disk.
// The old file must therefore not be replaced until the flush has succeeded.
TEST_F(DataFileTest, FailedFlushToDiskKeepsTheOldFile) {
    WriteFileBytes("dane.dat", "old\r\n");
    FileWriteCalls calls = FileWriteCalls::System();
    calls.fsync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(MessageOf([&] { SaveTable(m_table, m_boxes, "dane.dat", calls); }), "I/O error 5");
    EXPECT_EQ(ReadFileBytes("dane.dat"), "old\r\n");
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// Renaming a new file over dane.dat would replace the link itself and leave the real file old. The
// save has to work on the target of the link and in the target's folder.
TEST_F(DataFileTest, SaveKeepsPermissionsAndWritesThroughASymbolicLink) {
    std::filesystem::create_directory("real");
    WriteFileBytes("real/book.dat", "old\r\n");
    // Differs from the 0644 that a new file gets under the umask 022, so kept permissions can be
    // told from default ones.
    ASSERT_EQ(::chmod("real/book.dat", 0640), 0);
    std::filesystem::create_symlink("real/book.dat", "dane.dat");
    m_table.SetSlotDescription(0, "Dom");

    SaveTable(m_table, m_boxes);

    EXPECT_TRUE(std::filesystem::is_symlink("dane.dat"));
    EXPECT_EQ(ReadFileBytes("real/book.dat"), FormatTableFile(m_table));
    struct stat info {};
    ASSERT_EQ(::stat("real/book.dat", &info), 0);
    // The mask drops the file type, which st_mode holds in its higher bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The helper skips only the name dane.dat, so the real file is listed, and it must be alone.
    EXPECT_EQ(LeftoverFiles(m_directory.File("real")), std::vector<std::string>{"book.dat"});
}

TEST_F(DataFileTest, NewFileGetsTheUsualPermissions) {
    // Set here so that the result does not depend on who runs the test: 0666 without the bits of
    // 022 is 0644. The old mask is put back before the checks.
    const mode_t previous = ::umask(022);
    SaveTable(m_table, m_boxes);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat("dane.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
