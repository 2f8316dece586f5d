/*
 * An empty string stands for failure throughout, so programPath's result can go straight into
 * installedDir.
 */
#include "InstallDirs.h"

#include "PlainFiles.h"

#include <unistd.h>

namespace qf {

std::string programPath() {
    std::string buf(256, '\0');
    while (true) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "";
        // readlink cuts silently, so a completely filled buffer counts as cut: 256 bytes read into
        // 256 go round again with 512.
        if (static_cast<size_t>(n) < buf.size()) return buf.substr(0, static_cast<size_t>(n));
        buf.resize(buf.size() * 2); // cut short: a longer path than the room given
    }
}

std::string installedDir(const std::string& program, const std::string& relative) {
    if (program.empty()) return "";
    std::string dir = plainPath(joinPath(parentFolder(program), relative));
    return fileFacts(dir).folder ? dir : "";
}

} // namespace qf
