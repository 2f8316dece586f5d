// The game's own screens, beside the four of its design (title, how to play, level select,
// board, whose places the screen mover keeps): one row each says where the view stands for
// it, the button that opens it, what a screen reader hears as it comes and reads as its
// heading, and where its objects stand on a wide screen. A screen's place is a constant
// here, which its row and its objects in the scene (Scenes/GameScene.cpp) both take. The
// glide there (ScreenGlide), the line that is said, the wide places (WideLayout), the keys'
// and the page mirror's view while it glides in (Narrator) and the walks of the layout
// tests all come from the row; a "Back" button on the screen brings the title back as from
// the how-to screen.
#pragma once

#include "host/Types.h"

#include <span>

// One object's place on a wide screen, from the screen's centre, in world units; a size
// of 0 keeps the object's own.
struct WidePlace {
    const char* name;
    float x, y;
    float width = 0, height = 0, textSize = 0;
};

struct OwnScreen {
    const char* name;                // the screen's name in tests and the log ("Credits")
    qf::Vec3 at;                     // where the camera stands for it (z 0)
    const char* opener;              // the button that glides there, an object of the scene
    const char* line;                // said as it comes, marked with N_()
    const char* heading;             // the object a screen reader reads as its heading
    std::span<const WidePlace> wide; // its objects' places on a wide screen
};

namespace game {

// The game's own screens, in the order of their rows (OwnScreens.cpp).
std::span<const OwnScreen> ownScreens();

} // namespace game
