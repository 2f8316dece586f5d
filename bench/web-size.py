"""The code of a WebAssembly module built with its function names (name section), by
part of the program. Usage: web-size.py MODULE SHIPPED_GZIP_BYTES"""
import re
import subprocess
import sys


def leb(b, i):
    r = s = 0
    while True:
        x = b[i]
        i += 1
        r |= (x & 0x7F) << s
        s += 7
        if x < 0x80:
            return r, i


def functions(data):
    """(name, body bytes) of every defined function; data segment bytes."""
    i, names, bodies, imports, data_bytes = 8, {}, [], 0, 0
    while i < len(data):
        sid = data[i]
        size, i = leb(data, i + 1)
        end = i + size
        if sid == 0:
            n, j = leb(data, i)
            if data[j:j + n] == b'name':
                j += n
                while j < end:
                    sub = data[j]
                    ss, j = leb(data, j + 1)
                    if sub == 1:
                        k, jj = leb(data, j)
                        for _ in range(k):
                            idx, jj = leb(data, jj)
                            ln, jj = leb(data, jj)
                            names[idx] = data[jj:jj + ln].decode(errors='replace')
                            jj += ln
                    j += ss
        elif sid == 2:
            k, j = leb(data, i)
            for _ in range(k):
                ln, j = leb(data, j)
                j += ln
                ln, j = leb(data, j)
                j += ln
                kind = data[j]
                j += 1
                if kind == 0:
                    _, j = leb(data, j)
                    imports += 1
                elif kind == 1:
                    j += 1
                    flags = data[j]
                    _, j = leb(data, j + 1)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 2:
                    flags = data[j]
                    _, j = leb(data, j + 1)
                    if flags & 1:
                        _, j = leb(data, j)
                else:
                    j += 2
        elif sid == 10:
            k, j = leb(data, i)
            for n in range(k):
                ln, jj = leb(data, j)
                bodies.append((imports + n, jj + ln - j))
                j = jj + ln
        elif sid == 11:
            data_bytes = size
        i = end
    return [(names.get(k, 'f%d' % k), size) for k, size in bodies], data_bytes


PARTS = [
    ('C library: formatted output, number scanning', r'^(fmt_fp|printf_core|pop_arg|__vfprintf|vfprintf|snprintf|vsnprintf|sn_write|fmt_|out$|pad$|getint|strtox|__floatscan|strto|wctomb|__stdio|__towrite|fwrite|__fwritex|frexp|wcrtomb|__intscan)'),
    ('memory allocator (emmalloc)', r'^(emmalloc|claim_more|attempt_allocate|free$|malloc$|sbrk|operator new|operator delete|validate|create_memory|aligned_alloc|compute_free|link_to|unlink_from|region|emscripten_builtin|calloc|realloc)'),
    ('C++ runtime (type info for casts)', r'^(__cxxabiv1|__cxa|__dynamic_cast|std::type_info|is_equal|__gxx)'),
    ('script runner and its commands', r'(qf_run_script|ScriptRunner|addGameCommands|addAdsCommands|ScriptLog|StringOut|parseFloat|parseInt|formatFloat|qf::Script|phaseFromWord)'),
    ('simulated ads SDK', r'(SimulatedAds|qf::ads::\(anonymous|Sim(Banner|Interstitial)|PendingLoad)'),
    ('ad controller (Admob/)', r'(IntiAdmob|ShowInter|AdError|InterstitialAd|BannerView|mainThreadCallback|qf::ads::)'),
    ('scene builder (Scenes/)', r'(startGame|game::)'),
    ('web back end (host/web)', r'(qf::web::|qf_pointer|qf_frame|qf_resize|^main$)'),
    ('frame path, painter, touches', r'(FramePath|paint|Painter|pushText|Emitter|DisplayList|DrawCmd|TouchCoalescer|samePicture)'),
    ('moves, hints, undo, level marks, save notice (Scripts/)', r'^(BoardSolver|ButtonClick|HintButton|LevelMarks|MoveCounter|MoveWatch|SaveNotice|UndoButton|qf::solve|solve)'),
    ('keyboard focus and narrator (KeyFocus, Narrator)', r'(KeyFocus|Narrator|touchablesInView|Touchable|Accessibility|focusFirst)'),
    ('game components (Scripts/)', r'^(LvlManager|LvlChanger|LvlReload|quad|TouchInput|MainLerp|CamRatio|NightMode|privacy|surroundChanger|flipTile)'),
    ('engine (host/)', r'(qf::)'),
    ('C++ library: strings, vectors, maps, functions', r'^(std::|void std::|bool std::|unsigned long std::|char\* std::)'),
]


def main():
    data = open(sys.argv[1], 'rb').read()
    shipped = int(sys.argv[2])
    bodies, data_bytes = functions(data)
    demangled = subprocess.run(['llvm-cxxfilt'], input='\n'.join(n for n, _ in bodies),
                               capture_output=True, text=True).stdout.split('\n')
    totals = {}
    for (name, size), pretty in zip(bodies, demangled):
        part = next((p for p, rx in PARTS if re.search(rx, pretty)), 'other')
        totals[part] = totals.get(part, 0) + size
    totals['data (texts, tables)'] = data_bytes
    whole = sum(totals.values())
    print('wasm by part: code bytes, and about that share of the shipped %d bytes gzip -9:' % shipped)
    for part, size in sorted(totals.items(), key=lambda kv: -kv[1]):
        print('  %7d  ~%5.1f KB  %s' % (size, size / whole * shipped / 1024, part))
    print('  %7d  ~%5.1f KB  all' % (whole, shipped / 1024))


main()
