/*
 * Applies a font's ligatures to a row of glyph numbers and reads its pair kerning, straight from
 * the bytes of the GSUB and GPOS tables. The constructor keeps the tables and has pick list, once,
 * the lookups that the script's wanted features name. substitute and kerning then walk those
 * lookups: subtables opens each one, coverage says whether a glyph is concerned and at which
 * index, and that index or the glyphs' classes lead to the ligature set or the kerning value.
 */
#include "OpenTypeLayout.h"

#include <algorithm>
#include <cstring>

namespace qf::sdl {

namespace {

// Big-endian reads that never leave the table: a damaged font lays out plainly.
struct Bytes {
    const std::vector<std::uint8_t>& b;
    std::uint32_t u16(size_t at) const {
        // Past the end a read gives 0, so a count found there ends its loop and a format found
        // there matches nothing.
        return at + 2 <= b.size() ? static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]) : 0;
    }
    std::int32_t s16(size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(size_t at) const { return u16(at) << 16 | u16(at + 2); }
    bool tag(size_t at, const char* t) const {
        return at + 4 <= b.size() && std::memcmp(&b[at], t, 4) == 0;
    }
};

// The index of `glyph` in a coverage table, or -1.
int coverage(const Bytes& t, size_t at, std::uint32_t glyph) {
    const std::uint32_t format = t.u16(at), count = t.u16(at + 2);
    if (format == 1) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (t.u16(at + 4 + 2 * i) == glyph) return static_cast<int>(i);
    } else if (format == 2) {
        for (std::uint32_t i = 0; i < count; ++i) {
            size_t r = at + 4 + 6 * i;
            // A range holds its first glyph, its last glyph and the index of the first: for 40 to
            // 45 starting at 7, glyph 42 gives 7 + 42 - 40 = 9.
            if (glyph >= t.u16(r) && glyph <= t.u16(r + 2))
                return static_cast<int>(t.u16(r + 4) + glyph - t.u16(r));
        }
    }
    return -1;
}

// The class of `glyph` in a class definition table (0 when it has none).
std::uint32_t glyphClass(const Bytes& t, size_t at, std::uint32_t glyph) {
    const std::uint32_t format = t.u16(at);
    if (format == 1) {
        const std::uint32_t start = t.u16(at + 2), count = t.u16(at + 4);
        if (glyph >= start && glyph < start + count) return t.u16(at + 6 + 2 * (glyph - start));
    } else if (format == 2) {
        const std::uint32_t count = t.u16(at + 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            size_t r = at + 4 + 6 * i;
            if (glyph >= t.u16(r) && glyph <= t.u16(r + 2)) return t.u16(r + 4);
        }
    }
    return 0;
}

// A lookup's subtables, with extension subtables (type 7 or 9) opened: (type, offset).
std::vector<std::pair<std::uint32_t, size_t>> subtables(const Bytes& t, size_t lookup,
                                                        std::uint32_t extension) {
    std::vector<std::pair<std::uint32_t, size_t>> out;
    const std::uint32_t type = t.u16(lookup), count = t.u16(lookup + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        size_t at = lookup + t.u16(lookup + 6 + 2 * i);
        // An extension subtable holds the real type and a 32-bit offset from its own start, for
        // data that a 16-bit offset cannot reach.
        if (type == extension)
            out.push_back({t.u16(at + 2), at + t.u32(at + 4)});
        else
            out.push_back({type, at});
    }
    return out;
}

size_t lookupAt(const Bytes& t, std::uint32_t index) {
    size_t list = t.u16(8);
    return list + t.u16(list + 2 + 2 * index);
}

int valueSize(std::uint32_t format) {
    int n = 0;
    // Each set bit of the low byte stands for one 16-bit field, so format 0x5 takes 4 bytes.
    for (std::uint32_t f = format & 0xff; f; f >>= 1)
        n += static_cast<int>(f & 1);
    return 2 * n;
}

// The horizontal advance in a value record of that format (0 when it has none).
int xAdvance(const Bytes& t, size_t at, std::uint32_t format) {
    if (!(format & 0x4)) return 0;
    // Fields lie in bit order, so those of bits 0x1 and 0x2 come before the advance: in format 0x5
    // it is 2 bytes in.
    return t.s16(at + static_cast<size_t>(valueSize(format & 0x3)));
}

} // namespace

OpenTypeLayout::OpenTypeLayout(std::vector<std::uint8_t> gsub, std::vector<std::uint8_t> gpos,
                               const char* script) {
    gsub_.bytes = std::move(gsub);
    gpos_.bytes = std::move(gpos);
    pick(gsub_, script, {"ccmp", "liga"});
    pick(gpos_, script, {"kern"});
}

