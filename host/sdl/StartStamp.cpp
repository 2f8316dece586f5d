/*
 * Writes a named moment of the start to standard error, with its monotonic time.
 */
#include "StartStamp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace qf::sdl {

void startStamp(const char* phase) {
    // The environment is read once, at the first call.
    static const bool on = std::getenv("QF_REPORT_FIRST_FRAME") != nullptr;
    if (!on) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "quadflip: at %s %lld\n", phase,
                 static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
}

} // namespace qf::sdl
