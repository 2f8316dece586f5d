// The page's allocator under node: blocks never overlap, freed blocks come back in use,
// growth past the first memory, alignment, zeroed calloc, realloc keeping its bytes, and
// null (not a crash) when the page cannot give more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static int failures = 0;
#define CHECK(c)                                                                                   \
    do {                                                                                           \
        if (!(c)) {                                                                                \
            std::printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #c);                               \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

struct Block {
    unsigned char* p;
    std::size_t n;
    unsigned char mark;
};

static bool intact(const Block& b) {
    for (std::size_t i = 0; i < b.n; ++i)
        if (b.p[i] != b.mark) return false;
    return true;
}

int main() {
    std::uint32_t seed = 12345;
    auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<Block> live;
    for (int round = 0; round < 20000; ++round) {
        if (live.size() > 200 || (!live.empty() && rnd() % 3 == 0)) {
            std::size_t i = rnd() % live.size();
            CHECK(intact(live[i]));
            std::free(live[i].p);
            live.erase(live.begin() + static_cast<long>(i));
        } else {
            std::size_t n = rnd() % 3000;
            auto* p = static_cast<unsigned char*>(std::malloc(n));
            CHECK(p != nullptr);
            CHECK(reinterpret_cast<std::uintptr_t>(p) % 16 == 0);
            auto mark = static_cast<unsigned char>(round);
            std::memset(p, mark, n);
            live.push_back({p, n, mark});
        }
    }
    for (auto& b : live) {
        CHECK(intact(b));
        std::free(b.p);
    }

    // Freed blocks come back: the same size again reuses memory instead of growing.
    void* a = std::malloc(100);
    std::free(a);
    CHECK(std::malloc(100) == a);

    // Growth far past the first 1 MB of memory.
    std::vector<void*> big;
    for (int i = 0; i < 40; ++i) {
        void* p = std::malloc(1 << 20);
        CHECK(p != nullptr);
        if (p) std::memset(p, 0xAB, 1 << 20);
        big.push_back(p);
    }
    for (void* p : big)
        std::free(p);

    // calloc zeroes a reused block; and refuses a product that overflows.
    auto* dirty = static_cast<unsigned char*>(std::malloc(64));
    std::memset(dirty, 0xFF, 64);
    std::free(dirty);
    auto* clean = static_cast<unsigned char*>(std::calloc(8, 8));
    CHECK(clean == dirty);
    bool zero = true;
    for (int i = 0; i < 64; ++i)
        zero = zero && clean[i] == 0;
    CHECK(zero);
    CHECK(std::calloc(SIZE_MAX / 2, 4) == nullptr);

    // realloc keeps the bytes, in place while they fit.
    auto* r = static_cast<char*>(std::malloc(10));
    std::memcpy(r, "0123456789", 10);
    CHECK(std::realloc(r, 12) == r);
    r = static_cast<char*>(std::realloc(r, 5000));
    CHECK(r != nullptr && std::memcmp(r, "0123456789", 10) == 0);
    std::free(r);
    CHECK(std::realloc(nullptr, 7) != nullptr);

    // Wider alignments, freed like any block.
    for (std::size_t align : {32u, 64u, 4096u}) {
        void* p = std::aligned_alloc(align, 100);
        CHECK(p != nullptr && reinterpret_cast<std::uintptr_t>(p) % align == 0);
        std::memset(p, 1, 100);
        std::free(p);
        void* q = nullptr;
        CHECK(posix_memalign(&q, align, 10) == 0 &&
              reinterpret_cast<std::uintptr_t>(q) % align == 0);
        std::free(q);
    }
    void* bad = nullptr;
    CHECK(posix_memalign(&bad, 24, 10) != 0);

    // More than the page may have: null, and the heap still works after it.
    CHECK(std::malloc(SIZE_MAX - 8) == nullptr);
    CHECK(std::malloc(std::size_t{3} << 30) == nullptr);
    CHECK(std::malloc(16) != nullptr);

    std::printf(failures ? "page heap: %d failures\n" : "page heap: ok\n", failures);
    return failures ? 1 : 0;
}
