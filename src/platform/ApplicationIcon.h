#pragma once

#include <cstddef>

// The application's 48 px icon (resources/morvane-controller-48.png), built into the program.
extern const unsigned char kApplicationIconPng[];
extern const std::size_t kApplicationIconPngSize;
