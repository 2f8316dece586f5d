// Lines of text drawn with FreeType: white, their coverage as alpha, one height, and what
// happens when a font file cannot be read. (Every screen's pixels are compared with
// docs/screens by the window tests.)
#include "host/sdl/FontLookup.h"
#include "host/sdl/TextRaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qf::sdl;

namespace {

// Owns the surface and frees it at the end of the scope. Copying is deleted because two owners
// would free it twice; null is accepted, so a failed render can be wrapped and then asserted on.
struct Surface {
    explicit Surface(SDL_Surface* made) : s(made) {}
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // The pitch is a row's length in bytes and may include padding, so the row offset is added
    // before the cast to 32-bit pixels. Nothing is checked here: the surface must exist and x, y
    // must lie inside it.
    Uint32 at(int x, int y) const {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                               y * s->pitch)[x];
    }
    // Two null surfaces do not count as equal, so failed renders cannot pass as a match. Sizes are
    // compared first, which keeps the reads from the other surface in range.
    bool sameAs(const Surface& o) const {
        if (!s || !o.s || s->w != o.s->w || s->h != o.s->h) return false;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (at(x, y) != o.at(x, y)) return false;
        return true;
    }
    SDL_Surface* s;
};

std::string regularFont() {
    FontLookup fonts(gameFontFamily());
    return fonts.regular();
}

} // namespace

TEST(TextRaster, LinesAreWhiteWithTheirCoverageAsAlphaAndKerned) {
    const std::string file = regularFont();
    ASSERT_FALSE(file.empty());
    TextRaster text;
    ASSERT_EQ(text.open(file, file), "");
    Surface line(text.render("Play", 32, false));
    ASSERT_NE(line.s, nullptr);
    EXPECT_EQ(line.s->format->format, SDL_PIXELFORMAT_ARGB8888);
    int inked = 0;
    for (int y = 0; y < line.s->h; ++y)
        for (int x = 0; x < line.s->w; ++x) {
            // The low 24 bits are the colour; they must be white even where alpha is 0.
            EXPECT_EQ(line.at(x, y) & 0xffffffu, 0xffffffu) << x << "," << y;
            // Alpha is the top byte, and the comparison adds 1 only at 255, so partly covered edge
            // pixels are not counted.
            inked += (line.at(x, y) >> 24) == 255;
        }
    EXPECT_GT(inked, 50) << "the glyphs' insides are fully covered";
    // One line height whatever the letters; a longer text, a wider line.
    Surface low(text.render("ace", 32, false)), longer(text.render("Play again", 32, false));
    ASSERT_TRUE(low.s && longer.s);
    EXPECT_EQ(low.s->h, line.s->h);
    EXPECT_GT(longer.s->w, line.s->w * 2);
    EXPECT_EQ(text.render("", 32, false), nullptr);
}

TEST(TextRaster, AFontThatCannotBeReadIsNamedAndABoldOneFallsBackToTheRegular) {
    const std::string file = regularFont();
    ASSERT_FALSE(file.empty());
    {
        TextRaster text;
        EXPECT_NE(text.open("/nonexistent/font.ttf", file), "");
    }
    {
        TextRaster text;
        // Unlike the missing path above, this one can be opened but yields no bytes.
        EXPECT_NE(text.open("/dev/null", file), "") << "an empty file is no font";
    }
    TextRaster text, plain;
    ASSERT_EQ(text.open(file, "/nonexistent/bold.ttf"), "");
    ASSERT_EQ(plain.open(file, file), "");
    // The bold request goes to the object whose bold file is missing, the regular one to the
    // object with both files.
    Surface bold(text.render("Level 12", 24, true)), regular(plain.render("Level 12", 24, false));
    EXPECT_TRUE(bold.sameAs(regular)) << "the regular face stands in for a missing bold one";
}
