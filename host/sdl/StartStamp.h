// Measurement hook for bench/desktop: with QF_REPORT_FIRST_FRAME set, how far the
// start has come, as "quadflip: at PHASE NS" lines on standard error (NS: the
// monotonic clock's nanoseconds), so that the bench can say where the start goes.
#pragma once

namespace qf::sdl {

void startStamp(const char* phase);

} // namespace qf::sdl
