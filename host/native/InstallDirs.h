// Where a program finds the files installed with it: from its own path, so that an
// installed tree works wherever its prefix was put (/usr, /usr/local, a folder in $HOME,
// a package unpacked anywhere), and a program in the build tree finds nothing installed.
#pragma once

#include <string>

namespace qf {

// The running program's own file, from /proc/self/exe; "" where the system does not say.
std::string programPath();

// `relative` (say "../share/doc/quadflip") taken from the folder that holds `program`,
// made plain ("/usr/games/../share" becomes "/usr/share"); "" when `program` is empty or
// no such folder exists.
std::string installedDir(const std::string& program, const std::string& relative);

} // namespace qf
