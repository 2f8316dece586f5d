// What a font's OpenType tables change in a line of glyphs, the part of it that the
// game's texts meet: ligatures (format 1 of the GSUB ligature lookups of 'ccmp' and
// 'liga') and kerning pairs (GPOS pair lookups of 'kern'), for one script's default
// language. The game asks for the font's default script ("DFLT"): the layout the
// window's text had when a shaper drew it with no script given, which for DejaVu Sans
// is one kerning lookup and no ligatures.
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
