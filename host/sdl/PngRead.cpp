/*
 * Turns PNG bytes into RGBA pixels, for 8-bit RGB or RGBA pictures without interlace. decodePng
 * walks the chunks, joins the image data, inflates it, undoes each row's filter and widens the
 * pixels to four bytes. It returns "" or the reason for failure; a failure can leave the new width
 * and height in `out`, but the pixels are written only at the end.
 */
#include "PngRead.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace qf::sdl {

namespace {

std::uint32_t get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties go to a, then b, then c, as the format demands. With a = 10, b = 20 and c = 12, p is
    // 18, the distances are 8, 2 and 6, and b is chosen.
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace

std::string decodePng(std::span<const std::uint8_t> bytes, RgbaPicture& out) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), sig, 8) != 0) return "not a PNG signature";
    size_t pos = 8;
    // These values fail the depth and colour test below, so a file with no IHDR is refused there.
    int depth = 0, colour = -1, channels = 0;
    std::vector<std::uint8_t> idat;
    bool ended = false;
    // Length, type and CRC take 12 bytes, the least a chunk can have.
    while (pos + 12 <= bytes.size()) {
        std::uint32_t len = get32(&bytes[pos]);
        if (pos + 12 + len > bytes.size()) return "a chunk runs past the end";
        std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
        const std::uint8_t* data = &bytes[pos + 8];
        uLong crc = crc32(0L, &bytes[pos + 4], len + 4);
        if (crc != get32(data + len)) return "bad CRC in chunk " + type;
        if (type == "IHDR") {
            out.width = static_cast<int>(get32(data));
            out.height = static_cast<int>(get32(data + 4));
            depth = data[8];
            colour = data[9];
            if (data[12] != 0) return "interlaced";
            // A size of 2^31 or more turns negative in the cast and is refused here too.
            if (out.width <= 0 || out.height <= 0 || out.width > 16384 || out.height > 16384)
                return "a size of " + std::to_string(out.width) + " x " +
                       std::to_string(out.height);
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at any byte, so it is inflated
            // only once joined.
            idat.insert(idat.end(), data, data + len);
        } else if (type == "IEND") {
            ended = true;
            break;
        }
        pos += 12 + len;
    }
    if (!ended) return "no IEND chunk";
    if (depth != 8 || (colour != 2 && colour != 6)) return "not 8-bit RGB or RGBA";
    channels = colour == 2 ? 3 : 4;
    size_t row = static_cast<size_t>(out.width) * static_cast<size_t>(channels);
    std::vector<std::uint8_t> raw((row + 1) * static_cast<size_t>(out.height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // Data too long for raw makes uncompress fail; data too short shows in rawSize.
    if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != raw.size())
        return "the image data does not inflate to its size";
    std::vector<std::uint8_t> img(row * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* in = &raw[static_cast<size_t>(y) * (row + 1)];
        std::uint8_t* cur = &img[static_cast<size_t>(y) * row];
        // Filters predict from finished bytes, so the row above must be decoded already and rows
        // go from top to bottom.
        const std::uint8_t* prev = y > 0 ? cur - row : nullptr;
        int filter = in[0];
        for (size_t i = 0; i < row; ++i) {
            int a = i >= static_cast<size_t>(channels) ? cur[i - static_cast<size_t>(channels)] : 0;
            int b = prev ? prev[i] : 0;
            int c = prev && i >= static_cast<size_t>(channels)
                        ? prev[i - static_cast<size_t>(channels)]
                        : 0;
            int x = in[1 + i];
            int v = filter == 0   ? x
                    : filter == 1 ? x + a
                    : filter == 2 ? x + b
                    : filter == 3 ? x + (a + b) / 2
                    : filter == 4 ? x + paeth(a, b, c)
                                  : -1;
            // The known filters add only non-negative numbers, so -1 can only mean an unknown one.
            if (v < 0) return "unknown filter " + std::to_string(filter);
            // Sums wrap at 256, so 200 + 100 = 300 gives 44.
            cur[i] = static_cast<std::uint8_t>(v & 0xff);
        }
    }
    const size_t pixels = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    out.rgba.resize(pixels * 4);
    for (size_t p = 0; p < pixels; ++p)
        for (size_t k = 0; k < 4; ++k)
            out.rgba[p * 4 + k] = k < static_cast<size_t>(channels)
                                      ? img[p * static_cast<size_t>(channels) + k]
                                      : std::uint8_t{255};
    return "";
}

} // namespace qf::sdl
