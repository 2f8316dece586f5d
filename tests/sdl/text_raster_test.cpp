// Lines of text drawn with FreeType: white, their coverage as alpha, one height, and what
// happens when a font file cannot be read; Arabic joined and read right to left, Japanese
// in a CJK font, mixed lines in their order, and the layout's bounds. (Every screen's
// pixels are compared with docs/screens by the window tests.)
#include "HostileFont.h"

#include "host/sdl/FontLookup.h"
#include "host/sdl/TextRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

namespace {

const std::string kGameFont = "DejaVuSans";

// Which columns of a line hold any ink.
std::vector<bool> inkedColumns(const Surface& line) {
    std::vector<bool> out(static_cast<size_t>(line.s->w), false);
    for (int y = 0; y < line.s->h; ++y)
        for (int x = 0; x < line.s->w; ++x)
            if ((line.at(x, y) >> 24) > 0) out[static_cast<size_t>(x)] = true;
    return out;
}

// Blank columns between the first inked one and the last: the gaps between letters
// that do not touch.
int gaps(const Surface& line) {
    const std::vector<bool> ink = inkedColumns(line);
    const auto first = std::find(ink.begin(), ink.end(), true);
    const auto last = std::find(ink.rbegin(), ink.rend(), true).base();
    return first < last ? static_cast<int>(std::count(first, last, false)) : 0;
}

TextRaster& shaper() {
    static TextRaster text;
    static const bool opened = [] {
        FontLookup fonts(gameFontFamily());
        return text.open(fonts.regular(), fonts.bold()).empty();
    }();
    EXPECT_TRUE(opened);
    return text;
}

} // namespace

// Arabic letters join: four behs drawn as one stroke, in their initial, medial and final
// forms, where the same letters kept apart by zero-width non-joiners stand apart in one
// isolated form; a line of Arabic reads right to left, in an Arabic font.
TEST(TextRaster, ArabicIsJoinedAndReadRightToLeft) {
    TextRaster& text = shaper();
    TextRaster::Line joinedRuns, apartRuns;
    Surface joined(text.render("بببب", 40, false, &joinedRuns));
    Surface apart(text.render("ب\u200cب\u200cب\u200cب", 40, false, &apartRuns));
    ASSERT_TRUE(joined.s && apart.s);
    EXPECT_EQ(gaps(joined), 0) << "joined letters touch";
    EXPECT_GE(gaps(apart), 3) << "letters kept apart leave gaps";
    ASSERT_EQ(joinedRuns.runs.size(), 1u);
    const TextRaster::Run& run = joinedRuns.runs[0];
    EXPECT_TRUE(joinedRuns.rightToLeft && run.rightToLeft && run.laidOut);
    EXPECT_EQ(run.font.find(kGameFont), std::string::npos) << run.font;
    EXPECT_NE(run.font.find("Arabic"), std::string::npos) << run.font;
    ASSERT_EQ(run.glyphs.size(), 4u);
    // Seen left to right: the final form, two medial ones, the initial one.
    EXPECT_EQ(run.glyphs[1], run.glyphs[2]);
    EXPECT_NE(run.glyphs[0], run.glyphs[1]);
    EXPECT_NE(run.glyphs[3], run.glyphs[1]);
    EXPECT_NE(run.glyphs[0], run.glyphs[3]);
    std::vector<std::uint32_t> apartGlyphs; // the behs' and the non-joiners' (drawn as nothing)
    for (const TextRaster::Run& r : apartRuns.runs)
        apartGlyphs.insert(apartGlyphs.end(), r.glyphs.begin(), r.glyphs.end());
    ASSERT_EQ(apartGlyphs.size(), 7u);
    EXPECT_EQ(std::count(apartGlyphs.begin(), apartGlyphs.end(), apartGlyphs[0]), 4)
        << "one isolated form";
}

// Japanese, which the game's face has no letters for, is drawn in a CJK font, every
// letter a glyph of its own (none the missing glyph), one run for kana and kanji alike.
TEST(TextRaster, JapaneseIsFoundInACjkFont) {
    TextRaster& text = shaper();
    TextRaster::Line laid;
    Surface line(text.render("レベルを選ぶ", 32, false, &laid));
    ASSERT_NE(line.s, nullptr);
    EXPECT_FALSE(laid.rightToLeft);
    ASSERT_FALSE(laid.runs.empty());
    size_t glyphs = 0;
    for (const TextRaster::Run& r : laid.runs) {
        EXPECT_NE(r.font.find("CJK"), std::string::npos) << r.font;
        for (std::uint32_t g : r.glyphs)
            EXPECT_NE(g, 0u) << "the missing glyph in " << r.font;
        glyphs += r.glyphs.size();
    }
    EXPECT_EQ(glyphs, 6u);
    EXPECT_GT(line.s->w, 6 * 32 * 3 / 4) << "six full-width letters";
    EXPECT_EQ(line.s->h, Surface(text.render("Play", 32, false)).s->h) << "one line height";
}

