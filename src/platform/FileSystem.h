#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File and folder services. Paths are UTF-8 on every platform.
namespace platform {

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// Writes the bytes to a temporary file beside `path` and renames it over `path` only once
// it is complete, so a failed write never destroys the file that was there before.
bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);

// Creates one folder; an existing folder or a failure is not reported.
void CreateFolder(const std::string& path);

// The user's local application-data folder, or an empty text when there is none.
std::string LocalAppDataFolder();

void SleepMilliseconds(int milliseconds);

}  // namespace platform
