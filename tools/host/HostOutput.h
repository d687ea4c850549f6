#pragma once

// How the host writes numbers and bytes, so that every line it prints keeps one stable form
// that tests can compare.

#include "vst2/VstInterface.h"

#include <cstddef>
#include <string>

// Bytes as upper-case hex pairs separated by spaces: "B0 30 40".
std::string HexBytes(const void* data, std::size_t count);

// A dispatcher or callback answer: small non-negative values in decimal, everything else as
// the full pointer-sized value in hex (so a sign-extended answer shows as 0xFFFFFFFF...).
std::string FormatAnswer(vst::VstIntPtr answer);
