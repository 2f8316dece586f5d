// The page's memory allocator: blocks in power-of-two sizes, each size with its own list of
// freed blocks, taken from the end of the heap (sbrk, which grows the page's memory) when
// its list is empty. The game's heap is small and settles in the first screens: what it
// frees it soon asks for again in the same sizes, so blocks are never split or merged. It
// is far less code than a general allocator, which is what the page pays for in bytes.
//
// The heap starts where the program's data and stack end (__heap_base) and grows through
// emscripten_resize_heap, which also renews the JavaScript side's views of memory.
//
// Each block carries a 16-byte header before what it hands out, so every pointer is
// aligned to 16 (the largest alignment a plain type needs here). Blocks aligned wider
// (aligned_alloc, posix_memalign) sit inside a larger block; their header says how far
// back its start is.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <emscripten/heap.h>

extern "C" char __heap_base;

namespace {

constexpr std::size_t kHeader = 16;
constexpr int kClasses = 28; // 16 bytes to 2 GiB

struct Header {
    std::uint32_t sizeClass;
    std::uint32_t back; // bytes from this pointer back to its block's own pointer
};

void* freeList[kClasses];
std::uintptr_t heapTop;

// n more bytes at the heap's end (n a multiple of 16), or null when the page may not grow.
char* more(std::size_t n) {
    if (!heapTop)
        heapTop =
            (reinterpret_cast<std::uintptr_t>(&__heap_base) + kHeader - 1) / kHeader * kHeader;
    std::uintptr_t size = __builtin_wasm_memory_size(0) * std::uintptr_t{65536};
    if (n > UINTPTR_MAX - heapTop) return nullptr;
    if (heapTop + n > size && !emscripten_resize_heap(heapTop + n)) return nullptr;
    char* p = reinterpret_cast<char*>(heapTop);
    heapTop += n;
    return p;
}

Header& headerOf(void* p) {
    return *reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header));
}

int classFor(std::size_t n) {
    int k = 0;
    while ((std::size_t{16} << k) < n) {
        if (++k == kClasses) return -1;
    }
    return k;
}

void* take(std::size_t n) {
    int k = classFor(n == 0 ? 1 : n);
    if (k < 0) return nullptr;
    void* p = freeList[k];
    if (p) {
        freeList[k] = *static_cast<void**>(p);
    } else {
        char* block = more(kHeader + (std::size_t{16} << k));
        if (!block) return nullptr;
        p = block + kHeader;
    }
    headerOf(p) = {static_cast<std::uint32_t>(k), 0};
    return p;
}

void* takeAligned(std::size_t align, std::size_t n) {
    if (align <= kHeader) return take(n);
    if (n > SIZE_MAX - align) return nullptr;
    char* p = static_cast<char*>(take(n + align));
    if (!p) return nullptr;
    auto at = reinterpret_cast<std::uintptr_t>(p);
    auto aligned = (at + align - 1) / align * align;
    if (aligned == at) return p;
    char* q = p + (aligned - at); // at least 16 bytes in: room for its header
    headerOf(q) = {headerOf(p).sizeClass, static_cast<std::uint32_t>(q - p)};
    return q;
}

} // namespace

extern "C" {

void* malloc(std::size_t n) {
    return take(n);
}

void free(void* p) {
    if (!p) return;
    Header h = headerOf(p);
    char* own = static_cast<char*>(p) - h.back;
    *reinterpret_cast<void**>(own) = freeList[h.sizeClass];
    freeList[h.sizeClass] = own;
}

void* calloc(std::size_t count, std::size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    void* p = take(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void* realloc(void* p, std::size_t n) {
    if (!p) return take(n);
    Header h = headerOf(p);
    std::size_t room = (std::size_t{16} << h.sizeClass) - h.back;
    if (n <= room) return p;
    void* q = take(n);
    if (q) {
        std::memcpy(q, p, room);
        free(p);
    }
    return q;
}

void* aligned_alloc(std::size_t align, std::size_t n) {
    return takeAligned(align, n);
}

void* memalign(std::size_t align, std::size_t n) {
    return takeAligned(align, n);
}

// The names the C library's own parts use when a program brings its own malloc.
void* emscripten_builtin_malloc(std::size_t n) {
    return take(n);
}

void emscripten_builtin_free(void* p) {
    free(p);
}

void* emscripten_builtin_memalign(std::size_t align, std::size_t n) {
    return takeAligned(align, n);
}

int posix_memalign(void** out, std::size_t align, std::size_t n) {
    if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0) return EINVAL;
    void* p = takeAligned(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"
