#include "TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qf::sdl {

struct TextRaster::Face {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    std::string file;
    int index = 0;
    bool bold = false;
    std::string language; // what a fallback was found for ("" for the game's face)
    bool laysOut = true;  // its layout is within the work allowed
    int size = 0;
    int ascent = 0, height = 0; // whole pixels
    ~Face() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
    bool has(std::uint32_t cp) const { return FT_Get_Char_Index(face, cp) != 0; }
};

namespace {

// 26.6 fixed point to whole pixels.
int floor64(long v) {
    // Masking rounds down for negative values too: -1 becomes -64 and gives -1, where plain
    // division would give 0.
    return static_cast<int>((v & -64) / 64);
}
// Any fraction rounds up: 64 gives 1, 65 gives 2.
int ceil64(long v) {
    return floor64(v + 63);
}

// Unhinted outlines: no hinter, the shapes as drawn.
constexpr FT_Int32 kLoad = FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING;

// The text's code points; a byte that starts no character stands for U+FFFD.
std::vector<std::uint32_t> codePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        std::uint32_t cp = extra == 0   ? c
                           : extra == 1 ? c & 0x1f
                           : extra == 2 ? c & 0x0f
                                        : c & 0x07;
        size_t n = 1;
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 2) {
                ok = false;
                break;
            }
            cp = cp << 6 | (d & 0x3f);
            ++n;
        }
        out.push_back(ok && cp <= 0x10ffff ? cp : 0xfffd);
        i += ok ? n : 1;
    }
    return out;
}

// Characters drawn as nothing: controls, and the marks that only steer a layout (joiners,
// direction marks, variation selectors).
bool invisible(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || c == 0x34f || c == 0x61c ||
           (c >= 0x115f && c <= 0x1160) || (c >= 0x17b4 && c <= 0x17b5) ||
           (c >= 0x180b && c <= 0x180f) || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) ||
           (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff || (c >= 0xe0000 && c <= 0xe0fff);
}

// The font file read as FreeType asks for its parts, not mapped whole into memory: only
// the tables and glyphs it reads take memory.
unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                     unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1; // a seek: nonzero is an error
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        // pread may return less than asked, hence the loop. At the end of the file or on an error
        // the short count is returned, which tells FreeType that the read failed.
        ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

// The stream owns both the descriptor and its own memory, allocated in openFace().
void closeStream(FT_Stream stream) {
    ::close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

// How many subtables the lookups of a GSUB or GPOS table hold (what is beyond the
// table's end counts as nothing).
long subtables(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length < 10) return 0;
    std::vector<std::uint8_t> t(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, t.data(), &length) != 0) return 0;
    auto u16 = [&](size_t at) -> size_t {
        return at + 2 <= t.size() ? static_cast<size_t>(t[at] << 8 | t[at + 1]) : 0;
    };
    const size_t list = u16(8);
    const size_t lookups = u16(list);
    long total = 0;
    for (size_t i = 0; i < lookups; ++i) {
        const size_t lookup = list + u16(list + 2 + 2 * i);
        total += static_cast<long>(u16(lookup + 4));
    }
    return total;
}

bool isKana(std::uint32_t c) {
    return (c >= 0x3040 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) ||
           (c >= 0xff66 && c <= 0xff9f);
}

// The language whose letters a run of Chinese characters most likely is, from the
// player's locale when it names one of the languages that write them.
std::string hanLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        const std::string s = v;
        if (s.rfind("ja", 0) == 0) return "ja";
        if (s.rfind("ko", 0) == 0) return "ko";
        if (s.rfind("zh_TW", 0) == 0 || s.rfind("zh_HK", 0) == 0) return "zh-tw";
        return "zh-cn";
    }
    return "zh-cn";
}

