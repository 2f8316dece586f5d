// Flips the king-move neighbours of a touched tile.
#pragma once

#include "host/Scene.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class quad;

class surroundChanger : public qf::Component {
  public:
    std::array<qf::SceneObject*, 16> quadArray{}; // tile i is "quad" + i

    static std::array<quad*, 16> quady; // the tile components, by index

    // Class-wide fields back to their first values (a fresh run of the game).
    static void classInit();

    void start() override;

    // Flips the neighbours of the tile named `s` ("quad0" ... "quad15"); any other
    // name changes nothing.
    static void qsurround(const std::string& s);
    // The same for tile n (0 to 15): its neighbours flip when it shows dc or sc.
    static void flipAround(int n);

    // The tiles around tile n (0 to 15), ascending: row and column each differ by at
    // most one.
    static const std::vector<int>& neighbours(int n);
    // n for "quad0" ... "quad15" (no leading zero, exact case), else -1.
    static int tileIndex(std::string_view s);
};
