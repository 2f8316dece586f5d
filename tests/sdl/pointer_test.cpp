// The mouse and fingers as the engine sees them: one touch per finger and frame, from
// SDL's events through the window's translation and the engine's touch coalescer.
#include "host/sdl/PointerInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qf::TouchCoalescer;
using qf::TouchPhase;
using qf::sdl::PointerInput;
using qf::sdl::WindowGeometry;

namespace {

// The first pair is the window in points, the second the drawable in pixels. Here they are equal,
// so mouse positions come out unchanged.
const WindowGeometry kPlain{450, 800, 450, 800};
const WindowGeometry kHiDpi{450, 800, 900, 1600}; // two pixels a point

// `which` tells the mouse that sent the event: 0 stands for a real one, while SDL_TOUCH_MOUSEID
// marks an event SDL made from a touch. The empty braces zero the fields that are not set.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// x and y are fractions from 0 to 1, as SDL gives them. The default touch id 7 is just a device
// that is neither SDL_MOUSE_TOUCHID nor the 99 that `play` sets aside for scripts.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

char letter(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return 'B';
    case TouchPhase::Moved:
        return 'M';
    case TouchPhase::Stationary:
        return 'S';
    case TouchPhase::Ended:
        return 'E';
    case TouchPhase::Canceled:
        return 'C';
    }
    // Reached only by a value that is none of the phases above; the question mark then shows up in
    // the compared text.
    return '?';
}

// "B0@10,20" per touch, space separated; frames separated by " | ".
std::string describe(const std::vector<qf::Touch>& frame) {
    std::string s;
    for (const qf::Touch& t : frame) {
        if (!s.empty()) s += ' ';
        // The number after the letter is the engine's finger id, not SDL's. Positions are cut to
        // whole pixels, so the expected texts need no decimals.
        s += letter(t.phase) + std::to_string(t.fingerId) + "@" +
             std::to_string(static_cast<int>(t.x)) + "," + std::to_string(static_cast<int>(t.y));
    }
    // A frame without touches gets a mark of its own, so it stays visible in the text, and `play`
    // can take an empty `out` to mean that no frame has been written yet.
    return s.empty() ? "-" : s;
}

// Each inner vector is what arrives before one frame.
std::string play(const std::vector<std::vector<SDL_Event>>& frames,
                 const WindowGeometry& g = kPlain) {
    // Both objects are new for each call, so no held finger or id passes from one case to the
    // next, but they live through all the frames of a case, which is what lets a touch be held.
    PointerInput input;
    TouchCoalescer fingers;
    // Events of this type cancel a finger of touch device 99. The script case depends on both
    // numbers: its fingers carry touch id 99 and its event has this type.
    input.setCancelEvent(SDL_USEREVENT + 3, 99);
    std::string out;
    for (const auto& events : frames) {
        // All events of a frame go in before the frame is taken, so several of them may have to be
        // merged into one touch, or the last put off to the next frame.
        for (const SDL_Event& e : events)
            input.handle(e, g, fingers);
        if (!out.empty()) out += " | ";
        out += describe(fingers.takeFrame());
    }
    return out;
}

// One row: the events grouped by frame, the window they happen in, and the text `play` must
// return. An empty group is a frame in which nothing arrives, which shows whether a touch is held,
// ends late or is gone.
struct Case {
    const char* name;
    std::vector<std::vector<SDL_Event>> frames;
    WindowGeometry geometry;
    const char* expected;
};

} // namespace

