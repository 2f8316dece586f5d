// Arbitrary bytes as the store file: SqlitePrefs opens it, reads and writes keys, and
// a second open reads what the first wrote. Whatever the bytes, nothing crashes, a
// value just written reads back, and a store that opened without a problem keeps
// what was written into it.
#include "host/native/SqlitePrefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_dir; // one folder per fuzzing process, emptied for every input

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_store: %s\n", what);
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when there is such a place: every write is synced.
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string tmpl = base + "/qf-fuzz-store-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("fuzz_store: mkdtemp");
        std::exit(1);
    }
    g_dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(g_dir, ec))
        fs::remove_all(entry.path(), ec);
    const std::string path = (g_dir / "prefs.db").string();
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    bool clean = false;
    {
        qf::SqlitePrefs store(path);
        (void)store.getInt("Save", 0);
        (void)store.getInt("mode", 7);
        (void)store.hasKey("mode");
        (void)store.hasKey("");
        store.setInt("Save", 5);
        check(store.getInt("Save", -1) == 5, "a value just written does not read back");
        check(store.hasKey("Save"), "a key just written is missing");
        store.setInt("mode", -2147483647 - 1);
        check(store.getInt("mode", 0) == -2147483647 - 1, "the lowest int does not read back");
        clean = store.problem().empty();
    }
    {
        qf::SqlitePrefs again(path);
        if (clean) {
            check(again.problem().empty(), "a store that opened cleanly does not open again");
            check(again.getInt("Save", -1) == 5, "a committed value is gone after reopening");
        }
    }
    return 0;
}
