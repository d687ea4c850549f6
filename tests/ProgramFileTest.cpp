/*
 * Saves and loads the controller's program file through real files in a folder made for each test:
 * the exact header bytes and the 152-byte size, values stored as positions from 0 to 1 in four
 * big-endian bytes each, a load that restores the values and tells the host once without sending
 * MIDI, files from other plugins or formats that are refused without changing anything, odd
 * counts, short files and values outside 0..1, and failed saves that leave the earlier file alone.
 * Each test's Instance supplies the controller and records what the fake host is told.
 */
#include "FakeHost.h"
#include "core/ProgramFile.h"
#include "platform/FileSystem.h"
#include "vst2/MorvaneController.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace vst;
namespace fs = std::filesystem;

namespace {

using ByteList = std::vector<std::uint8_t>;

class ProgramFiles : public ::testing::Test {
protected:
    // The folder name joins the run's random seed and the test's name, so tests never share a
    // folder; it is cleared first so files from an earlier run cannot affect the checks.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("morvane-programs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    MorvaneController& Controller() { return instance.Controller(); }
    std::string Path(const char* name) const { return (folder / name).string(); }
    // Reads the whole file as bytes; a file that cannot be opened gives an empty list.
    static ByteList Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return ByteList(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const ByteList& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    // Collects every parameter value in index order, so two lists compare the whole state at once.
    std::vector<double> Values() {
        std::vector<double> values;
        for (int i = 0; i < Controller().ParameterCount(); ++i) {
            values.push_back(Controller().Parameter(i).value);
        }
        return values;
    }

    fs::path folder;
    Instance instance;
};

TEST_F(ProgramFiles, SavedFileHasTheParameterListHeader) {
    const std::string path = Path("state.fxp");
    ASSERT_TRUE(Controller().SaveProgramFile(path));
    const ByteList file = Read(path);
    // 152 bytes are 56 bytes before the values plus 24 values of four bytes each.
    ASSERT_EQ(file.size(), 152u);
    const ByteList header = {0x43, 0x63, 0x6E, 0x4B, 0x00, 0x00, 0x00, 0x90, 0x46, 0x78,
                             0x43, 0x6B, 0x00, 0x00, 0x00, 0x01, 0x49, 0x70, 0x65, 0x66,
                             0x00, 0x00, 0x27, 0x10, 0x00, 0x00, 0x00, 0x18};
    EXPECT_EQ(ByteList(file.begin(), file.begin() + 28), header);
    // The 28 bytes after the fixed header are all zero.
    EXPECT_EQ(ByteList(file.begin() + 28, file.begin() + 56), ByteList(28, 0));
    // VCF - Frequency at its default 127 is 1.0; a value below its minimum is 0.0.
    EXPECT_EQ(ByteList(file.begin() + 56 + 4 * 12, file.begin() + 60 + 4 * 12),
              (ByteList{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(ByteList(file.begin() + 56 + 4 * 8, file.begin() + 60 + 4 * 8), ByteList(4, 0));
}

TEST_F(ProgramFiles, ExtremeValuesAreWrittenAsZeroAndOne) {
    // All 24 parameters are set to one extreme, then the other, and each value in the file must be
    // exactly 0.0 or 1.0 as four bytes.
    for (const auto& [position, bytes] :
         {std::pair{0.0, ByteList{0, 0, 0, 0}}, std::pair{1.0, ByteList{0x3F, 0x80, 0, 0}}}) {
        for (int i = 0; i < Controller().ParameterCount(); ++i) {
            Controller().Parameter(i).ApplyNormalized(position);
        }
        ASSERT_TRUE(Controller().SaveProgramFile(Path("extreme.fxp")));
        const ByteList file = Read(Path("extreme.fxp"));
        for (std::size_t i = 0; i < 24; ++i) {
            EXPECT_EQ(ByteList(file.begin() + 56 + 4 * i, file.begin() + 60 + 4 * i), bytes) << i;
        }
    }
}

TEST_F(ProgramFiles, LoadRestoresWhatWasSavedAndTellsTheHost) {
    instance.EditorChange(12, 0.3);
    instance.EditorChange(5, 1.0);
    instance.EditorChange(0, 0.6);
    const std::vector<double> saved = Values();
    ASSERT_TRUE(Controller().SaveProgramFile(Path("round.fxp")));
    // Every value is overwritten with 1 before loading, so the load must set each parameter
    // itself.
    for (int i = 0; i < Controller().ParameterCount(); ++i) Controller().Parameter(i).value = 1;
    const std::size_t messages = instance.host.midiOut.size();

    ASSERT_TRUE(Controller().LoadProgramFile(Path("round.fxp")));
    std::vector<double> expected = saved;
    // These five hold 0 before the save, below their lowest value; the file stores position 0.0,
    // which loads back as 1.
    for (int index : {8, 9, 14, 18, 19}) expected[std::size_t(index)] = 1;  // 0 lies below 1
    EXPECT_EQ(Values(), expected);
    // One load makes exactly one display refresh on the host.
    EXPECT_EQ(instance.host.updateDisplayCalls, 1);
    EXPECT_EQ(instance.host.midiOut.size(), messages);  // loading alone sends nothing
}

TEST_F(ProgramFiles, RefusesFilesThatAreNotThisPluginsParameterList) {
    ASSERT_TRUE(Controller().SaveProgramFile(Path("good.fxp")));
    const ByteList good = Read(Path("good.fxp"));
    // Copies the good file and replaces one byte at the given offset.
    auto changed = [&](std::size_t offset, std::uint8_t byte) {
        ByteList file = good;
        file[offset] = byte;
        return file;
    };
    const struct {
        const char* what;
        ByteList file;
    } cases[] = {
        {"empty", {}},
        {"cut inside the header", ByteList(good.begin(), good.begin() + 19)},
        {"other chunk magic", changed(0, 'X')},
        {"other format version", changed(15, 2)},
        {"other plugin", changed(19, 'g')},
        {"opaque chunk form", [&] {
             ByteList file = good;
             std::copy_n("FPCh", 4, file.begin() + 8);
             return file;
         }()},
    };
    instance.EditorChange(12, 0.5);
    const std::vector<double> before = Values();
    for (const auto& c : cases) {
        Write(Path("bad.fxp"), c.file);
        EXPECT_FALSE(Controller().LoadProgramFile(Path("bad.fxp"))) << c.what;
        EXPECT_EQ(Values(), before) << c.what;
    }
    EXPECT_FALSE(Controller().LoadProgramFile(Path("missing.fxp")));
    EXPECT_FALSE(Controller().LoadProgramFile(""));
    // No refused load, nor a missing or empty path, refreshes the host's display.
    EXPECT_EQ(instance.host.updateDisplayCalls, 0);
}

TEST_F(ProgramFiles, UnexaminedFieldsAndExtraValuesAreIgnored) {
    for (int i = 0; i < Controller().ParameterCount(); ++i) {
        Controller().Parameter(i).ApplyNormalized(0.0);
    }
    ASSERT_TRUE(Controller().SaveProgramFile(Path("base.fxp")));
    ByteList file = Read(Path("base.fxp"));
    // The stored byte size is zeroed, the count is raised to 30, and six extra values of 1.0 are
    // appended; the load must still succeed and read only the 24 known values.
    std::fill(file.begin() + 4, file.begin() + 8, 0);    // byte size
    file[27] = 30;                                        // parameter count
    for (int extra = 0; extra < 6; ++extra) file.insert(file.end(), {0x3F, 0x80, 0, 0});
    std::copy_n("\x3F\x80\x00\x00", 4, file.begin() + 56 + 4 * 12);
    Write(Path("odd.fxp"), file);
    ASSERT_TRUE(Controller().LoadProgramFile(Path("odd.fxp")));
    EXPECT_EQ(Controller().Parameter(12).value, 127);
    EXPECT_EQ(Controller().Parameter(13).value, 1);
}

TEST_F(ProgramFiles, AFileThatEndsEarlyLeavesTheMissingValuesAlone) {
    ASSERT_TRUE(Controller().SaveProgramFile(Path("full.fxp")));
    ByteList file = Read(Path("full.fxp"));
    std::copy_n("\x00\x00\x00\x00", 4, file.begin() + 56 + 4 * 2);  // Key Shift to its minimum
    // 56 + 4 × 3 + 2 = 70 bytes hold values 0 to 2 in full and only half of value 3, so value 3
    // and all later ones keep what they had.
    file.resize(56 + 4 * 3 + 2);                                     // cut inside value 3
    Write(Path("short.fxp"), file);
    instance.EditorChange(13, 0.0);
    instance.EditorChange(3, 1.0);
    ASSERT_TRUE(Controller().LoadProgramFile(Path("short.fxp")));
    EXPECT_EQ(Controller().Parameter(2).value, 1);
    EXPECT_EQ(Controller().Parameter(3).value, 2);   // no complete value in the file
    EXPECT_EQ(Controller().Parameter(13).value, 1);
}

TEST_F(ProgramFiles, ValuesThatAreNotPositionsCannotCorruptParameters) {
    ASSERT_TRUE(Controller().SaveProgramFile(Path("full.fxp")));
    ByteList file = Read(Path("full.fxp"));
    // NaN, a negative value and one above 1 are each written where a position from 0 to 1 belongs;
    // every parameter must still end at a value in its range.
    std::copy_n("\x7F\xC0\x00\x00", 4, file.begin() + 56 + 4 * 12);  // NaN
    std::copy_n("\xC0\x00\x00\x00", 4, file.begin() + 56 + 4 * 13);  // -2
    std::copy_n("\x41\x20\x00\x00", 4, file.begin() + 56 + 4 * 7);   // 10
    Write(Path("odd.fxp"), file);
    ASSERT_TRUE(Controller().LoadProgramFile(Path("odd.fxp")));
    EXPECT_EQ(Controller().Parameter(12).value, 127);
    EXPECT_EQ(Controller().Parameter(13).value, 1);
    EXPECT_EQ(Controller().Parameter(7).value, 127);
}

// Lets the process write at most `limit` bytes to any one file while it lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error and does not end the
    // process; the old limit and handler are kept for the destructor.
    explicit FileSizeLimit(rlim_t limit) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the old limit first, then the old handler, so the signal is still ignored at the
    // moment the limit is raised again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ProgramFiles, AFailedSaveKeepsTheEarlierFile) {
    const std::string path = Path("keep.fxp");
    instance.EditorChange(12, 0.25);
    ASSERT_TRUE(Controller().SaveProgramFile(path));
    const ByteList earlier = Read(path);
    instance.EditorChange(12, 0.75);

    EXPECT_FALSE(Controller().SaveProgramFile(""));
    EXPECT_FALSE(Controller().SaveProgramFile(Path("no-such-folder/state.fxp")));
    {
        // A limit of 100 bytes is below the 152 a program file needs, so this save cannot finish.
        FileSizeLimit diskAlmostFull(100);
        EXPECT_FALSE(Controller().SaveProgramFile(path));
    }
    EXPECT_EQ(Read(path), earlier);
    // After the three failed saves, only keep.fxp is in the folder, with no partial or temporary
    // file beside it.
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "keep.fxp");
    }
}

}  // namespace
