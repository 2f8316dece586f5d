#include "InstallDirs.h"

#include <filesystem>
#include <system_error>

namespace qf {

std::string programPath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string installedDir(const std::string& program, const std::string& relative) {
    if (program.empty()) return "";
    namespace fs = std::filesystem;
    fs::path dir = (fs::path(program).parent_path() / relative).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "";
    std::string s = dir.string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace qf
