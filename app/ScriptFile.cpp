#include "ScriptFile.h"

#include "host/ScriptRunner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

std::string named(const std::string& path) {
    if (path == "-") return "standard input";
    std::string q = "'";
    q += qf::shown(path);
    q += '\'';
    return q;
}

// What a file of this kind is, for a refusal; "" for a regular file or a pipe.
std::string wrongKind(const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (S_ISSOCK(st.st_mode)) return "it is a socket";
    return "it is not a regular file";
}

} // namespace

std::string ScriptText::message() const {
    return "quadflip: " + (line > 0 ? "script:" + std::to_string(line) : std::string("script")) +
           ": " + problem;
}

ScriptText readScript(const std::string& path) {
    ScriptText out;
    const bool standardInput = path == "-";
    auto cannot = [&](const std::string& why) {
        out.text.clear();
        out.problem = "cannot read " + named(path) + ": " + why;
        return out;
    };
    int fd = 0;
    if (!standardInput) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return cannot(std::strerror(errno));
        if (std::string kind = wrongKind(st); !kind.empty())
            return cannot(kind + ", not a regular file or a pipe");
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return cannot(std::strerror(errno));
        // Whatever was opened, not what the name showed a moment before.
        if (fstat(fd, &st) != 0 || !wrongKind(st).empty()) {
            close(fd);
            return cannot("it is not a regular file or a pipe");
        }
    }
    // Read a piece at a time: a line that never ends, or a script without end, is
    // refused when it passes its bound, not after it has filled the memory.
    char buf[64 * 1024];
    int line = 1;
    std::size_t lineBytes = 0;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            if (!standardInput) close(fd);
            return cannot(std::strerror(e));
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                ++line;
                lineBytes = 0;
            } else if (++lineBytes > qf::ScriptRunner::kMaxLineBytes) {
                if (!standardInput) close(fd);
                out.text.clear();
                out.line = line;
                out.problem = "the line is longer than " +
                              std::to_string(qf::ScriptRunner::kMaxLineBytes) + " bytes (in " +
                              named(path) + ")";
                return out;
            }
        }
        if (out.text.size() + static_cast<std::size_t>(n) > kMaxScriptBytes) {
            if (!standardInput) close(fd);
            return cannot(kTooLongWords);
        }
        out.text.append(buf, static_cast<std::size_t>(n));
    }
    if (!standardInput) close(fd);
    return out;
}

} // namespace app
