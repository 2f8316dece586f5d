// A board tile: flips itself on a touch, has its neighbours flipped and the board
// checked. Owns the shared tile colours and the touch gate.
#pragma once

#include "host/Scene.h"

#include <string>

class quad : public qf::Component {
  public:
    qf::Rgba defaultColor{};
    qf::Rgba selectedColor{};

    static bool GameStopper; // while false, tiles ignore touches
    static qf::Rgba dc;      // the shared default colour
    static qf::Rgba sc;      // the shared selected colour

    // Class-wide fields back to their first values (a fresh run of the game).
    static void classInit();

    void start() override;
    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
    void OnTouchDown();

    // The colour this tile shows lives in its renderer's material.
    qf::Material& material() const { return gameObject().renderer.material; }
    const std::string& touchedName() const { return qname; }

  private:
    qf::Material* mat = nullptr;
    std::string qname;
};

// dc becomes sc, sc becomes dc, any other colour stays.
void flipTile(qf::Material& tile);