void OpenTypeLayout::pick(Table& table, const char* script,
                          const std::vector<std::string>& features) {
    const Bytes t{table.bytes};
    if (table.bytes.size() < 10) return;
    const size_t scripts = t.u16(4), featureList = t.u16(6);
    // The script asked for, else the default one.
    size_t found = 0;
    // Offset 0 is the table's own header, so it can stand for a script not found yet.
    for (const char* want : {script, "DFLT"}) {
        for (std::uint32_t i = 0, n = t.u16(scripts); i < n && !found; ++i)
            if (t.tag(scripts + 2 + 6 * i, want)) found = scripts + t.u16(scripts + 6 + 6 * i);
        if (found) break;
    }
    // The script's first field leads to its default language; when that is 0, or no script was
    // found, the lookup list stays empty and the table changes nothing.
    if (!found || !t.u16(found)) return;
    const size_t langSys = found + t.u16(found);
    for (std::uint32_t i = 0, n = t.u16(langSys + 4); i < n; ++i) {
        const std::uint32_t feature = t.u16(langSys + 6 + 2 * i);
        const size_t record = featureList + 2 + 6 * feature;
        bool wanted = false;
        for (const std::string& f : features)
            wanted = wanted || t.tag(record, f.c_str());
        if (!wanted) continue;
        const size_t at = featureList + t.u16(record + 4);
        for (std::uint32_t k = 0, m = t.u16(at + 2); k < m; ++k)
            table.lookups.push_back(static_cast<std::uint16_t>(t.u16(at + 4 + 2 * k)));
    }
    // A shaper applies a stage's lookups in the order of their indices, each once.
    std::sort(table.lookups.begin(), table.lookups.end());
    // unique drops only equal neighbours, so it needs the sort: 3, 1, 3 becomes 1, 3, 3 and then
    // 1, 3.
    table.lookups.erase(std::unique(table.lookups.begin(), table.lookups.end()),
                        table.lookups.end());
}

void OpenTypeLayout::substitute(std::vector<std::uint32_t>& glyphs) const {
    const Bytes t{gsub_.bytes};
    // Each lookup goes over the whole row before the next starts, so a later one can join
    // ligatures made by an earlier one.
    for (std::uint16_t lookup : gsub_.lookups) {
        const auto subs = subtables(t, lookupAt(t, lookup), 7);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            for (const auto& [type, at] : subs) {
                if (type != 4 || t.u16(at) != 1) continue; // ligatures, format 1 only
                const int first = coverage(t, at + t.u16(at + 2), glyphs[i]);
                if (first < 0 || static_cast<std::uint32_t>(first) >= t.u16(at + 4)) continue;
                const size_t set = at + t.u16(at + 6 + 2 * static_cast<size_t>(first));
                bool done = false;
                // The first ligature that matches wins, so the font's order decides between a
                // longer and a shorter one.
                for (std::uint32_t l = 0, n = t.u16(set); l < n && !done; ++l) {
                    const size_t lig = set + t.u16(set + 2 + 2 * l);
                    const std::uint32_t parts = t.u16(lig + 2);
                    // parts counts the first glyph too, which coverage has already matched; a 0
                    // would turn the range erased below backwards.
                    if (parts == 0 || i + parts > glyphs.size()) continue;
                    bool match = true;
                    for (std::uint32_t c = 1; c < parts && match; ++c)
                        match = glyphs[i + c] == t.u16(lig + 4 + 2 * (c - 1));
                    if (!match) continue;
                    glyphs[i] = t.u16(lig);
                    // With i = 5 and parts = 3, glyphs 6 and 7 go and the ligature stays at 5.
                    glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 glyphs.begin() + static_cast<std::ptrdiff_t>(i + parts));
                    done = true;
                }
                if (done) break; // the first subtable that applies is the lookup's answer
            }
        }
    }
}

void OpenTypeLayout::kerning(std::uint32_t first, std::uint32_t second,
                             std::vector<int>& adjustments) const {
    adjustments.clear();
    const Bytes t{gpos_.bytes};
    for (std::uint16_t lookup : gpos_.lookups) {
        for (const auto& [type, at] : subtables(t, lookupAt(t, lookup), 9)) {
            if (type != 2) continue;
            const int index = coverage(t, at + t.u16(at + 2), first);
            if (index < 0) continue;
            const std::uint32_t format = t.u16(at), f1 = t.u16(at + 4), f2 = t.u16(at + 6);
            const size_t record = static_cast<size_t>(valueSize(f1) + valueSize(f2));
            if (format == 1) {
                if (static_cast<std::uint32_t>(index) >= t.u16(at + 8)) continue;
                const size_t set = at + t.u16(at + 10 + 2 * static_cast<size_t>(index));
                bool found = false;
                for (std::uint32_t p = 0, n = t.u16(set); p < n; ++p) {
                    // An entry is the second glyph's number and both value records: with f1 = 4
                    // and f2 = 0, entries are 2 + 2 = 4 bytes apart.
                    const size_t pair = set + 2 + p * (2 + record);
                    if (t.u16(pair) != second) continue;
                    adjustments.push_back(xAdvance(t, pair + 2, f1));
                    found = true;
                    break;
                }
                if (!found) continue; // not this subtable's pair: the next one may have it
                break;
            }
            if (format == 2) {
                const std::uint32_t c1 = glyphClass(t, at + t.u16(at + 8), first);
                const std::uint32_t c2 = glyphClass(t, at + t.u16(at + 10), second);
                const std::uint32_t n1 = t.u16(at + 12), n2 = t.u16(at + 14);
                if (c1 >= n1 || c2 >= n2) continue;
                // The values form a grid, a row per first class and a column per second: with n2 =
                // 5, c1 = 2, c2 = 3 and 2-byte records, the value is 16 + 13 * 2 = 42 bytes in.
                adjustments.push_back(xAdvance(t, at + 16 + (c1 * n2 + c2) * record, f1));
                // Even an adjustment of 0 ends the lookup, so later subtables cannot add a second
                // figure for it.
                break;
            }
        }
    }
}

} // namespace qf::sdl
