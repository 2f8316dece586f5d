/*
 * Flips the tiles around a touched one by changing their materials directly. start fills a
 * class-wide table of tile components, and qsurround turns a name into an index for flipAround,
 * which reads that table. Until start has run its entries are null and nothing flips.
 */
#include "surroundChanger.h"

#include "Game/Rules/Board.h"
#include "quad.h"

#include <cassert>
#include <cstring>

std::array<quad*, 16> surroundChanger::quady{};

void surroundChanger::classInit() {
    quady = {};
}

void surroundChanger::start() {
    for (int i = 0; i < 16; ++i)
        quady[i] = quadArray[i] ? quadArray[i]->getComponent<quad>() : nullptr;
}

int surroundChanger::tileIndex(std::string_view s) {
    const size_t size = s.size();
    const char* c = s.data();
    if (size < 5 || size > 6 || std::memcmp(c, "quad", 4) != 0) return -1;
    if (size == 6 && c[4] == '0') return -1; // no leading zero
    int n = 0;
    for (size_t i = 4; i < size; ++i) {
        if (c[i] < '0' || c[i] > '9') return -1;
        n = n * 10 + (c[i] - '0');
    }
    // "quad15" gives 1, then 1 * 10 + 5 = 15; "quad16" gives 16 and is refused. The size check
    // leaves two digits at most, so n cannot overflow.
    return n <= 15 ? n : -1;
}

const std::vector<int>& surroundChanger::neighbours(int n) {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::array<std::vector<int>, 16> table = [] {
        std::array<std::vector<int>, 16> t;
        for (int tile = 0; tile < 16; ++tile)
            for (int i = 0; i < 16; ++i)
                if (i != tile && (Board::neighbourhood(tile) >> i & 1u)) t[tile].push_back(i);
        return t;
    }();
    assert(n >= 0 && n < 16 && "a tile index is 0 to 15");
    return table[static_cast<size_t>(n)];
}

void surroundChanger::qsurround(const std::string& s) {
    int n = tileIndex(s);
    if (n >= 0) flipAround(n);
}

void surroundChanger::flipAround(int n) {
    assert(n >= 0 && n < 16 && "a tile index is 0 to 15");
    if (!quady[n]) return;
    const qf::Rgba shown = quady[n]->material().color;
    if (!qf::colorsEqual(shown, quad::sc) && !qf::colorsEqual(shown, quad::dc)) return;
    // The same tiles as neighbours(n), in the same ascending order, without the table.
    const unsigned around = Board::neighbourhood(n) & ~(1u << n);
    // The mask leaves out tile n, so its own colour stays as it was.
    for (int i = 0; i < 16; ++i)
        if ((around & (1u << i)) && quady[i]) flipTile(quady[i]->material());
}
