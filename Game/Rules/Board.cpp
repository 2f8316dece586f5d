/*
 * Converts between the scene's tile colours, the two bit sets of a Board and a printable form.
 */
#include "Board.h"

#include "Scripts/quad.h"

Board Board::read(const Tiles& tiles) {
    unsigned selected = 0, neither = 0;
    for (int i = 0; i < kTiles; ++i) {
        const qf::SceneObject* t = tiles[static_cast<size_t>(i)];
        // A missing tile has no colour and counts as neither, which keeps won() false.
        const qf::Rgba* shown = t ? &t->renderer.material.color : nullptr;
        if (shown && qf::colorsEqual(*shown, quad::sc))
            selected |= 1u << i;
        else if (!shown || !qf::colorsEqual(*shown, quad::dc))
            neither |= 1u << i;
    }
    return Board(static_cast<Bits>(selected), static_cast<Bits>(neither));
}

bool Board::oneTouchFrom(const Board& before) const {
    // XOR leaves the tiles that differ: a touch on tile 0 gives bits 0, 1, 4 and 5 (0x33). Equal
    // boards give 0, which no tile's neighbourhood matches.
    const Bits changed = static_cast<Bits>(selected_ ^ before.selected_);
    for (int tile = 0; tile < kTiles; ++tile)
        if (changed == neighbourhood(tile)) return true;
    return false;
}

std::string Board::letters(const char* rowGap) const {
    std::string text;
    for (int i = 0; i < kTiles; ++i) {
        if (i > 0 && i % kSide == 0) text += rowGap;
        text += (neither_ >> i) & 1u ? 'x' : selected(i) ? 'S' : 'd';
    }
    return text;
}
