// What a font's OpenType tables change in a line of glyphs, the part of it that the
// game's texts meet: its ligatures (fi, fl, ff, ...) and its kerning pairs, read from the
// GSUB and GPOS tables for the font's default script and language. Layout without a
// shaping library: the same tables, applied in the same order a shaper applies them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qf::sdl {

class OpenTypeLayout {
  public:
    // `gsub`, `gpos`: the tables' bytes (either may be empty); `script`: the script whose
    // default language is used ("DFLT" for text of no script in particular).
    OpenTypeLayout(std::vector<std::uint8_t> gsub, std::vector<std::uint8_t> gpos,
                   const char* script);

    // Replaces runs of glyphs by the font's ligatures (its 'liga' and 'ccmp' features).
    void substitute(std::vector<std::uint32_t>& glyphs) const;
    // The kerning between two glyphs ('kern'): what to add to the first one's advance, in
    // font units, one figure per kerning lookup (each is scaled and rounded by itself).
    void kerning(std::uint32_t first, std::uint32_t second, std::vector<int>& adjustments) const;

  private:
    struct Table {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint16_t> lookups; // of the features wanted, in the order applied
    };
    static void pick(Table& t, const char* script, const std::vector<std::string>& features);

    Table gsub_, gpos_;
};

} // namespace qf::sdl
