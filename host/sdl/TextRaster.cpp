/*
 * Draws a line of UTF-8 text into a new SDL surface of white pixels whose alpha is the glyphs'
 * coverage. open() comes first and loads the regular face; the bold one is opened at the first
 * bold render(), which falls back to regular if that fails. render() turns the text into code
 * points and then glyphs, lets the font's layout substitute some, measures and places them in one
 * pass and draws them in a second. Each face reads its file through a stream that keeps the
 * descriptor open until the face is done.
 */
#include "TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qf::sdl {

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
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one. A stray
        // continuation byte matches nothing and gives -1.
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
            // Each continuation byte adds six bits: 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9.
            cp = cp << 6 | (d & 0x3f);
            ++n;
        }
        out.push_back(ok ? cp : 0xfffd);
        // After a broken sequence only its first byte is skipped, so 0xC3 followed by 'A' gives
        // U+FFFD and then 'A'.
        i += ok ? n : 1;
    }
    return out;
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

// The first call, without a buffer, only asks for the length. A table the font lacks gives an
// empty vector.
std::vector<std::uint8_t> sfntTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
    std::vector<std::uint8_t> bytes(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0) return {};
    return bytes;
}

} // namespace

// Faces go before the library: FT_Done_FreeType destroys those still open, and their pointers
// would then dangle.
TextRaster::~TextRaster() {
    for (Face& f : faces_)
        if (f.face) FT_Done_Face(f.face);
    if (library_) FT_Done_FreeType(library_);
}

std::string TextRaster::open(const std::string& regularFile, const std::string& boldFile) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return "FreeType could not start";
    }
    boldFile_ = boldFile;
    faces_[0].tried = true;
    return openFace(faces_[0], regularFile);
}

std::string TextRaster::openFace(Face& f, const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0) {
        ::close(fd);
        return "the file is empty";
    }
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(size);
    stream->descriptor.value = fd;
    stream->read = readAt;
    stream->close = closeStream; // FreeType calls it when the face is done, or fails
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    if (FT_Open_Face(library_, &args, 0, &f.face) != 0) {
        f.face = nullptr;
        return "FreeType cannot read it";
    }
    if (!FT_IS_SCALABLE(f.face)) return "it has no outlines";
    // Unicode: the full repertoire where the font has a map of it, else the basic one.
    FT_CharMap pick = nullptr;
    for (int i = 0; i < f.face->num_charmaps && !pick; ++i)
        if (f.face->charmaps[i]->platform_id == 3 && f.face->charmaps[i]->encoding_id == 10)
            pick = f.face->charmaps[i];
    for (int i = 0; i < f.face->num_charmaps && !pick; ++i) {
        const FT_CharMap m = f.face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
            pick = m;
    }
    // Without a match the charmap that FreeType selected on opening stays.
    if (pick) FT_Set_Charmap(f.face, pick);
    f.layout = std::make_unique<OpenTypeLayout>(sfntTable(f.face, TTAG_GSUB),
                                                sfntTable(f.face, TTAG_GPOS), "DFLT");
    return "";
}

bool TextRaster::setSize(Face& f, int size) {
    if (f.size == size) return true;
    // The size is in 26.6 units; a resolution of 0 means 72 dpi, so one point is one pixel.
    if (FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) != 0) return false;
    const FT_Fixed yScale = f.face->size->metrics.y_scale;
    f.ascent = ceil64(FT_MulFix(f.face->ascender, yScale));
    // The descender is negative below the baseline, so subtracting it adds its depth.
    f.height = ceil64(FT_MulFix(f.face->ascender - f.face->descender, yScale));
    // The kerning's scale: font units to 26.6 pixels as a shaper rounds it.
    const long long upem = f.face->units_per_EM;
    // First the em size in 26.6, then a 16.16 factor per font unit. Size 20 with 1000 units per em
    // gives 1280 and xMult 83886; a kerning of -50 units then comes to -64, one pixel to the left.
    const long long xScale =
        (static_cast<long long>(f.face->size->metrics.x_scale) * upem + (1 << 15)) >> 16;
    f.xMult = (xScale << 16) / upem;
    f.size = size;
    return true;
}

