#pragma once

#include <string>
#include <vector>

// How the hosts' script commands read their arguments and report a failure.

// A whole word as an integer within [low, high], in `base` (0: decimal, 0x.. hex, 0.. octal).
bool ParseInteger(const std::string& text, long long low, long long high, long long& value, int base = 0);
// A whole word as a number.
bool ParseNumber(const std::string& text, double& value);
// Words from `first` on as hex bytes, appended to `bytes`.
bool ParseBytes(const std::vector<std::string>& words, std::size_t first, std::vector<unsigned char>& bytes);
// Prints "error: message" and returns false.
bool Fail(const std::string& message);