// The language a font is asked for when it draws a run of `script`: what picks the
// right letter forms of a CJK collection, or the usual font of a script.
std::string languageOf(hb_script_t script, const std::vector<std::uint32_t>& text) {
    switch (script) {
    case HB_SCRIPT_ARABIC:
        return "ar";
    case HB_SCRIPT_HEBREW:
        return "he";
    case HB_SCRIPT_DEVANAGARI:
        return "hi";
    case HB_SCRIPT_BENGALI:
        return "bn";
    case HB_SCRIPT_TAMIL:
        return "ta";
    case HB_SCRIPT_THAI:
        return "th";
    case HB_SCRIPT_HANGUL:
        return "ko";
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
        return "ja";
    case HB_SCRIPT_HAN:
        return std::any_of(text.begin(), text.end(), isKana) ? "ja" : hanLanguage();
    default:
        return "";
    }
}

// The family a run in `language` is best drawn in where it is installed: Noto's sans-serif
// faces of the scripts the game's face lacks, plain like the game's own (fontconfig's own
// first choice for Arabic can be a Kufi, whose final yeh has no dots).
std::string familyFor(const std::string& language) {
    static const std::pair<const char*, const char*> families[] = {
        {"ar", "Noto Sans Arabic"},    {"he", "Noto Sans Hebrew"}, {"hi", "Noto Sans Devanagari"},
        {"bn", "Noto Sans Bengali"},   {"ta", "Noto Sans Tamil"},  {"th", "Noto Sans Thai"},
        {"ja", "Noto Sans CJK JP"},    {"ko", "Noto Sans CJK KR"}, {"zh-cn", "Noto Sans CJK SC"},
        {"zh-tw", "Noto Sans CJK TC"},
    };
    for (const auto& [lang, family] : families)
        if (language == lang) return family;
    return "";
}

// The scripts the game's own face is drawn in (where it has the letters).
bool gameFaceScript(hb_script_t s) {
    return s == HB_SCRIPT_LATIN || s == HB_SCRIPT_GREEK || s == HB_SCRIPT_CYRILLIC ||
           s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

} // namespace

TextRaster::TextRaster() = default;

TextRaster::~TextRaster() {
    faces_.clear();
    if (buffer_) hb_buffer_destroy(buffer_);
    if (library_) FT_Done_FreeType(library_);
}

void TextRaster::noteOnce(const std::string& key, const std::string& text) {
    if (std::find(noted_.begin(), noted_.end(), key) != noted_.end()) return;
    noted_.push_back(key);
    if (note_) note_(text);
}

std::string TextRaster::open(const std::string& regularFile, const std::string& boldFile) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return "FreeType could not start";
    }
    buffer_ = hb_buffer_create();
    if (!hb_buffer_allocation_successful(buffer_)) return "HarfBuzz could not start";
    boldFile_ = boldFile;
    std::string why;
    regular_ = openFace(regularFile, 0, why);
    return why;
}

TextRaster::Face* TextRaster::openFace(const std::string& file, int index, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0) {
        ::close(fd);
        why = "the file is empty";
        return nullptr;
    }
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(size);
    stream->descriptor.value = fd;
    stream->read = readAt;
    stream->close = closeStream; // FreeType calls it when the face is done, or fails
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    auto f = std::make_unique<Face>();
    f->file = file;
    f->index = index;
    if (FT_Open_Face(library_, &args, index, &f->face) != 0) {
        f->face = nullptr;
        why = "FreeType cannot read it";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(f->face)) {
        why = "it has no outlines";
        return nullptr;
    }
    // Unicode: the full repertoire where the font has a map of it, else the basic one.
    FT_CharMap pick = nullptr;
    for (int i = 0; i < f->face->num_charmaps && !pick; ++i)
        if (f->face->charmaps[i]->platform_id == 3 && f->face->charmaps[i]->encoding_id == 10)
            pick = f->face->charmaps[i];
    for (int i = 0; i < f->face->num_charmaps && !pick; ++i) {
        const FT_CharMap m = f->face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
            pick = m;
    }
    if (pick) FT_Set_Charmap(f->face, pick);
    const long work = subtables(f->face, TTAG_GSUB) + subtables(f->face, TTAG_GPOS);
    if (work > kMostSubtables) {
        f->laysOut = false;
        noteOnce("font " + file, "text: the font " + file + " has " + std::to_string(work) +
                                     " layout subtables, more than the " +
                                     std::to_string(kMostSubtables) +
                                     " allowed: its letters are drawn without its layout");
    } else {
        f->hb = hb_ft_font_create_referenced(f->face);
        hb_ft_font_set_load_flags(f->hb, kLoad);
    }
    faces_.push_back(std::move(f));
    why.clear();
    return faces_.back().get();
}

