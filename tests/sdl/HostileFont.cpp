/*
 * Takes a font file apart into its tables, swaps in a generated GSUB table and writes a new font
 * file around them. costlyGsub builds the table front to back, with offsets worked out beforehand
 * from the sizes of the parts, so the order of its writes has to match that arithmetic. The tables
 * are kept in a map by tag, which gives the directory and the data after it the same order.
 */
#include "HostileFont.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Font files are big-endian. Only the low 16 bits of v are kept, so offsets passed here have to
// stay below 65536.
void u16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void u32(Bytes& b, std::uint32_t v) {
    u16(b, v >> 16);
    u16(b, v & 0xffff);
}
unsigned at16(const Bytes& b, size_t i) {
    return static_cast<unsigned>(b[i] << 8 | b[i + 1]);
}
std::uint32_t at32(const Bytes& b, size_t i) {
    return static_cast<std::uint32_t>(at16(b, i)) << 16 | at16(b, i + 2);
}

Bytes costlyGsub(int features, int subtables) {
    const char* tags[] = {"liga", "ccmp", "calt", "clig", "rlig", "locl"};
    Bytes g;
    // Each offset counts from the start of the table that holds it: script and langSys from the
    // script list, feature from the feature list, featureList and lookupList from the start of
    // GSUB. With 100 features, featureList is 10 + 18 + 6 + 200 = 234, feature is 602 and
    // lookupList is 234 + 602 + 6 = 842.
    const unsigned scriptList = 10;
    const unsigned script = 2 + 2 * 6; // after the script list's two records
    const unsigned langSys = script + 4;
    const unsigned featureList = scriptList + langSys + 6 + 2 * static_cast<unsigned>(features);
    const unsigned feature = 2 + 6 * static_cast<unsigned>(features);
    const unsigned lookupList = featureList + feature + 6;
    u16(g, 1), u16(g, 0), u16(g, scriptList), u16(g, featureList), u16(g, lookupList);
    // ScriptList: DFLT and latn share one Script, whose default LangSys has every feature.
    u16(g, 2);
    for (const char* tag : {"DFLT", "latn"}) {
        g.insert(g.end(), tag, tag + 4);
        u16(g, script);
    }
    u16(g, 4), u16(g, 0);                                               // Script
    u16(g, 0), u16(g, 0xffff), u16(g, static_cast<unsigned>(features)); // LangSys
    for (int i = 0; i < features; ++i)
        u16(g, static_cast<unsigned>(i));
    // FeatureList: every feature the one lookup.
    u16(g, static_cast<unsigned>(features));
    for (int i = 0; i < features; ++i) {
        const char* tag = tags[i % 6];
        g.insert(g.end(), tag, tag + 4);
        u16(g, feature);
    }
    u16(g, 0), u16(g, 1), u16(g, 0); // Feature: no params, one lookup: 0
    // LookupList: one contextual lookup (type 5) whose subtables are all one subtable.
    u16(g, 1), u16(g, 4);
    u16(g, 5), u16(g, 0), u16(g, static_cast<unsigned>(subtables));
    // Counted from the start of the lookup: 6 bytes of header, then one 2-byte offset per
    // subtable. Repeating the same offset makes the lookup long while the file grows by only 2
    // bytes per subtable.
    const unsigned sub = 6 + 2 * static_cast<unsigned>(subtables);
    for (int i = 0; i < subtables; ++i)
        u16(g, sub);
    // Context format 3: any glyph, then a glyph of an empty coverage: never applies.
    u16(g, 3), u16(g, 2), u16(g, 0), u16(g, 10), u16(g, 20);
    // The subtable's header takes 10 bytes and this coverage another 10, hence the offsets 10 and
    // 20 written above.
    u16(g, 2), u16(g, 1), u16(g, 0), u16(g, 0xffff), u16(g, 0); // Coverage: every glyph
    u16(g, 1), u16(g, 0);                                       // Coverage: none
    return g;
}

} // namespace

std::vector<std::uint8_t> fontOfCostlyLayout(const std::string& realFont, int features,
                                             int subtables) {
    std::ifstream in(realFont, std::ios::binary);
    const Bytes font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as empty and ends here too, since the header alone takes
    // 12 bytes.
    if (font.size() < 12) return {};
    std::map<std::string, Bytes> tables;
    const unsigned count = at16(font, 4);
    for (unsigned i = 0; i < count; ++i) {
        const size_t rec = 12 + 16 * i;
        const std::string tag(font.begin() + static_cast<long>(rec),
                              font.begin() + static_cast<long>(rec + 4));
        const std::uint32_t off = at32(font, rec + 8), len = at32(font, rec + 12);
        tables[tag] = Bytes(font.begin() + off, font.begin() + off + len);
    }
    // Replaces the font's own GSUB or adds one if it had none, so the table count is taken only
    // afterwards.
    tables["GSUB"] = costlyGsub(features, subtables);
    Bytes out;
    u32(out, at32(font, 0));
    const auto n = static_cast<unsigned>(tables.size());
    // The directory's search fields need the largest power of two not above n: 17 tables give 16
    // and 4, written as 256, 4 and 16.
    unsigned pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n)
        pow2 *= 2, ++log2;
    u16(out, n), u16(out, pow2 * 16), u16(out, log2), u16(out, n * 16 - pow2 * 16);
    std::uint32_t offset = 12 + 16 * n;
    for (const auto& [tag, data] : tables) {
        out.insert(out.end(), tag.begin(), tag.end());
        // The checksum adds the table up as big-endian 32-bit words, wrapping on overflow, with
        // missing bytes at the end counted as zero.
        std::uint32_t sum = 0;
        for (size_t i = 0; i < data.size(); i += 4)
            for (size_t k = 0; k < 4; ++k)
                sum += static_cast<std::uint32_t>(i + k < data.size() ? data[i + k] : 0)
                       << (24 - 8 * k);
        u32(out, sum), u32(out, offset), u32(out, static_cast<std::uint32_t>(data.size()));
        // Rounds up to a multiple of four, so 13 bytes take 16. The padding in the loop below has
        // to agree, or later offsets would miss their tables.
        offset += static_cast<std::uint32_t>((data.size() + 3) & ~size_t(3));
    }
    for (const auto& [tag, data] : tables) {
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

bool writeFontOfCostlyLayout(const std::string& realFont, const std::string& path, int features,
                             int subtables) {
    const Bytes font = fontOfCostlyLayout(realFont, features, subtables);
    if (font.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()),
              static_cast<std::streamsize>(font.size()));
    return static_cast<bool>(out);
}