// Latin and Arabic in one line, each read in its own direction, the line in the
// direction of its first strong letter: seen from the left, the runs' fonts and the
// text's letters they draw.
TEST(TextRaster, MixedLatinAndArabicStandInTheOrderTheyAreRead) {
    TextRaster& text = shaper();
    const struct {
        const char* text;
        bool rightToLeft;
        // Seen from the left: the first code point of each run, and whether the game's
        // face draws it.
        std::vector<std::pair<size_t, bool>> runs;
    } cases[] = {
        {"Play العب", false, {{0, true}, {5, false}}},
        {"العب Play", true, {{5, true}, {0, false}}},
        // Digits in Arabic read left to right, to the left of the word before them.
        {"المستوى 12", true, {{8, false}, {0, false}}},
        {"Level 12", false, {{0, true}}},
    };
    for (const auto& c : cases) {
        TextRaster::Line laid;
        Surface line(text.render(c.text, 24, false, &laid));
        ASSERT_NE(line.s, nullptr) << c.text;
        EXPECT_EQ(laid.rightToLeft, c.rightToLeft) << c.text;
        ASSERT_EQ(laid.runs.size(), c.runs.size()) << c.text;
        int right = 0;
        for (size_t i = 0; i < laid.runs.size(); ++i) {
            const TextRaster::Run& r = laid.runs[i];
            EXPECT_EQ(r.first, c.runs[i].first) << c.text << " run " << i;
            EXPECT_EQ(r.font.find(kGameFont) != std::string::npos, c.runs[i].second)
                << c.text << " run " << i << ": " << r.font;
            EXPECT_GE(r.x, right) << c.text << " run " << i << " overlaps the one on its left";
            right = r.x + r.width;
        }
        EXPECT_EQ(line.s->w, text.measure(c.text, 24, false).width) << "measured as drawn";
    }
    // Latin inside a right-to-left line keeps its letters' order.
    TextRaster::Line alone, inside;
    Surface(text.render("Play", 24, false, &alone));
    Surface(text.render("العب Play", 24, false, &inside));
    EXPECT_EQ(inside.runs.front().glyphs, alone.runs.front().glyphs);
}

// The result card's two lines in Arabic: the second parts its phrases with a middle dot,
// which the Arabic face lacks. Its Arabic letters are still drawn in the face of the first
// line (not in another face that happens to have both), the dot alone in the game's face.
TEST(TextRaster, AStopTheScriptsFaceLacksLeavesItsLettersInThatFace) {
    TextRaster& text = shaper();
    TextRaster::Line first, second;
    Surface(text.render("المرحلة 1: رقم قياسي جديد!", 24, false, &first));
    Surface(text.render("1 نقلة \u00b7 المثالي 1", 24, false, &second));
    ASSERT_FALSE(first.runs.empty());
    const std::string arabic = first.runs[0].font;
    for (const TextRaster::Run& r : first.runs)
        EXPECT_EQ(r.font, arabic) << "one face for the whole first line, run from " << r.first;
    EXPECT_NE(arabic.find("Arabic"), std::string::npos) << arabic;
    int dots = 0;
    for (const TextRaster::Run& r : second.runs) {
        const bool dot = r.last - r.first == 1 && r.first == 7;
        dots += dot;
        if (dot)
            EXPECT_NE(r.font.find(kGameFont), std::string::npos) << r.font;
        else
            EXPECT_EQ(r.font, arabic) << "run from " << r.first;
    }
    EXPECT_EQ(dots, 1) << "the dot stands apart";
}

// The layout's work is bounded: a font whose layout tables would have every glyph tried
// against 32 000 subtables is drawn without them, and a text of more letters than are laid
// out at once is drawn unlaid; each is said once.
TEST(TextRaster, CostlyLayoutIsDrawnWithoutIt) {
    FontLookup fonts(gameFontFamily());
    const std::string real = fonts.regular(), costly = testing::TempDir() + "qf-costly.ttf";
    ASSERT_TRUE(writeFontOfCostlyLayout(real, costly, 1000, 32000));
    const struct {
        const char* name;
        std::string font;
        std::string text;
        const char* says;
    } cases[] = {
        {"a costly font", costly, "Play again",
         "layout subtables, more than the 4096 allowed: its letters are drawn without"},
        {"a long text", real, std::string(TextRaster::kMostLetters + 1, 'a'),
         "a text of 1001 letters is more than the 1000 laid out at once"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> notes;
        TextRaster text;
        text.setNote([&](const std::string& n) { notes.push_back(n); });
        ASSERT_EQ(text.open(c.font, c.font), "") << c.name;
        for (int twice = 0; twice < 2; ++twice) {
            TextRaster::Line laid;
            Surface line(text.render(c.text, 24, false, &laid));
            ASSERT_NE(line.s, nullptr) << c.name;
            ASSERT_EQ(laid.runs.size(), 1u) << c.name;
            EXPECT_FALSE(laid.runs[0].laidOut) << c.name;
            EXPECT_EQ(laid.runs[0].glyphs.size(), c.text.size()) << c.name;
        }
        ASSERT_EQ(notes.size(), 1u) << c.name;
        EXPECT_NE(notes[0].find(c.says), std::string::npos) << c.name << ": " << notes[0];
    }
    std::filesystem::remove(costly);
}
