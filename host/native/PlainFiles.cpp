/*
 * Path helpers that work on the text alone, beside one that asks the system with a single stat().
 * The text ones never touch the disk, so a symbolic link in a path is not followed, and
 * plainPath's result can name another file when a ".." comes after a link.
 */
#include "PlainFiles.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>

namespace qf {

std::string parentFolder(const std::string& path) {
    size_t end = path.size();
    // A path that ends in "/" names an empty last part: its folder is the rest.
    if (end > 0 && path[end - 1] != '/') {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos) return "";
        end = slash + 1;
    }
    // Stopping at 1 keeps the "/" of the root: "/a" leaves end at 1 and gives "/", while "a//b"
    // goes from 3 down to 1 and gives "a".
    while (end > 1 && path[end - 1] == '/')
        --end;
    return path.substr(0, end);
}

std::string plainPath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        std::string part = path.substr(from, to - from);
        from = to + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." that was kept cannot be taken away by the next one: "a/../../b" becomes
            // "../b", and "../.." stays whole.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part); // above where a relative path starts: kept
            continue;                  // above the root is the root
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

FileFacts fileFacts(const std::string& path) {
    FileFacts f;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        f.error = errno;
        return f;
    }
    f.regular = S_ISREG(st.st_mode);
    f.folder = S_ISDIR(st.st_mode);
    f.size = static_cast<std::uintmax_t>(st.st_size);
    return f;
}

} // namespace qf
