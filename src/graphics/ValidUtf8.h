#pragma once

#include <string>
#include <string_view>

// Texts that reach the editor may hold bytes that are not UTF-8 (a Latin-1 port or file
// name), and cairo draws nothing at all for such a text. Each byte that does not belong to a
// well-formed UTF-8 sequence (a stray continuation, a cut sequence, an overlong form, a
// surrogate, a code point past U+10FFFF) is shown as U+FFFD instead.
bool IsValidUtf8(std::string_view text);
std::string WithReplacementCharacters(std::string_view text);
