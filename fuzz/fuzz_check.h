// The checks of the fuzz targets: a failed one aborts, so libFuzzer keeps
// the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fail(const char *what) {
    fprintf(stderr, "check failed: %s\n", what);
    abort();
}

inline void check(bool ok, const char *what) {
    if (!ok) {
        fail(what);
    }
}
