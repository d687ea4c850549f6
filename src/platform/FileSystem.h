#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File and folder services. Paths are UTF-8 on every platform. Where a function can fail it
// returns false and, when `reason` is given, puts there a short sentence for the user
// ("The file is read-only"), without a final full stop.
namespace platform {

// The most bytes a file from outside is read for: settings and program files are a few
// hundred bytes.
constexpr std::size_t kLargestFileRead = std::size_t(1) << 20;

// Reads a whole regular file of at most kLargestFileRead bytes. A folder, a pipe, a device
// or a larger file is not read (and a pipe is not waited for).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string* reason = nullptr);

// Writes the bytes to a temporary file beside the target and renames it over the target only
// once it is complete, so a failed write never destroys the file that was there before. The
// target is `path`, or where a symbolic link at `path` leads (the link stays). A read-only
// target is not written; a target with several hard links is written in place, so that every
// name keeps showing the same file.
bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        std::string* reason = nullptr);

// Creates one folder; an existing folder or a failure is not reported.
void CreateFolder(const std::string& path);

// Creates the folder and each missing folder above it; on Linux with mode 0700 (the settings
// folders the XDG rules own). An existing folder or a failure is not reported.
void CreateFoldersForUser(const std::string& path);

// The user's local application-data folder, or an empty text when there is none.
std::string LocalAppDataFolder();

void SleepMilliseconds(int milliseconds);

}  // namespace platform
