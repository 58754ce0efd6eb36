#!/usr/bin/env python3
"""Writes the seeds of fuzz_mavlink that reach every message of the dialect as a checked frame:
every_message_N (each message at its full payload length, a fifth of the table per file so no seed
is long) and every_message_short (each message with a 5-byte payload, the rest zero-filled).

The seed format is the fuzz target's framed mode: a first byte with bit 7 set (bits 0-6: block size
less one), then per message its index in the table (two bytes little-endian), payload length,
source component and payload bytes.

Run: python3 make_fuzz_seeds.py ../../src/platform/mavlink/ardupilot_dialect.inc ../../fuzz/seeds/fuzz_mavlink
"""
import os
import re
import sys

SIZES = {'char': 1, 'int8_t': 1, 'uint8_t': 1, 'int16_t': 2, 'uint16_t': 2, 'int32_t': 4, 'uint32_t': 4,
         'float': 4, 'int64_t': 8, 'uint64_t': 8, 'double': 8}


def max_lengths(inc_path):
    """Full payload length (extensions included) of every message, in table order."""
    lengths = []
    for line in open(inc_path, encoding='utf-8'):
        m = re.match(r'SV_MAVLINK_MESSAGE\((\d+), "(\w+)", "(.*)"\)', line)
        if not m:
            continue
        total = 0
        for field in m.group(3).split(';'):
            ftype, name = field.lstrip('+').split(' ')
            count = int(name[name.index('[') + 1:-1]) if '[' in name else 1
            total += SIZES[ftype] * count
        lengths.append(total)
    return lengths


def message(index, length, payload):
    return bytes([index & 0xFF, index >> 8, length, 1]) + bytes(payload)


def main():
    lengths = max_lengths(sys.argv[1])
    out = sys.argv[2]
    parts = 5
    per_part = (len(lengths) + parts - 1) // parts
    for part in range(parts):
        seed = bytearray([0x80 | 15])  # blocks of 16 bytes
        for index in range(part * per_part, min(len(lengths), (part + 1) * per_part)):
            seed += message(index, lengths[index], [(13 * j + index) & 0xFF for j in range(lengths[index])])
        with open(os.path.join(out, f'every_message_{part}'), 'wb') as f:
            f.write(seed)
    short = bytearray([0x80 | 1])  # blocks of 2 bytes
    for index in range(len(lengths)):
        short += message(index, 5, [1, 2, 3, 4, 5])
    with open(os.path.join(out, 'every_message_short'), 'wb') as f:
        f.write(short)


if __name__ == '__main__':
    main()
