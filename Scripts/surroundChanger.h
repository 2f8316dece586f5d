// Flips the king-move neighbours of a touched tile.
#pragma once

#include "host/Scene.h"

#include <array>
#include <string>
#include <vector>

class quad;

class surroundChanger : public qf::Component {
  public:
    std::array<qf::SceneObject*, 16> quadArray{}; // tile i is "quad" + i

    static std::array<quad*, 16> quady; // the tile components, by index

    static void classInit();
    // Drops the references into a scene that is going away.
    static void forgetScene();

    void start() override;

    // Flips the neighbours of the tile named `s` ("quad0" ... "quad15"); any other
    // name changes nothing.
    static void qsurround(const std::string& s);

    // The tiles around tile n, ascending: row and column each differ by at most one.
    static const std::vector<int>& neighbours(int n);
    // n for "quad0" ... "quad15" (no leading zero, exact case), else -1.
    static int tileIndex(const std::string& s);
};
