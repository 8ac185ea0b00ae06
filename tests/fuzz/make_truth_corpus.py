#!/usr/bin/python3
"""make_truth_corpus.py OUTPUT_DIR: seeds for fuzz-jet-truth, one damage each on every page of
every file form it writes: bits flipped in the page's header, offset table and rows, the page
zeroed, cut short there, written over its neighbour and swapped with pages further on."""
import os
import random
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(28)
FORMS = 5
PAGES = 48  # more than any form has; the target takes page numbers modulo its page count


def seed(name, form, damage, a, b, flips=()):
    data = bytes([form, damage]) + a.to_bytes(2, 'little') + b.to_bytes(2, 'little')
    for bit in flips:
        data += bit.to_bytes(2, 'little')
    data += rng.randbytes(24)  # the reads made through the file source
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)


for form in range(FORMS):
    for page in range(PAGES):
        # A bit of the page type, the owner, the row count, an offset, and in the rows.
        for i, byte in enumerate((0, 4, 12, 15, 400, 1500, 3000)):
            seed(f'flip-{form}-{page}-{i}', form, 0, page, 0, [byte * 8 + rng.randrange(8)])
        seed(f'zero-{form}-{page}', form, 1, page, 0)
        seed(f'stale-{form}-{page}', form, 2, page, page + 1)
        seed(f'swap-{form}-{page}', form, 3, page, page + 1 + rng.randrange(PAGES))
        seed(f'cut-{form}-{page}', form, 4, page, rng.randrange(4096))
