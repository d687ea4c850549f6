// Files from outside and files written over: only regular files of a bounded size are read
// (a pipe, a device or a huge file is refused at once, never waited for or swallowed), and a
// save neither overwrites a read-only file, nor replaces a symbolic link by a plain file, nor
// splits hard links.
#include "EditorFixture.h"
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void Put(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

const std::uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Runs `read` on a thread; when it has not returned after two seconds it is stuck in the
// pipe, and a writer that opens and closes the pipe lets it go (so the test fails, not hangs).
template <typename Read>
bool ReturnsWithoutAWriter(const std::string& fifo, Read read) {
    auto reading = std::async(std::launch::async, read);
    if (reading.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
    const int writer = open(fifo.c_str(), O_WRONLY);
    if (writer >= 0) close(writer);
    reading.wait();
    return false;
}

class FileSystemTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.Root() + "/" + name; }
    SettingsFolder folder_;
};

}  // namespace

TEST_F(FileSystemTest, APipeIsRefusedAtOnceNotWaitedFor) {
    const std::string fifo = Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string reason;
    bool read = true;
    EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] {
        std::vector<std::uint8_t> bytes;
        read = platform::ReadWholeFile(fifo, bytes, &reason);
    }));
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, "It is not a regular file");
}

TEST_F(FileSystemTest, DevicesAndFoldersAreNotRead) {
    for (const std::string& path : {std::string("/dev/zero"), folder_.Root()}) {
        std::vector<std::uint8_t> bytes;
        std::string reason;
        EXPECT_FALSE(platform::ReadWholeFile(path, bytes, &reason)) << path;
        EXPECT_EQ(reason, "It is not a regular file") << path;
        EXPECT_TRUE(bytes.empty()) << path;
    }
}

// A 2 GiB file (sparse: it takes no disk) is refused from its size, without reading it.
TEST_F(FileSystemTest, AtMostOneMebibyteIsRead) {
    const std::string huge = Path("huge.fxp");
    Put(huge, "CcnK");
    fs::resize_file(huge, std::uintmax_t(2) << 30);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::ReadWholeFile(huge, bytes, &reason));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(reason, "It is larger than 1 MiB");
    EXPECT_LT(bytes.capacity(), std::size_t(2) << 20);

    const std::string largest = Path("largest");
    Put(largest, "");
    fs::resize_file(largest, platform::kLargestFileRead);
    EXPECT_TRUE(platform::ReadWholeFile(largest, bytes));
    EXPECT_EQ(bytes.size(), platform::kLargestFileRead);
    fs::resize_file(largest, platform::kLargestFileRead + 1);
    EXPECT_FALSE(platform::ReadWholeFile(largest, bytes));
}

TEST_F(FileSystemTest, AReadOnlyTargetIsNotOverwrittenAndTheSaveSaysSo) {
    const std::string target = Path("locked.fxp");
    Put(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string reason;
    EXPECT_FALSE(platform::WriteFileReplacing(target, Bytes("new"), 3, &reason));
    EXPECT_EQ(reason, "The file is read-only");
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Root()), {}), 1) << "no file left over";
}

TEST_F(FileSystemTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
    fs::create_directory(Path("real"));
    const std::string target = Path("real/state.fxp");
    Put(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const std::string link = Path("link.fxp");
    fs::create_symlink("real/state.fxp", link);  // relative to the link's folder
    ASSERT_TRUE(platform::WriteFileReplacing(link, Bytes("new contents"), 12));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/state.fxp");
    EXPECT_EQ(Contents(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write) << "the target keeps its mode";

    // A link whose target does not exist yet makes the target.
    const std::string dangling = Path("dangling.fxp");
    fs::create_symlink(Path("real/new.fxp"), dangling);
    ASSERT_TRUE(platform::WriteFileReplacing(dangling, Bytes("made"), 4));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(Contents(Path("real/new.fxp")), "made");
}

TEST_F(FileSystemTest, ATargetWithSeveralHardLinksIsWrittenInPlace) {
    const std::string first = Path("first.fxp");
    const std::string second = Path("second.fxp");
    Put(first, "the old and longer contents");
    fs::create_hard_link(first, second);
    struct stat before {};
    ASSERT_EQ(stat(first.c_str(), &before), 0);
    ASSERT_TRUE(platform::WriteFileReplacing(first, Bytes("new"), 3));
    EXPECT_EQ(Contents(first), "new");
    EXPECT_EQ(Contents(second), "new");
    struct stat after {};
    ASSERT_EQ(stat(first.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
}

TEST_F(FileSystemTest, AFailedWriteNamesTheReason) {
    std::string reason;
    EXPECT_FALSE(platform::WriteFileReplacing(Path("no-folder/state.fxp"), Bytes("x"), 1, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    fs::create_directory(Path("folder.fxp"));
    EXPECT_FALSE(platform::WriteFileReplacing(Path("folder.fxp"), Bytes("x"), 1, &reason));
    EXPECT_EQ(reason, "It is a folder");
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(platform::ReadWholeFile(Path("missing.fxp"), bytes, &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

// A program file or a settings file that is a pipe neither hangs the host nor is taken.
TEST_F(FileSystemTest, ProgramAndSettingsFilesThatArePipesDoNotHang) {
    const std::string fifo = Path("state.fxp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Instance instance;
    bool loaded = true;
    std::string reason;
    EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] {
        loaded = instance.Controller().LoadProgramFile(fifo, &reason);
    }));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(reason, "It is not a regular file");

    fs::remove(folder_.GuiScalePath());
    ASSERT_EQ(mkfifo(folder_.GuiScalePath().c_str(), 0600), 0);
    EXPECT_TRUE(ReturnsWithoutAWriter(folder_.GuiScalePath(), [&] { Instance another; }));
    EXPECT_TRUE(fs::is_fifo(folder_.GuiScalePath()));
}

TEST_F(FileSystemTest, AHugeProgramFileIsRefusedFromItsSize) {
    Instance instance;
    const std::string path = Path("state.fxp");
    ASSERT_TRUE(instance.Controller().SaveProgramFile(path));
    fs::resize_file(path, std::uintmax_t(2) << 30);
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(instance.Controller().LoadProgramFile(path, &reason));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(reason, "It is larger than 1 MiB");
}
