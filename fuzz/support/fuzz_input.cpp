/*
 * Prints the broken property to stderr and aborts, which a fuzzer counts as a crash.
 */
#include "support/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace quorvia::fuzzing {

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "Broken: %s\n", what);
        std::abort();
    }
}

} // namespace quorvia::fuzzing
