#!/usr/bin/python3
"""Runs mcm2png.py on a character set and compares its output with the committed font image."""
import os
import subprocess
import sys
import tempfile
from collections import Counter

from PIL import Image


def fail(msg):
    print('FAIL: ' + msg)
    sys.exit(1)


def main(script, mcm, committed):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'font.png')
        subprocess.run([sys.executable, script, mcm, out], check=True)
        made = Image.open(out).convert('RGBA')
        ref = Image.open(committed).convert('RGBA')
        if made.size != (192, 288) or ref.size != (192, 288):
            fail('sizes %s and %s, expected 192x288' % (made.size, ref.size))
        made_px, ref_px = list(made.getdata()), list(ref.getdata())
        diff = [i for i, (a, b) in enumerate(zip(made_px, ref_px)) if a != b]
        if diff:
            i = diff[0]
            fail('%d pixels differ, first at (%d, %d): %s vs %s'
                 % (len(diff), i % 192, i // 192, made_px[i], ref_px[i]))
        # Only the three colours of the rule, in the counts this character set holds.
        counts = Counter(made_px)
        expected = {(0, 0, 0, 0): 34426, (0, 0, 0, 255): 11882, (255, 255, 255, 255): 8988}
        if dict(counts) != expected:
            fail('colour counts %s, expected %s' % (dict(counts), expected))

        # A file that is not a character set is refused and writes nothing.
        bad = os.path.join(tmp, 'bad.mcm')
        with open(bad, 'w') as f:
            f.write('MAX7456\r\n01010101\r\n')
        bad_out = os.path.join(tmp, 'bad.png')
        r = subprocess.run([sys.executable, script, bad, bad_out], capture_output=True)
        if r.returncode == 0 or os.path.exists(bad_out):
            fail('a truncated character set was accepted')
    print('PASS')


if __name__ == '__main__':
    main(*sys.argv[1:4])
