/*
 * Formats bytes and dispatcher answers as the fixed text forms that the host prints.
 */
#include "HostOutput.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

std::string HexBytes(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        // The separator goes only between pairs, so zero bytes give an empty string and one byte
        // gives "B0".
        if (i > 0) text += ' ';
        text += pair;
    }
    return text;
}

std::string FormatAnswer(vst::VstIntPtr answer) {
    char text[32];
    // Values from 0 to 0x7FFF print in decimal. For example, -1 prints as 0xFFFFFFFFFFFFFFFF when
    // VstIntPtr is 64 bits.
    if (answer >= 0 && answer < 0x8000) {
        std::snprintf(text, sizeof text, "%" PRIdPTR, answer);
    } else {
        std::snprintf(text, sizeof text, "0x%" PRIXPTR, static_cast<std::uintptr_t>(answer));
    }
    return text;
}
