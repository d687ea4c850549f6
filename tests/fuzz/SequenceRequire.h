#pragma once

// Ends the run with the broken rule on standard error, so that the fuzzer keeps the input.
void Require(bool holds, const char* what);