// Finger positions are fractions of the drawable: 0.1 of 450x800 is 45,80. Ids start at 0 and a
// free one is taken again, but not while its end is still being reported: a finger lifted and
// pressed again within one frame gives E0 and B1 together, whereas a press one frame later gets 0
// back.
TEST(PointerInput, FramesOfTouches) {
    SDL_Event cancelScriptFinger{};
    cancelScriptFinger.type = SDL_USEREVENT + 3;
    // The code carries the SDL finger id to cancel, here 2. Finger 3 on the same device must stay
    // held.
    cancelScriptFinger.user.code = 2;
    // A cancelled touch is reported at its last place inside the window, so the drag to -3,20 ends
    // as C0@10,20, and the release that follows adds nothing. In the HiDPI rows the mouse at
    // 100,200 points doubles to 200,400, while a finger at 0.25 is taken from the 900 pixels
    // directly and gives 225.
    const Case cases[] = {
        {"a click within one frame still begins before it ends",
         {{mouseButton(true, 10, 20), mouseButton(false, 10, 20)}, {}, {}},
         kPlain,
         "B0@10,20 | E0@10,20 | -"},
        {"held, dragged, held, released",
         {{mouseButton(true, 10, 20)}, {mouseMove(15, 25)}, {}, {mouseButton(false, 16, 26)}},
         kPlain,
         "B0@10,20 | M0@15,25 | S0@15,25 | E0@16,26"},
        {"motion without a button is no touch",
         {{mouseMove(5, 5)}, {mouseMove(6, 6)}},
         kPlain,
         "- | -"},
        {"only the left button is a finger",
         {{mouseButton(true, 10, 20, SDL_BUTTON_RIGHT)},
          {mouseButton(false, 10, 20, SDL_BUTTON_RIGHT)}},
         kPlain,
         "- | -"},
        {"a drag off the window is cancelled there",
         {{mouseButton(true, 10, 20)}, {mouseMove(-3, 20)}, {mouseButton(false, -3, 20)}},
         kPlain,
         "B0@10,20 | C0@10,20 | -"},
        {"leaving the window cancels the held mouse",
         {{mouseButton(true, 10, 20)}, {windowEvent(SDL_WINDOWEVENT_LEAVE)}, {}},
         kPlain,
         "B0@10,20 | C0@10,20 | -"},
        {"mouse events made from touches are dropped",
         {{mouseButton(true, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
           finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)},
          {mouseButton(false, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
           finger(SDL_FINGERUP, 1, 0.5f, 0.5f)}},
         kPlain,
         "B0@225,400 | E0@225,400"},
        {"touches made from the mouse are dropped",
         {{mouseButton(true, 10, 20), finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
          {mouseButton(false, 10, 20), finger(SDL_FINGERUP, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)}},
         kPlain,
         "B0@10,20 | E0@10,20"},
        {"two fingers, each its own touch; the freed id is reused",
         {{finger(SDL_FINGERDOWN, 11, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 12, 0.9f, 0.9f)},
          {finger(SDL_FINGERUP, 11, 0.1f, 0.1f), finger(SDL_FINGERMOTION, 12, 0.8f, 0.9f)},
          {finger(SDL_FINGERDOWN, 13, 0.5f, 0.5f)},
          {}},
         kPlain,
         "B0@45,80 B1@405,720 | E0@45,80 M1@360,720 | B0@225,400 S1@360,720 | S0@225,400 "
         "S1@360,720"},
        {"mouse and finger at once",
         {{mouseButton(true, 10, 20), finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)}, {}},
         kPlain,
         "B0@10,20 B1@225,400 | S0@10,20 S1@225,400"},
        {"a second press of a finger already down is the same finger",
         {{finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f)}, {finger(SDL_FINGERDOWN, 4, 0.2f, 0.1f)}, {}},
         kPlain,
         "B0@45,80 | M0@90,80 | S0@90,80"},
        {"a quick second tap while the first still reports its end",
         {{finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f)},
          {finger(SDL_FINGERUP, 4, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 4, 0.2f, 0.2f)},
          {}},
         kPlain,
         "B0@45,80 | E0@45,80 B1@90,160 | S1@90,160"},
        {"losing focus cancels every finger",
         {{mouseButton(true, 10, 20), finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)},
          {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
          {mouseButton(false, 10, 20), finger(SDL_FINGERUP, 5, 0.5f, 0.5f)}},
         kPlain,
         "B0@10,20 B1@225,400 | C0@10,20 C1@225,400 | -"},
        {"minimising cancels too",
         {{finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)}, {windowEvent(SDL_WINDOWEVENT_MINIMIZED)}},
         kPlain,
         "B0@225,400 | C0@225,400"},
        {"pressed and cancelled before any frame: nothing to report",
         {{mouseButton(true, 10, 20), windowEvent(SDL_WINDOWEVENT_LEAVE)}, {}},
         kPlain,
         "- | -"},
        {"a script's cancel event cancels that finger only",
         {{finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f, 99), finger(SDL_FINGERDOWN, 3, 0.2f, 0.2f, 99)},
          {cancelScriptFinger},
          {}},
         kPlain,
         "B0@45,80 B1@90,160 | C0@45,80 S1@90,160 | S1@90,160"},
        {"HiDPI: the mouse in points becomes drawable pixels",
         {{mouseButton(true, 100, 200)}, {mouseButton(false, 100, 200)}},
         kHiDpi,
         "B0@200,400 | E0@200,400"},
        {"HiDPI: fingers are fractions of the drawable",
         {{finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f)}, {finger(SDL_FINGERUP, 1, 0.25f, 0.5f)}},
         kHiDpi,
         "B0@225,800 | E0@225,800"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play(c.frames, c.geometry), c.expected) << c.name;
}

// The result of `handle` says whether the event was a pointer's and so is used up. Window events
// must come back as false so that the window can still act on them.
TEST(PointerInput, WindowEventsAreLeftToTheWindow) {
    PointerInput input;
    TouchCoalescer fingers;
    EXPECT_FALSE(input.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), kPlain, fingers));
    // False although `handle` also acts on this event: with fingers down, losing the focus cancels
    // them.
    EXPECT_FALSE(input.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), kPlain, fingers));
    // True even with no button held, when the motion makes no touch.
    EXPECT_TRUE(input.handle(mouseMove(1, 1), kPlain, fingers));
    SDL_Event key{};
    // A key is neither a pointer nor a window event and is passed on as well.
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(input.handle(key, kPlain, fingers));
}
