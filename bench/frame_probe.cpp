// Runs N frames of the game at rest (idle) or N frames with a finger landing on a
// tile (touch), as the programs run them (the frame path: at rest, or step, paint and
// the redraw decision), with callgrind collecting only around those frames; "busy"
// is the idle frame with rest off (every frame stepped and painted):
//   valgrind --tool=callgrind --collect-atstart=no qf_frame_probe idle|busy|touch N
// bench/callgrind divides the collected instruction count by N.
#include "BenchWorld.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qf_frame_probe idle|busy|touch FRAMES\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const bool touch = std::strcmp(argv[1], "touch") == 0;
    const bool busy = std::strcmp(argv[1], "busy") == 0;
    if (!touch && !busy && std::strcmp(argv[1], "idle") != 0) return usage();
    char* end = nullptr;
    long frames = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || frames < 1 || frames > 10000000) return usage();

    qfbench::GameRun run;
    qf::Touch down;
    if (!run.ok || !run.openLevel(1) || !run.touchOn("quad0", qf::TouchPhase::Began, down)) {
        std::fprintf(stderr, "qf_frame_probe: the game did not come to rest on level 1\n");
        return 1;
    }
    const std::vector<qf::Touch> touches{run.inWindow(down)}, none;
    run.path.setRest(!busy);
    // One measured frame first, so that nothing is allocated for the first time
    // inside the counted frames.
    run.frame(touch ? touches : none);

    CALLGRIND_TOGGLE_COLLECT;
    for (long i = 0; i < frames; ++i)
        run.frame(touch ? touches : none);
    CALLGRIND_TOGGLE_COLLECT;

    std::printf("%s frames=%ld taps=%ld\n", argv[1], frames, run.quiet.audio.plays);
    return 0;
}
