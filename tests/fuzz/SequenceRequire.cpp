/*
 * A failed rule never returns: the message goes out, then abort.
 */
#include "SequenceRequire.h"

#include <cstdio>
#include <cstdlib>

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
}
