/*
 * Encodes an RGB picture as PNG bytes and puts them in place of a file in one step. encodePng
 * filters the rows, compresses them and wraps the result in chunks; an empty vector means that the
 * compression failed. writePng checks the picture's size and the target first, then writes a .part
 * file and renames it. A failure once that file is open removes it again.
 */
#include "Png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf::sdl {

namespace {

std::string kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (S_ISSOCK(st.st_mode)) return "it is a socket";
    return "it is not a regular file";
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, const char type[5],
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here.
    size_t crcFrom = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + crcFrom, static_cast<uInt>(out.size() - crcFrom));
    put32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    size_t row = static_cast<size_t>(width) * 3;
    // Each row starts with its filter byte; "up" (2) suits flat screens of colour well.
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Nothing here checks that rgb is long enough; writePng does so before it calls.
        const std::uint8_t* cur = rgb.data() + static_cast<size_t>(y) * row;
        if (y == 0) {
            raw.push_back(0);
            raw.insert(raw.end(), cur, cur + row);
            continue;
        }
        const std::uint8_t* prev = cur - row;
        raw.push_back(2);
        // Differences wrap at 256: a 10 below a 250 is stored as 16, and a reader gets 250 + 16 =
        // 266, which is 10 again.
        for (size_t i = 0; i < row; ++i)
            raw.push_back(static_cast<std::uint8_t>(cur[i] - prev[i]));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // packedSize goes in as the room available and comes back as the length used, hence the resize
    // below.
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit, truecolour, deflate, filters, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

std::string writePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgb) {
    // The signs are checked first, since a negative number cast to size_t would become huge.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return "no picture to save to " + path;
    // Only a regular file is replaced: a device, a pipe or a folder of that name stays.
    struct stat st {};
    // stat follows a link, so a link to a regular file passes, and the rename then replaces the
    // link itself.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return "cannot write " + path + ": " + kindOf(st) + ", not a regular file";
    std::vector<std::uint8_t> bytes = encodePng(width, height, rgb);
    if (bytes.empty()) return "could not compress the picture for " + path;
    // Written beside the target and renamed, so a reader never sees half a file. The
    // piece is a new regular file of ours or nothing: no link followed, no pipe waited on.
    std::string tmp = path + ".part";
    // lstat sees a link as a link, which is refused; a regular file left under this name is
    // emptied and used again.
    if (lstat(tmp.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return "cannot write " + path + ": " + tmp + " is in the way (" + kindOf(st) + ")";
    int fd =
        open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        // close and remove may change errno, so the reason is taken first.
        std::string why = std::strerror(errno);
        close(fd);
        std::remove(tmp.c_str());
        return "cannot write " + path + ": " + why;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may fail only when fclose writes them out. It stands before the && so that it
    // runs after a failed write as well.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        std::remove(tmp.c_str());
        return "cannot write " + path + ": " + why;
    }
    return "";
}

} // namespace qf::sdl
