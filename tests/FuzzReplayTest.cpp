// Replays every seed of the fuzzers and every input that once broke a reader.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Feeds each file in the folder, whole, to the reader and returns how many it fed; a missing
// folder gives zero without failing.
int ReplayFolder(const fs::path& folder, void (*reader)(const std::uint8_t*, std::size_t)) {
    int replayed = 0;
    if (!fs::exists(folder)) return replayed;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        // Names the file in any failure the reader's checks report.
        SCOPED_TRACE(entry.path().string());
        reader(bytes.data(), bytes.size());
        ++replayed;
    }
    return replayed;
}

TEST(FuzzReplay, SeedsAndFoundCrashesAreReadSafely) {
    const fs::path data = MORVANE_FUZZ_DATA_DIR;
    const struct {
        const char* name;
        void (*reader)(const std::uint8_t*, std::size_t);
    } readers[] = {{"ProgramFile", FuzzProgramFile},
                   {"StateChunk", FuzzStateChunk},
                   {"SettingsFile", FuzzSettingsFile}};
    for (const auto& reader : readers) {
        const int seeds = ReplayFolder(data / "corpus" / reader.name, reader.reader);
        // The seed folder must hold files, so a wrong data path fails here; regression folders may
        // be absent or empty, so their count is not checked.
        EXPECT_GT(seeds, 0) << reader.name;
        ReplayFolder(data / "regressions" / reader.name, reader.reader);
        const std::uint8_t nothing = 0;
        // Every reader also gets a zero-length input whose pointer points at a real byte.
        reader.reader(&nothing, 0);
    }
}

}  // namespace