// The caller owns the returned surface. Null means there is nothing to draw or a step failed.
SDL_Surface* TextRaster::render(const std::string& utf8, int size, bool bold) {
    if (bold && !faces_[1].tried) {
        // Set before the attempt, so a bold file that fails is not opened again at every bold
        // text.
        faces_[1].tried = true;
        // openFace() can fail with the face still open, when it has no outlines; closing it here
        // makes the next line choose the regular face.
        if (library_ && !openFace(faces_[1], boldFile_).empty() && faces_[1].face) {
            FT_Done_Face(faces_[1].face);
            faces_[1].face = nullptr;
        }
    }
    Face& f = faces_[bold && faces_[1].face ? 1 : 0];
    if (!f.face || utf8.empty() || !setSize(f, size)) return nullptr;

    std::vector<std::uint32_t> glyphs;
    for (std::uint32_t cp : codePoints(utf8))
        glyphs.push_back(FT_Get_Char_Index(f.face, cp));
    f.layout->substitute(glyphs);

    // Where each glyph goes (26.6), and the box around them all (whole pixels).
    struct Placed {
        std::uint32_t glyph;
        long x;
    };
    std::vector<Placed> placed;
    std::vector<int> kern;
    long x = 0;
    // The box starts at the full line height, so short letters do not make a lower surface; glyphs
    // that reach beyond it enlarge it.
    int minX = 0, maxX = 0, minY = 0, maxY = f.height;
    const long top = static_cast<long>(f.ascent) * 64;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (FT_Load_Glyph(f.face, glyphs[i], kLoad) != 0) return nullptr;
        const FT_GlyphSlot slot = f.face->glyph;
        placed.push_back({glyphs[i], x});
        const int left = floor64(x) + slot->bitmap_left, up = floor64(top) - slot->bitmap_top;
        minX = std::min(minX, left);
        maxX = std::max(maxX, left + static_cast<int>(slot->bitmap.width));
        minY = std::min(minY, up);
        maxY = std::max(maxY, up + static_cast<int>(slot->bitmap.rows));
        FT_Fixed advance = 0;
        FT_Get_Advance(f.face, glyphs[i], kLoad, &advance);
        // The advance is 16.16; dropping ten bits with rounding gives 26.6: 8.5 pixels, 557056,
        // becomes 544.
        x += static_cast<long>((advance + (1 << 9)) >> 10);
        if (i + 1 < glyphs.size()) {
            f.layout->kerning(glyphs[i], glyphs[i + 1], kern);
            for (int v : kern)
                x += static_cast<long>((v * f.xMult + 32768) >> 16);
        }
    }
    // Counts the last advance too, so trailing spaces widen the surface although they have no ink.
    maxX = std::max(maxX, floor64(x));
    const int width = maxX - minX, height = maxY - minY;
    if (width <= 0 || height <= 0) return nullptr;
    // Ink left of or above the origin shifts everything: a minX of -2 moves all glyphs two pixels
    // right.
    const int startX = minX < 0 ? -minX : 0, startY = minY < 0 ? -minY : 0;

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int row = 0; row < height; ++row) {
        auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + row * s->pitch);
        // Transparent white: drawing then only has to set alpha, and soft edges keep a white
        // colour.
        std::fill(p, p + width, 0x00ffffffu);
    }
    for (const Placed& g : placed) {
        // The face has a single glyph slot, overwritten by each load, so the measuring pass left
        // nothing to draw from.
        if (FT_Load_Glyph(f.face, g.glyph, kLoad) != 0 ||
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = f.face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0) continue;
        const int gx = startX + floor64(g.x) + slot->bitmap_left;
        const int gy = startY + floor64(top) - slot->bitmap_top;
        for (int row = 0; row < static_cast<int>(b.rows); ++row) {
            const int y = gy + row;
            if (y < 0 || y >= height) continue;
            const unsigned char* src = b.buffer + row * b.pitch;
            auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int col = 0; col < static_cast<int>(b.width); ++col) {
                const int px = gx + col;
                // OR leaves the white untouched and, where glyphs overlap, never lowers the alpha
                // already there: 0x80 and 0x40 give 0xC0.
                if (px >= 0 && px < width) dst[px] |= static_cast<Uint32>(src[col]) << 24;
            }
        }
    }
    return s;
}

} // namespace qf::sdl
