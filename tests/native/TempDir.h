// Small file helpers for the native tests: a temporary folder that cleans up after
// itself, whole-file reads and writes, and a run as an ordinary user for the cases
// that root would sail through (read-only files).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "qf-native-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // Give back whatever a test took away, so that everything can go.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The first file under `dir` (at any depth) that holds exactly `bytes`.
inline std::optional<fs::path> findFileWithBytes(const fs::path& dir, const std::string& bytes) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && readBytes(e.path()) == bytes) return e.path();
    return std::nullopt;
}

// Runs `body` as an ordinary user. As root, `dir` is handed to "nobody" and `body`
// runs in a forked child that has given up root; its failures fail the test.
inline void runUnprivileged(const fs::path& dir, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t nobody = 65534;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0) << e.path();
    ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (3: could not drop root)";
    // Back to root's ownership so that the parent can clean up and look around.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        ::lchown(e.path().c_str(), 0, 0);
    ::chown(dir.c_str(), 0, 0);
}
