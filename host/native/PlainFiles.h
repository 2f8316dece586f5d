// Paths and what a file is, by their text and plain system calls, for what runs at every
// start (the store's first look at its file, the program's own folders). The C++
// library's std::filesystem says the same, but its code lies in parts of that library
// which the game's start would otherwise load into memory for these few questions.
#pragma once

#include <cstdint>
#include <string>

namespace qf {

// The folder part of a path, as std::filesystem::path::parent_path gives it: "/a/b" is
// in "/a", "/a" in "/", "a" in "" (none named), "a/b/" in "a/b".
std::string parentFolder(const std::string& path);

// `path` made plain by its text alone: "." and empty parts dropped, each ".." takes the
// part before it away ("/usr/games/../share" becomes "/usr/share"), no "/" at the end.
std::string plainPath(const std::string& path);

// `name` inside the folder `folder` (`name` itself when it is absolute).
std::string joinPath(const std::string& folder, const std::string& name);

// What stat() says of a file, following symbolic links.
struct FileFacts {
    int error = 0; // errno when stat() failed (ENOENT: there is none)
    bool regular = false;
    bool folder = false;
    std::uintmax_t size = 0;
};
FileFacts fileFacts(const std::string& path);

} // namespace qf
