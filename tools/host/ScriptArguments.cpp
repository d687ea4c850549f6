/*
 * Reads script arguments, accepting a word only when the whole of it converts, so "12x" fails;
 * Fail prints the error and gives false for the caller to return.
 */
#include "ScriptArguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool ParseInteger(const std::string& text, long long low, long long high, long long& value, int base) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Cleared so ERANGE from strtoll marks an overflowing word rather than a stale error.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, base);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

bool ParseBytes(const std::vector<std::string>& words, std::size_t first, std::vector<unsigned char>& bytes) {
    for (std::size_t i = first; i < words.size(); ++i) {
        long long byte = 0;
        // Base 16 reads "7F" and "0x7F" alike; bytes before a bad word stay appended.
        if (!ParseInteger(words[i], 0, 255, byte, 16)) return false;
        bytes.push_back(static_cast<unsigned char>(byte));
    }
    return true;
}

bool Fail(const std::string& message) {
    std::printf("error: %s\n", message.c_str());
    return false;
}
