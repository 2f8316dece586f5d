/*
 * Flips a touched tile between its two colours, then has the neighbours flipped and the board
 * checked. The check comes last, so that it sees the whole move.
 */
#include "quad.h"

#include "LvlManager.h"
#include "TouchInput.h"
#include "surroundChanger.h"

bool quad::GameStopper = true;
qf::Rgba quad::dc{};
qf::Rgba quad::sc{};

void quad::classInit() {
    GameStopper = true;
    dc = {};
    sc = {};
}

void flipTile(qf::Material& tile) {
    // The else matters: a second plain if would see the colour just set and turn it straight back.
    if (qf::colorsEqual(tile.color, quad::dc))
        tile.color = quad::sc;
    else if (qf::colorsEqual(tile.color, quad::sc))
        tile.color = quad::dc;
}

void quad::start() {
    mat = &gameObject().renderer.material;
    mat->color = defaultColor;
    // Each tile that starts overwrites the shared pair, so the last one to start decides the
    // colours flipTile() compares with.
    dc = defaultColor;
    sc = selectedColor;
}

bool quad::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { OnTouchDown(); });
}

void quad::OnTouchDown() {
    if (!GameStopper) return;
    if (!mat) mat = &gameObject().renderer.material;
    // Own flip first, with this tile's own pair: anything but the selected colour
    // becomes the selected colour.
    mat->color = qf::colorsEqual(mat->color, selectedColor) ? defaultColor : selectedColor;
    qname = gameObject().name;
    surroundChanger::qsurround(qname);
    LvlManager::FixedUpdateKiller();
}