bool TextRaster::setSize(Face& f, int size) {
    if (f.size == size) return true;
    if (FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) != 0) return false;
    const FT_Fixed yScale = f.face->size->metrics.y_scale;
    f.ascent = ceil64(FT_MulFix(f.face->ascender, yScale));
    f.height = ceil64(FT_MulFix(f.face->ascender - f.face->descender, yScale));
    if (f.hb) hb_ft_font_changed(f.hb);
    f.size = size;
    return true;
}

TextRaster::Face* TextRaster::faceFor(const std::vector<std::uint32_t>& letters, int scriptTag,
                                      bool bold, const std::vector<std::uint32_t>& text) {
    const auto script = static_cast<hb_script_t>(scriptTag);
    Face* game = bold && bold_ ? bold_ : regular_;
    auto hasAll = [&](const Face* f) {
        return std::all_of(letters.begin(), letters.end(),
                           [&](std::uint32_t c) { return f->has(c); });
    };
    if (letters.empty() || (gameFaceScript(script) && hasAll(game))) return game;
    const std::string language = languageOf(script, text);
    for (const auto& f : faces_)
        if (f.get() != regular_ && f.get() != bold_ && f->bold == bold && f->language == language &&
            hasAll(f.get()))
            return f.get();
    // Not the game's face's family ("DejaVu Sans") nor its siblings ("DejaVu Sans Mono").
    const std::string& family = gameFontFamily().name;
    const std::string otherThan = family.substr(0, family.find(' '));
    std::string key = language + (bold ? "b" : "r");
    for (std::uint32_t c : letters)
        key += std::to_string(c) + ",";
    if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) {
        asked_.push_back(key);
        const FontFile found =
            finder_ ? finder_(letters, language, bold)
                    : fontWithLetters(letters, language, bold, familyFor(language), otherThan);
        if (!found.path.empty()) {
            Face* f = nullptr;
            for (const auto& open : faces_)
                if (open->file == found.path && open->index == found.index) f = open.get();
            std::string why;
            if (!f) f = openFace(found.path, found.index, why);
            if (f) {
                if (f != regular_ && f != bold_) {
                    f->bold = bold;
                    f->language = language;
                }
                if (hasAll(f)) return f;
            } else {
                noteOnce("font " + found.path,
                         "text: the font " + found.path + " cannot be opened: " + why);
            }
        }
    }
    if (!hasAll(game)) {
        std::string hex;
        char one[12];
        for (size_t i = 0; i < letters.size() && i < 4; ++i) {
            std::snprintf(one, sizeof one, "%sU+%04X", i ? " " : "", letters[i]);
            hex += one;
        }
        noteOnce("letters " + key, "text: no font has all of " + hex +
                                       (letters.size() > 4 ? " ..." : "") + ": they are drawn in " +
                                       game->file);
    }
    return game;
}

