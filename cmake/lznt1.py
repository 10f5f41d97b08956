#!/usr/bin/env python3
"""Packs a file for the installer's resources: its size as a 32-bit
little-endian number, then the bytes in LZNT1 form, which every Windows
unpacks with RtlDecompressBuffer (COMPRESSION_FORMAT_LZNT1).

LZNT1: chunks of 4096 bytes (the last may be shorter), each behind a 16-bit
header: bits 0-11 the chunk's data length less one, 0x3000 always, 0x8000
when the data is packed. Packed data is groups of a flag byte and eight
items, bit i of the flag telling whether item i is a literal byte (0) or a
16-bit back-reference (1). A back-reference at position p of its chunk
spends max(4, bit length of p-1) bits on the distance less one (high bits)
and the rest on the length less three (low bits).

    lznt1.py <input> <output>
"""
import struct
import sys

CHUNK = 4096
MIN_MATCH = 3
MAX_CANDIDATES = 256  # how far back along a hash chain a match is sought


def pack_chunk(data):
    """The packed form of one chunk, or None when it would not fit."""
    out = bytearray()
    n = len(data)
    heads = {}  # 3-byte prefix -> positions, newest last
    pos = 0
    while pos < n:
        flag_at = len(out)
        out.append(0)
        flags = 0
        for bit in range(8):
            if pos >= n:
                break
            distance_bits = max(4, (pos - 1).bit_length())
            length_bits = 16 - distance_bits
            max_length = (1 << length_bits) - 1 + MIN_MATCH
            max_distance = 1 << distance_bits
            best_length, best_distance = 0, 0
            if pos + MIN_MATCH <= n:
                key = bytes(data[pos:pos + MIN_MATCH])
                limit = min(max_length, n - pos)
                for start in reversed(heads.get(key, ())[-MAX_CANDIDATES:]):
                    distance = pos - start
                    if distance > max_distance:
                        break
                    length = MIN_MATCH
                    # Overlapping copies are allowed: the source runs on into the output.
                    while length < limit and data[start + length] == data[pos + length]:
                        length += 1
                    if length > best_length:
                        best_length, best_distance = length, distance
                        if length == limit:
                            break
            if best_length >= MIN_MATCH:
                flags |= 1 << bit
                out += struct.pack('<H', ((best_distance - 1) << length_bits) | (best_length - MIN_MATCH))
                step = best_length
            else:
                out.append(data[pos])
                step = 1
            for at in range(pos, min(pos + step, n - MIN_MATCH + 1)):
                heads.setdefault(bytes(data[at:at + MIN_MATCH]), []).append(at)
            pos += step
        out[flag_at] = flags
        if len(out) > CHUNK:
            return None
    return bytes(out)


def pack(data):
    out = bytearray(struct.pack('<I', len(data)))
    for start in range(0, len(data), CHUNK):
        chunk = data[start:start + CHUNK]
        packed = pack_chunk(chunk)
        if packed is not None and len(packed) < len(chunk):
            out += struct.pack('<H', 0xB000 | (len(packed) - 1)) + packed
        else:
            out += struct.pack('<H', 0x3000 | (len(chunk) - 1)) + chunk
    out += b'\0\0'  # end of the chunks
    return bytes(out)


def unpack(blob):
    """The reverse, to check each packing before it is written."""
    size = struct.unpack_from('<I', blob)[0]
    out = bytearray()
    at = 4
    while at + 2 <= len(blob):
        header = struct.unpack_from('<H', blob, at)[0]
        at += 2
        if header == 0:
            break
        length = (header & 0xFFF) + 1
        data = blob[at:at + length]
        at += length
        if not header & 0x8000:
            out += data
            continue
        chunk = bytearray()
        i = 0
        while i < len(data):
            flags = data[i]
            i += 1
            for bit in range(8):
                if i >= len(data):
                    break
                if flags >> bit & 1:
                    code = struct.unpack_from('<H', data, i)[0]
                    i += 2
                    distance_bits = max(4, (len(chunk) - 1).bit_length())
                    length_bits = 16 - distance_bits
                    distance = (code >> length_bits) + 1
                    for _ in range((code & ((1 << length_bits) - 1)) + MIN_MATCH):
                        chunk.append(chunk[-distance])
                else:
                    chunk.append(data[i])
                    i += 1
        out += chunk
    return bytes(out[:size]) if len(out) >= size else None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    blob = pack(data)
    if unpack(blob) != data:
        sys.exit('lznt1.py: the packed form of %s does not unpack to it' % sys.argv[1])
    with open(sys.argv[2], 'wb') as f:
        f.write(blob)


if __name__ == '__main__':
    main()
