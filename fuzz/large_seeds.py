#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the fuzz targets' seeds of a large structure, which the seeds kept
in fuzz/corpus/ (real files of a few kilobytes) never reach: many numbers in
one contact, long names, many columns and rows, lines without end. Each is
under a megabyte, the -max_len that scripts/fuzz.sh gives these targets.

    fuzz/large_seeds.py CORPUS_ROOT    (the folder of the targets' corpora)
"""
import pathlib
import sys

CARD = b"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan Kowalski\r\nTEL:600100200\r\nEND:VCARD\r\n"


def card(name, numbers):
    tels = b"".join(b"TEL;TYPE=CELL:6001%05d\r\n" % i for i in range(numbers))
    return b"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + b"\r\n" + tels + b"END:VCARD\r\n"


def google(numbers, name=b"Jan Kowalski"):
    cell = b" ::: ".join(b"6001%05d" % i for i in range(numbers))
    return b"Name,Phone 1 - Label,Phone 1 - Value\r\n" + name + b",Mobile," + cell + b"\r\n"


SEEDS = {
    "vcard_reader": {
        "long-name-many-tel": card(b"a" * 900_000, 1_000),
        "polish-name": card("Żółć ".encode() * 40_000, 3),
        "many-numbers": card(b"Jan", 5_000),
        "many-parameters": b"BEGIN:VCARD\nTEL" + b";TYPE=CELL" * 60_000 + b":600100200\nEND:VCARD\n",
        "bare-parameters": b"BEGIN:VCARD\nTEL" + b";a" * 300_000 + b":1\nEND:VCARD\n",
        "empty-lines": CARD + b"\n" * 600_000,
        "cr-only-cards": b"BEGIN:VCARD\rTEL:1\rEND:VCARD\r" * 30_000,
        "many-folds": b"BEGIN:VCARD\nFN:a" + b"\n b" * 200_000 + b"\nTEL:1\nEND:VCARD\n",
        "qp-soft-breaks": b"BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:" + b"=C5=BB=\n" * 50_000
        + b"a\nTEL:1\nEND:VCARD\n",
        "many-cards": CARD * 12_000,
        "double-bom": b"\xEF\xBB\xBF\xEF\xBB\xBF" + CARD,
    },
    "csv_reader": {
        "google-many-numbers": google(20_000),
        "google-long-name": google(3, b"b" * 300_000),
        "many-columns": b";".join(b"k%d" % i for i in range(1_500)) + b"\r\n"
        + b";".join(b"600%06d" % i for i in range(1_500)) + b"\r\n",
        "one-line-of-separators": b";" * 700_000,
        "rows-a-1": b"a;1\n" * 60_000,
        "rows-of-one-letter": b"a\n" * 300_000,
        "empty-lines": b"Imie;Telefon\r\nJan;600100200\r\n" + b"\r\n" * 300_000,
        "cr-only-lines": b"Jan;600100200\r" * 55_000,
        "long-cell": b"Imie;Telefon\r\n\"" + b"c" * 500_000 + b"\";600100200\r\n",
        "stray-byte": "Nazwa;Telefon\r\nŁucja Żółć".encode() + b"\xB3;600100200\r\n",
        "double-bom": b"\xEF\xBB\xBF\xEF\xBB\xBFName,Phone 1 - Value\r\nJan,600100200\r\n",
    },
    # The first byte: the first slot and the placement (pasted_rows_fuzzer.cpp).
    "pasted_rows": {
        "empty-lines": b"\x00" + b"\n" * 600_000,
        "one-line-of-tabs": b"\x00Jan\t600100200" + b"\t" * 600_000,
        "rows-a-1": b"\x80" + b"a\t1\n" * 100_000,
        "long-cell": b"\x05\"" + b"d" * 500_000 + b"\"\t600100200\n",
        "semicolons": b"\x00" + b"Jan;600100200;" * 50_000,
    },
}


def main():
    root = pathlib.Path(sys.argv[1])
    for target, seeds in SEEDS.items():
        folder = root / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            assert len(data) <= 1 << 20, name
            (folder / ("large-" + name)).write_bytes(data)


if __name__ == "__main__":
    main()
