// Lines of text drawn with FreeType, laid out by the libraries made for it: FriBidi puts
// the line's runs in the order they are read (a line whose first strong letter is
// right-to-left reads right to left), HarfBuzz shapes each run of one script (kerning,
// ligatures, Arabic joining, marks) in its font. The game's face (DejaVu Sans) draws
// Latin, Greek and Cyrillic; a run of another script, or of letters the game's face
// lacks, is drawn in the font fontconfig names for its letters and language (Noto for
// Arabic, Devanagari, CJK). Glyphs sit at their unhinted advances, rendered in 256
// levels, their coverage as the alpha of a white line as tall as the game's face's
// ascent and descent (or its glyphs, where they reach further).
//
// The layout is bounded: a font whose layout tables hold more subtables than
// kMostSubtables (the work a glyph may cost) is drawn without them, and a text of more
// than kMostLetters code points is drawn unlaid; each is said once through the note.
#pragma once

#include "FontLookup.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct hb_buffer_t;

namespace qf::sdl {

class TextRaster {
  public:
    // The most subtables a font's GSUB and GPOS lookups may hold together for its layout
    // to be used: each may be tried once for each glyph. The fonts a desktop has hold at
    // most a few hundred (Noto Sans CJK 368, DejaVu Sans 71).
    static constexpr long kMostSubtables = 4096;
    // The most code points of one text that are laid out; a longer text is drawn unlaid.
    static constexpr size_t kMostLetters = 1000;

    // Finds a font with the letters asked for (fontWithLetters unless a test says).
    using FontFinder = std::function<FontFile(const std::vector<std::uint32_t>& letters,
                                              const std::string& language, bool bold)>;
    using Note = std::function<void(const std::string&)>;

    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Opens the regular weight's font file ("" when it opened, else why not); the bold
    // one is opened when a bold line is first drawn (the regular one stands in for a bold
    // file that cannot be read).
    std::string open(const std::string& regularFile, const std::string& boldFile);
    void setFontFinder(FontFinder finder) { finder_ = std::move(finder); }
    // Does now what the first lines drawn would do first: opens the bold face, and reads
    // each face's layout tables and sets up the shaping of a Latin line in it (HarfBuzz
    // keeps both with the face), so that a caller can have it done while it waits for
    // something else.
    void prepare();
    // Where what the layout got round is said (a font drawn without its layout, a text
    // too long to lay out, letters no font has): once for each font or kind of text.
    void setNote(Note note) { note_ = std::move(note); }

    // One run of the line as drawn: its letters in one font and one direction.
    struct Run {
        std::string font;                  // the font file
        bool rightToLeft = false;          // read right to left
        bool laidOut = true;               // shaped (false: glyphs at their advances, unshaped)
        int x = 0, width = 0;              // where it lies in the line, in pixels from its left
        size_t first = 0, last = 0;        // the code points it draws, [first, last) of the text
        std::vector<std::uint32_t> glyphs; // left to right
    };
    struct Line {
        int width = 0, height = 0; // of the drawn line (0 when nothing is drawn)
        bool rightToLeft = false;  // the paragraph's direction
        std::vector<Run> runs;     // left to right
    };

    // `utf8` at `size` pixels a line, white, its coverage as alpha (ARGB8888); nullptr
    // when there is nothing to draw (an empty text, a text of zero width). `laid`, when
    // given, gets the runs drawn.
    SDL_Surface* render(const std::string& utf8, int size, bool bold, Line* laid = nullptr);
    // What render would draw, without drawing it: the shaped width, direction and runs.
    Line measure(const std::string& utf8, int size, bool bold);

  private:
    struct Face;
    struct Glyph {
        Face* face;
        std::uint32_t id;
        long x, y; // 26.6, from the line's origin
    };
    Face* openFace(const std::string& file, int index, std::string& why);
    Face* faceFor(const std::vector<std::uint32_t>& letters, int script, bool bold,
                  const std::vector<std::uint32_t>& text);
    bool setSize(Face& f, int size);
    Line layOut(const std::string& utf8, int size, bool bold, std::vector<Glyph>& glyphs);
    void noteOnce(const std::string& key, const std::string& text);

    FT_LibraryRec_* library_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::string boldFile_;
    Face* regular_ = nullptr;
    Face* bold_ = nullptr;
    bool boldTried_ = false;
    std::vector<std::unique_ptr<Face>> faces_; // every face opened, the fallbacks too
    std::vector<std::string> asked_;           // what the finder was asked, and its answer
    std::vector<std::string> noted_;
    FontFinder finder_;
    Note note_;
};

} // namespace qf::sdl
