// Where the game's screen is wider than tall (a window or a phone held sideways), each
// screen lays its objects out side by side: the board's tiles on one side, its name, moves
// and buttons on the other; the level grid beside its buttons; the title's words above two
// columns of buttons. The tall places are the scene's own; this component moves the objects
// to their wide places when the screen turns wide and back when it turns tall, so that the
// game goes on where it was (level, moves, marks, focus: nothing but places and sizes
// change). The screens' centres, where the view comes to rest, are the same in both. The
// game's own screens (OwnScreens.h) bring their wide places in their rows.
//
// The view is 7.2 world units high (the camera's size on a screen narrower than 3:2) and
// kAspect times that wide. The title and the how-to screen stand 5.96 apart, less than a
// view's width: each keeps its objects on its own side of the other's view, so that at
// rest neither shows a part of the other.
#pragma once

#include "Game/Screens/OwnScreens.h"

#include "host/Scene.h"

#include <span>
#include <vector>

class WideLayout : public qf::Component {
  public:
    // Width over height of the game's frame on a wide screen: 8 x 7.2 world units.
    static constexpr float kAspect = 10.0f / 9.0f;
    // The least line height of a text there (world units): 12 pixels' font in a view 360
    // pixels high, the lowest at which the wide layout reads (7.2 units, kTextOfLine).
    static constexpr float kText = 0.35f;
    // A scene value: the game's own screens, with their wide places.
    std::span<const OwnScreen> screens;

    void awake() override;
    void start() override { update(); }
    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override;

    bool wide() const { return wide_; }

  private:
    void apply(bool wide);

    // An object's tall place and sizes, as the scene made them (or a component moved it).
    struct Kept {
        qf::SceneObject* object;
        qf::Vec3 position;
        float width, height, textSize, colliderWidth, colliderHeight;
    };
    std::vector<Kept> tall_; // the objects placed one by one, as they stood when turned wide
    bool wide_ = false;
};
