// The platform's pointer events become one list of touches a frame (the page's touch
// and mouse events in these cases; the window's are in tests/sdl/pointer_test.cpp).
#include "host/TouchCoalescer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qf::Touch;
using qf::TouchCoalescer;
using qf::TouchPhase;

namespace {

// Feeds scripted pointer events to a TouchCoalescer and compares the touches it hands out frame by
// frame with expected text. Each row of kCases becomes one run of the parameterized test: the
// events of a step go in first, then frame() takes that frame's touches and spells them as one
// string. The coalescer is new for each row and lives through all its frames, so ids and held
// fingers carry over from step to step. A row has to end with nothing left pending.
constexpr TouchPhase B = TouchPhase::Began, M = TouchPhase::Moved, S = TouchPhase::Stationary,
                     E = TouchPhase::Ended, C = TouchPhase::Canceled;

// "id:phase@x,y" for each touch of a frame, phase as one letter.
std::string frame(TouchCoalescer& t) {
    std::string out;
    // The touches are spelled in the order takeFrame() gives them, so a row checks that order
    // along with ids, phases and places.
    for (const Touch& f : t.takeFrame()) {
        const char* p = f.phase == B   ? "B"
                        : f.phase == M ? "M"
                        : f.phase == S ? "S"
                        : f.phase == E ? "E"
                                       : "C";
        if (!out.empty()) out += ' ';
        // The cast drops any fraction, so rows use whole coordinates; 3.7 would read as 3.
        out += std::to_string(f.fingerId) + ":" + p + "@" + std::to_string(static_cast<int>(f.x)) +
               "," + std::to_string(static_cast<int>(f.y));
    }
    return out;
}

struct Event {
    long source; // a browser's touch identifier, or -1 for the mouse
    TouchPhase phase;
    float x, y;
};

struct Case {
    const char* what;
    // Events between frames: events[i] come before frame i.
    std::vector<std::vector<Event>> events;
    // One string for each entry of `events`; an empty one says that the frame reports no touch.
    std::vector<std::string> frames;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class TouchFrames : public ::testing::TestWithParam<Case> {};

TEST_P(TouchFrames, AreAsTheEngineExpectsThem) {
    const Case& c = GetParam();
    TouchCoalescer t;
    // The loop below indexes both lists with one counter, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(c.events.size(), c.frames.size());
    for (size_t i = 0; i < c.frames.size(); ++i) {
        // A negative source takes the mouse key; the others are fingers, all with 0 as the first
        // argument.
        for (const Event& e : c.events[i])
            t.event(e.source < 0 ? TouchCoalescer::mouse() : TouchCoalescer::finger(0, e.source),
                    e.phase, e.x, e.y);
        EXPECT_EQ(frame(t), c.frames[i]) << c.what << ", frame " << i;
    }
    // A finger still held, or a lift not yet reported, would show here; that is why rows end with
    // a frame after the last lift.
    EXPECT_TRUE(t.empty()) << c.what;
}

// In the two-finger row, sources 100 and 200 come out as ids 0 and 1; when 100 lifts, 200 stays id
// 1, and in the next row the newcomer 300 takes the freed 0.
const Case kCases[] = {
    {"a finger held still is in every frame",
     {{{7, B, 10, 20}}, {}, {}, {{7, E, 10, 20}}, {}},
     {"0:B@10,20", "0:S@10,20", "0:S@10,20", "0:E@10,20", ""}},
    {"a tap between two frames still lands and lifts, one frame each",
     {{{7, B, 5, 5}, {7, E, 6, 6}}, {}, {}},
     {"0:B@5,5", "0:E@6,6", ""}},
    {"moves between two frames are one move, to the last place",
     {{{7, B, 0, 0}}, {{7, M, 1, 1}, {7, M, 2, 2}, {7, M, 3, 4}}, {{7, E, 3, 4}}, {}},
     {"0:B@0,0", "0:M@3,4", "0:E@3,4", ""}},
    {"a move after the landing in the same frame waits for the next frame",
     {{{7, B, 0, 0}, {7, M, 9, 9}}, {{7, E, 9, 9}}, {}, {}},
     {"0:B@0,0", "0:M@9,9", "0:E@9,9", ""}},
    {"two fingers get their own ids and phases",
     {{{100, B, 1, 1}, {200, B, 2, 2}}, {{200, M, 3, 3}}, {{100, E, 1, 1}}, {{200, C, 3, 3}}, {}},
     {"0:B@1,1 1:B@2,2", "0:S@1,1 1:M@3,3", "0:E@1,1 1:S@3,3", "1:C@3,3", ""}},
    {"an id is used again once its finger is gone",
     {{{100, B, 1, 1}, {200, B, 2, 2}},
      {{100, E, 1, 1}},
      {{300, B, 4, 4}},
      {{200, E, 2, 2}, {300, E, 4, 4}},
      {}},
     {"0:B@1,1 1:B@2,2", "0:E@1,1 1:S@2,2", "0:B@4,4 1:S@2,2", "0:E@4,4 1:E@2,2", ""}},
    {"the same source down again before its lift was seen is a new finger",
     {{{-1, B, 1, 1}, {-1, E, 1, 1}, {-1, B, 8, 8}}, {}, {}, {{-1, E, 8, 8}}, {}},
     {"0:B@1,1 1:B@8,8", "0:E@1,1 1:S@8,8", "1:S@8,8", "1:E@8,8", ""}},
    {"a move and a lift between two frames: the move first, then the lift",
     {{{7, B, 0, 0}}, {{7, M, 5, 5}, {7, E, 5, 5}}, {}, {}},
     {"0:B@0,0", "0:M@5,5", "0:E@5,5", ""}},
    {"a finger cancelled before any frame saw it land is never reported",
     {{{7, B, 1, 1}, {7, M, 2, 2}, {7, C, 2, 2}}, {}},
     {"", ""}},
    {"a move back to where the finger was reported is no move",
     {{{7, B, 1, 1}}, {{7, M, 5, 5}, {7, M, 1, 1}}, {{7, E, 1, 1}}, {}},
     {"0:B@1,1", "0:S@1,1", "0:E@1,1", ""}},
    {"moves and lifts of a finger never seen landing are dropped",
     {{{5, M, 1, 1}, {5, E, 1, 1}, {6, C, 2, 2}}, {}},
     {"", ""}},
    {"a second landing of a finger that is down is a move",
     {{{5, B, 1, 1}}, {{5, B, 4, 4}}, {{5, E, 4, 4}}, {}},
     {"0:B@1,1", "0:M@4,4", "0:E@4,4", ""}},
};

INSTANTIATE_TEST_SUITE_P(Pages, TouchFrames, ::testing::ValuesIn(kCases));

} // namespace
