// The glide to one of the game's own screens (OwnScreens.h), on the object the view
// follows (the camera's, which the screen mover moves too). A touch on a screen's opener
// starts it: the screen mover stops where it is, and the view glides as the mover glides
// (the same fraction of the way each frame) or, where less motion is asked, lands at
// once. A navigation button ("Back") touched after it gives the view back to the screen
// mover. It never ends short of its target: a step that no longer moves the view lands it.
#pragma once

#include "OwnScreens.h"

#include "host/Scene.h"

#include <span>
#include <string_view>

class ScreenGlide : public qf::Component {
  public:
    // A scene value: the screens it glides to (game::ownScreens()).
    std::span<const OwnScreen> screens;

    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override { return !gliding_; }

    // Glides to screens[index].
    void open(int index);
    // The own screen in view or on its way (an index of `screens`), or -1 for one of the
    // design's screens.
    int shown() const { return shown_; }
    // Where the view comes to rest while it glides, else nullptr.
    const qf::Vec3* arriving() const { return gliding_ ? &screens[shownIndex()].at : nullptr; }

  private:
    size_t shownIndex() const { return static_cast<size_t>(shown_); }

    int shown_ = -1;
    bool gliding_ = false;
};

// An own screen's opener: a touch on its object glides to the screen.
class ScreenOpener : public qf::Component {
  public:
    // Scene values.
    ScreenGlide* glide = nullptr;
    int screen = 0;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
