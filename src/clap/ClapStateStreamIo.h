#pragma once

#include "clap/ClapInterface.h"
#include "core/StateChunk.h"

#include <cstddef>

// Moves a whole state through a host's stream, which may take or give fewer bytes per call
// than asked. Main thread (state save and load).

// False when the stream reports an error or stops taking bytes.
bool WriteWholeState(const clap::OStream* stream, const StateChunk& chunk);
// Reads until the stream's end into `chunk`. False, with `chunk` empty, when the stream
// reports an error or holds more than `longest` bytes.
bool ReadWholeState(const clap::IStream* stream, std::size_t longest, StateChunk& chunk);
