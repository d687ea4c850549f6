/*
 * Feeds one fuzzer input to each reader of outside bytes and checks with Require what must hold
 * afterwards. FuzzProgramFile compares decoded parameters with a copy of the defaults.
 * FuzzStateChunk gives the same bytes as a bank and as a program chunk to one effect kept for the
 * whole run. FuzzSettingsFile writes the bytes to a file of this process and checks that a value
 * set reads back.
 */
#include "FuzzTargets.h"

#include "core/ControllerTable.h"
#include "core/ProgramFile.h"
#include "graphics/IniSettingsFile.h"
#include "vst2/EntryPoint.h"
#include "vst2/VstInterface.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Aborting instead of returning makes the fuzzer keep the input as a crash.
void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
}

}  // namespace

void FuzzProgramFile(const std::uint8_t* data, std::size_t size) {
    std::vector<IParameter> parameters;
    BindingTable bindings;
    DefineControllerParameters(parameters, bindings);
    // The defaults as they were, so a refused file can be checked to leave every value untouched.
    const std::vector<IParameter> before = parameters;
    // One byte past the name size, which Decode must terminate when it accepts the file.
    char name[program_file::kProgramNameSize + 1];
    const bool accepted =
        program_file::Decode(std::vector<std::uint8_t>(data, data + size), 0x49706566, parameters, name);
    Require(name[program_file::kProgramNameSize] == '\0' || !accepted, "program name terminated");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const IParameter& parameter = parameters[i];
        if (!accepted) {
            // Compared exactly and not by range: a refused decode must not write any parameter.
            Require(parameter.value == before[i].value, "a refused file changes nothing");
            continue;
        }
        Require(std::isfinite(parameter.value), "values stay numbers");
        // A value still equal to its default passes even outside min..max, so only the values the
        // file changed must lie in range.
        Require(parameter.value == before[i].value ||
                    (parameter.value >= parameter.min && parameter.value <= parameter.max),
                "loaded values lie in range");
    }
}

void FuzzStateChunk(const std::uint8_t* data, std::size_t size) {
    // Created once and kept across inputs, so state left by one chunk can meet the next.
    static vst::AEffect* effect = CreateMorvaneEffect(nullptr);
    std::vector<std::uint8_t> copy(data, data + size);
    for (int index : {0, 1}) {
        effect->dispatcher(effect, vst::effSetChunk, index, vst::VstIntPtr(copy.size()),
                           copy.data(), 0.0f);
        void* stored = nullptr;
        const vst::VstIntPtr length =
            effect->dispatcher(effect, vst::effGetChunk, 1, 0, &stored, 0.0f);
        // After either kind of set, the program chunk (index 1) is read back and must be 76 bytes
        // at a non-null address.
        Require(length == 76 && stored, "the program chunk keeps its size");
        for (int k = 0; k < 7; ++k) {
            double value = 0;
            // Seven doubles from byte 20 on, copied out because the chunk need not be aligned for
            // double.
            std::memcpy(&value, static_cast<const std::uint8_t*>(stored) + 20 + 8 * k, 8);
            Require(value >= -1.0 && value <= 1000000.0, "layout values stay in range");
        }
    }
}

void FuzzSettingsFile(const std::uint8_t* data, std::size_t size) {
    // The process id keeps parallel fuzzing processes from sharing one file.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("morvane-fuzz-" + std::to_string(getpid()) + ".ini"))
            .string();
    // If the file cannot be written, the settings read whatever the path already holds.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    IniSettingsFile settings(path);
    // This first read parses the fuzzed file; only its surviving matters, not its result.
    settings.Get("gui", "guiscale", -1);
    settings.Set("gui", "guiscale", 1.5);
    Require(settings.Get("gui", "guiscale", -1) == 1.5, "a value set is the value read back");
    settings.Set("other", "key", 2);
    Require(settings.Get("gui", "guiscale", -1) == 1.5, "other sections leave the value alone");
}