TextRaster::Line TextRaster::layOut(const std::string& utf8, int size, bool bold,
                                    std::vector<Glyph>& glyphs) {
    Line line;
    if (bold && !boldTried_) {
        boldTried_ = true;
        std::string why;
        if (library_ && regular_) bold_ = openFace(boldFile_, 0, why);
    }
    Face* game = bold && bold_ ? bold_ : regular_;
    if (!game || utf8.empty() || !setSize(*game, size)) return line;

    const std::vector<std::uint32_t> text = codePoints(utf8);
    const size_t n = text.size();
    const bool unlaid = n > kMostLetters;
    if (unlaid)
        noteOnce("long", "text: a text of " + std::to_string(n) + " letters is more than the " +
                             std::to_string(kMostLetters) +
                             " laid out at once: drawn without layout");

    // The direction of each letter (FriBidi: the Unicode bidirectional algorithm), the
    // paragraph's from its first strong letter.
    std::vector<FriBidiLevel> levels(n, 0);
    {
        std::vector<FriBidiCharType> types(n);
        std::vector<FriBidiBracketType> brackets(n);
        const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
        const auto len = static_cast<FriBidiStrIndex>(n);
        fribidi_get_bidi_types(chars, len, types.data());
        fribidi_get_bracket_types(chars, len, types.data(), brackets.data());
        FriBidiParType base = FRIBIDI_PAR_ON;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base,
                                                levels.data()) == 0)
            std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
        line.rightToLeft = FRIBIDI_IS_RTL(base);
    }
    // The script of each letter: a common one (a space, a digit, a stop) belongs to the
    // run it stands in.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    for (size_t i = 0; i < n; ++i)
        scripts[i] = hb_unicode_script(unicode, text[i]);
    auto common = [](hb_script_t s) {
        return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
    };
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; ++i) {
        if (common(scripts[i]))
            scripts[i] = last;
        else
            last = scripts[i];
    }
    for (size_t i = n; i-- > 0;) { // those before the first letter of a script
        if (!common(scripts[i]))
            last = scripts[i];
        else if (!common(last))
            scripts[i] = last;
    }

    // Runs of one direction and one script, in the order they are read.
    struct Item {
        size_t first, last;
        FriBidiLevel level;
        hb_script_t script;
        Face* face = nullptr;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && levels[j] == levels[i] && scripts[j] == scripts[i])
            ++j;
        items.push_back({i, j, levels[i], scripts[i]});
        i = j;
    }
    // Each run's face is found for its script's own letters: the spaces, digits and stops
    // in it are drawn in that face where it has them. One it lacks (a middle dot in a line
    // of Arabic) stands apart in a face that has it, the game's first, rather than sending
    // the whole run to some face that has both: the letters of a script keep one face,
    // line after line.
    auto inCommon = [&](size_t i) {
        return common(hb_unicode_script(unicode, text[i])) && !invisible(text[i]);
    };
    auto lettersOf = [&](size_t from, size_t to, bool commonOnes) {
        std::vector<std::uint32_t> letters;
        for (size_t i = from; i < to; ++i)
            if (!invisible(text[i]) && text[i] != ' ' && inCommon(i) == commonOnes &&
                std::find(letters.begin(), letters.end(), text[i]) == letters.end())
                letters.push_back(text[i]);
        std::sort(letters.begin(), letters.end());
        return letters;
    };
    std::vector<Item> pieces;
    for (const Item& it : items) {
        std::vector<std::uint32_t> own = lettersOf(it.first, it.last, false);
        if (own.empty()) {
            pieces.push_back(it);
            pieces.back().face = faceFor(lettersOf(it.first, it.last, true),
                                         static_cast<int>(it.script), bold, text);
            continue;
        }
        Face* face = faceFor(own, static_cast<int>(it.script), bold, text);
        auto apart = [&](size_t i) { return inCommon(i) && text[i] != ' ' && !face->has(text[i]); };
        for (size_t i = it.first; i < it.last;) {
            size_t j = i + 1;
            while (j < it.last && apart(j) == apart(i))
                ++j;
            Item piece{i, j, it.level, it.script, face};
            if (apart(i))
                piece.face =
                    faceFor(lettersOf(i, j, true), static_cast<int>(HB_SCRIPT_COMMON), bold, text);
            pieces.push_back(piece);
            i = j;
        }
    }
    items = std::move(pieces);
    // The order they are seen in: from the highest level down to the lowest odd one,
    // each stretch at that level or above reversed.
    int high = 0, lowOdd = 1000;
    for (const Item& it : items) {
        high = std::max(high, static_cast<int>(it.level));
        if (it.level % 2) lowOdd = std::min(lowOdd, static_cast<int>(it.level));
    }
    for (int level = high; level >= lowOdd && level > 0; --level)
        for (size_t i = 0; i < items.size();) {
            if (items[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < items.size() && items[j].level >= level)
                ++j;
            std::reverse(items.begin() + static_cast<long>(i),
                         items.begin() + static_cast<long>(j));
            i = j;
        }

    long pen = 0;
    for (const Item& it : items) {
        Face& f = *it.face;
        if (!setSize(f, size)) continue;
        const bool rtl = it.level % 2;
        Run run;
        run.font = f.file;
        run.rightToLeft = rtl;
        run.first = it.first;
        run.last = it.last;
        run.laidOut = f.hb && !unlaid;
        const long start = pen;
        if (run.laidOut) {
            hb_buffer_clear_contents(buffer_);
            hb_buffer_add_codepoints(buffer_, text.data(), static_cast<int>(n),
                                     static_cast<unsigned>(it.first),
                                     static_cast<int>(it.last - it.first));
            hb_buffer_set_direction(buffer_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer_, it.script);
            if (!f.language.empty())
                hb_buffer_set_language(buffer_, hb_language_from_string(f.language.c_str(), -1));
            hb_shape(f.hb, buffer_, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, nullptr);
            for (unsigned g = 0; g < count; ++g) {
                glyphs.push_back({&f, info[g].codepoint, pen + pos[g].x_offset, pos[g].y_offset});
                run.glyphs.push_back(info[g].codepoint);
                pen += pos[g].x_advance;
            }
        } else {
            // Unlaid: each letter's own glyph at its advance, in the order it is seen.
            for (size_t k = 0; k < it.last - it.first; ++k) {
                const std::uint32_t c = text[rtl ? it.last - 1 - k : it.first + k];
                if (invisible(c)) continue;
                const FT_UInt id = FT_Get_Char_Index(f.face, c);
                glyphs.push_back({&f, id, pen, 0});
                run.glyphs.push_back(id);
                FT_Fixed advance = 0;
                FT_Get_Advance(f.face, id, kLoad, &advance);
                pen += static_cast<long>((advance + (1 << 9)) >> 10);
            }
        }
        run.x = floor64(start);
        run.width = floor64(pen) - run.x;
        line.runs.push_back(std::move(run));
    }
    line.width = std::max(0, floor64(pen));
    line.height = game->height;
    return line;
}

