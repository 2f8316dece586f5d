"""Rewrites a WebAssembly module's active data segments as one segment.

The optimiser splits the program's constant data at every run of zeros, so that the
zeros are not stored; but each piece then costs a header of its own, and a page that is
sent compressed pays more for a hundred headers than for the zeros, which compress to
almost nothing. Memory starts zeroed, so one segment that covers them all, gaps filled
with zeros, sets exactly the same bytes. A module that has anything but plain active
segments with constant offsets in memory 0 is copied unchanged.
  wasm-one-data-segment.py IN OUT"""
import shutil
import sys


def leb(b, i, signed=False):
    """The LEB128 number at b[i] and the index after it."""
    r = s = 0
    while True:
        x = b[i]
        i += 1
        r |= (x & 0x7F) << s
        s += 7
        if x < 0x80:
            return (r - (1 << s) if signed and x & 0x40 else r), i


def enc_u(v):
    out = bytearray()
    while True:
        byte, v = v & 0x7F, v >> 7
        out.append(byte | (0x80 if v else 0))
        if not v:
            return bytes(out)


def enc_s(v):
    out = bytearray()
    while True:
        byte, v = v & 0x7F, v >> 7
        if (v == 0 and not byte & 0x40) or (v == -1 and byte & 0x40):
            out.append(byte)
            return bytes(out)
        out.append(byte | 0x80)


def segments(body):
    """[(offset, bytes)] of the data section, or None if it is not plain active data."""
    n, k = leb(body, 0)
    found = []
    for _ in range(n):
        if body[k] != 0 or body[k + 1] != 0x41:  # active, memory 0, i32.const
            return None
        offset, k = leb(body, k + 2, signed=True)
        if body[k] != 0x0B or offset < 0:
            return None
        size, k = leb(body, k + 1)
        found.append((offset, body[k:k + size]))
        k += size
    return found


def main():
    src, dst = sys.argv[1], sys.argv[2]
    data = open(src, 'rb').read()
    if data[:8] != b'\0asm\1\0\0\0':
        sys.exit('wasm-one-data-segment: %s is not a WebAssembly module' % src)
    out, i, merged = bytearray(data[:8]), 8, False
    while i < len(data):
        sid = data[i]
        size, j = leb(data, i + 1)
        body = data[j:j + size]
        if sid == 11:
            segs = segments(body)
            if segs is None or len(segs) < 2:
                shutil.copyfile(src, dst)
                return
            segs.sort()
            start = segs[0][0]
            blob = bytearray(max(o + len(b) for o, b in segs) - start)
            for o, b in segs:
                if any(blob[o - start:o - start + len(b)]):
                    sys.exit('wasm-one-data-segment: %s has overlapping data segments' % src)
                blob[o - start:o - start + len(b)] = b
            body = enc_u(1) + b'\0\x41' + enc_s(start) + b'\x0b' + enc_u(len(blob)) + bytes(blob)
            merged = True
        elif sid == 12:  # the data count must match
            body = enc_u(1)
        out += bytes([sid]) + enc_u(len(body)) + body
        i = j + size
    if not merged:
        shutil.copyfile(src, dst)
        return
    open(dst, 'wb').write(out)


main()