void TextRaster::prepare() {
    for (bool bold : {false, true})
        measure("Ag", 16, bold);
}

TextRaster::Line TextRaster::measure(const std::string& utf8, int size, bool bold) {
    std::vector<Glyph> glyphs;
    Line line = layOut(utf8, size, bold, glyphs);
    if (line.width <= 0 || line.height <= 0) line.width = line.height = 0;
    return line;
}

SDL_Surface* TextRaster::render(const std::string& utf8, int size, bool bold, Line* laid) {
    std::vector<Glyph> glyphs;
    Line line = layOut(utf8, size, bold, glyphs);
    if (line.width <= 0 || line.height <= 0) line.width = line.height = 0;
    if (laid) *laid = line;
    if (line.width == 0) return nullptr;
    const Face* game = bold && bold_ ? bold_ : regular_;
    const int width = line.width, height = line.height;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int row = 0; row < height; ++row) {
        auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + row * s->pitch);
        std::fill(p, p + width, 0x00ffffffu);
    }
    // Every glyph on the game face's baseline; what reaches beyond the line is cut.
    const long top = static_cast<long>(game->ascent) * 64;
    for (const Glyph& g : glyphs) {
        FT_Face face = g.face->face;
        if (FT_Load_Glyph(face, g.id, kLoad) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0) continue;
        const int gx = floor64(g.x) + slot->bitmap_left;
        const int gy = floor64(top - g.y) - slot->bitmap_top;
        for (int row = 0; row < static_cast<int>(b.rows); ++row) {
            const int y = gy + row;
            if (y < 0 || y >= height) continue;
            const unsigned char* src = b.buffer + row * b.pitch;
            auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int col = 0; col < static_cast<int>(b.width); ++col) {
                const int px = gx + col;
                if (px >= 0 && px < width) dst[px] |= static_cast<Uint32>(src[col]) << 24;
            }
        }
    }
    return s;
}

} // namespace qf::sdl
