#!/usr/bin/env python3
"""Writes the ".ste" test fixtures of this folder.

The field list below is the file layout written out on its own (offset in a file of
version 217 or later, element count, encoding, first version, tail field), so the fixtures
do not come from the reader they test. Run it from anywhere: python3 make_fixtures.py
"""
import math
import os
import struct

FIELDS = [
    (0, 20, "char8", 0, False),
    (20, 20, "char8", 0, False),
    (40, 20, "char8", 0, False),
    (60, 1, "uint16", 0, False),
    (62, 1, "uint16", 130, False),
    (64, 1, "uint16", 130, False),
    (66, 1, "uint16", 130, False),
    (68, 2, "char8", 0, False),
    (70, 1, "char8", 0, False),
    (71, 13, "char8", 0, False),
    (84, 1, "uint8", 0, False),
    (85, 1, "uint16", 0, False),
    (87, 1, "uint8", 0, False),
    (88, 1, "uint16", 0, False),
    (90, 1, "uint8", 0, False),
    (91, 1, "uint16", 0, False),
    (93, 1, "uint8", 0, False),
    (94, 1, "uint8", 0, False),
    (95, 1, "uint8", 0, False),
    (96, 2, "uint8", 0, False),
    (98, 1, "uint8", 0, False),
    (99, 2, "uint16", 0, False),
    (103, 1, "uint8", 0, False),
    (104, 1, "uint32", 0, False),
    (108, 1, "uint8", 0, False),
    (109, 1, "uint16", 0, False),
    (111, 1, "uint16", 0, False),
    (113, 2, "uint16", 0, False),
    (117, 1, "uint8", 0, False),
    (118, 1, "float32", 0, False),
    (122, 1, "float32", 0, False),
    (126, 1, "int16", 210, False),
    (128, 1, "int16", 210, False),
    (130, 1, "uint8", 210, False),
    (131, 1, "float32", 210, False),
    (135, 1, "uint8", 0, False),
    (136, 1, "uint16", 0, False),
    (138, 1, "uint8", 0, False),
    (139, 1, "uint8", 0, False),
    (140, 1, "uint16", 0, False),
    (142, 1, "uint8", 0, False),
    (143, 1, "uint32", 0, False),
    (147, 1, "uint16", 0, False),
    (149, 1, "uint16", 0, False),
    (151, 1, "uint32", 0, False),
    (155, 1, "uint16", 0, False),
    (157, 1, "uint32", 0, False),
    (161, 1, "uint16", 0, False),
    (163, 1, "uint16", 0, False),
    (165, 1, "uint16", 0, False),
    (167, 1, "uint16", 0, False),
    (169, 1, "uint16", 0, False),
    (171, 1, "uint8", 0, False),
    (172, 1, "uint8", 0, False),
    (173, 1, "uint8", 0, False),
    (174, 1, "uint8", 0, False),
    (175, 1, "uint8", 0, False),
    (176, 1, "uint8", 0, False),
    (177, 1, "uint8", 0, False),
    (178, 1, "uint8", 0, False),
    (179, 1, "uint16", 0, False),
    (181, 1, "uint16", 0, False),
    (183, 1, "uint8", 0, False),
    (184, 1, "uint8", 0, False),
    (185, 1, "uint8", 0, False),
    (186, 1, "uint8", 0, False),
    (187, 1, "uint8", 0, False),
    (188, 1, "uint8", 0, False),
    (189, 1, "uint8", 0, False),
    (190, 1, "uint8", 0, False),
    (191, 1, "uint8", 0, False),
    (192, 1, "uint8", 0, False),
    (193, 1, "uint8", 0, False),
    (194, 1, "uint8", 0, False),
    (195, 1, "uint8", 0, False),
    (196, 1, "uint8", 0, False),
    (197, 1, "uint8", 0, False),
    (198, 1, "uint8", 0, False),
    (199, 1, "uint8", 0, False),
    (200, 1, "uint8", 0, False),
    (201, 1, "uint8", 0, False),
    (202, 1, "uint32", 0, False),
    (206, 1, "uint16", 0, False),
    (208, 1, "uint16", 0, False),
    (210, 1, "uint32", 0, False),
    (214, 1, "uint32", 0, False),
    (218, 9, "char8", 0, False),
    (227, 1, "int32", 0, False),
    (231, 1, "int32", 0, False),
    (235, 1, "int32", 0, False),
    (239, 1, "int32", 0, False),
    (243, 1, "uint8", 0, False),
    (244, 1, "uint32", 0, False),
    (248, 1, "uint16", 0, False),
    (250, 2, "uint8", 0, False),
    (252, 1, "int32", 0, False),
    (256, 1, "int32", 0, False),
    (260, 1, "int32", 0, False),
    (264, 1, "uint16", 120, False),
    (266, 1, "int32", 0, False),
    (270, 1, "int32", 0, False),
    (274, 1, "int32", 0, False),
    (278, 1, "int32", 0, False),
    (282, 1, "uint16", 0, False),
    (284, 60, "char8", 0, False),
    (344, 10, "uint8", 204, False),
    (354, 10, "uint8", 204, False),
    (364, 2, "int32", 204, False),
    (364, 2, "int32", 204, False),
    (372, 1, "uint8", 204, False),
    (373, 1, "uint32", 205, False),
    (377, 1, "uint32", 205, False),
    (381, 1, "uint32", 205, False),
    (385, 1, "uint32", 205, False),
    (389, 1, "uint32", 205, False),
    (393, 1, "uint32", 205, False),
    (397, 1, "int32", 206, False),
    (401, 1, "int32", 206, False),
    (405, 1, "uint8", 207, False),
    (406, 1, "uint8", 207, False),
    (407, 1, "uint8", 207, False),
    (408, 1, "uint8", 207, False),
    (409, 1, "uint16", 208, False),
    (411, 1, "uint8", 208, False),
    (412, 1, "uint16", 208, False),
    (414, 1, "int16", 208, False),
    (416, 1, "uint8", 208, False),
    (417, 1, "uint8", 208, False),
    (418, 1, "uint8", 208, False),
    (419, 1, "int32", 208, False),
    (423, 1, "uint32", 209, False),
    (427, 1, "uint32", 211, False),
    (431, 1, "uint16", 212, False),
    (433, 1, "uint16", 212, False),
    (435, 5, "uint8", 212, False),
    (440, 5, "uint16", 212, False),
    (450, 2, "uint8", 212, False),
    (452, 2, "uint8", 212, False),
    (454, 1, "uint32", 213, False),
    (458, 1, "uint32", 213, False),
    (462, 2, "int32", 213, False),
    (470, 1, "int32", 213, False),
    (474, 5, "uint8", 213, False),
    (479, 5, "uint16", 213, False),
    (489, 3, "int32", 213, False),
    (501, 1, "float32", 213, False),
    (505, 2, "int32", 213, False),
    (513, 1, "int32", 213, False),
    (517, 1, "int32", 213, False),
    (521, 1, "uint8", 213, False),
    (522, 1, "uint8", 213, False),
    (523, 1, "uint8", 213, False),
    (524, 1, "uint8", 213, False),
    (525, 1, "uint8", 213, False),
    (526, 1, "uint8", 213, False),
    (527, 1, "uint8", 213, False),
    (528, 1, "uint8", 213, False),
    (529, 1, "uint8", 213, False),
    (530, 1, "uint16", 213, False),
    (532, 1, "uint16", 213, False),
    (534, 60, "char8", 213, False),
    (594, 1, "uint16", 214, False),
    (596, 1, "uint16", 214, False),
    (598, 1, "uint8", 214, False),
    (599, 1, "int32", 216, False),
    (603, 1, "uint8", 216, False),
    (604, 3, "uint8", 216, False),
    (607, 1, "int32", 217, False),
    (611, 4, "uint16", 217, False),
    (619, 1, "uint8", 217, False),
    (620, 1, "uint8", 0, True),
    (621, 3, "uint16", 0, True),
    (627, 2, "uint32", 0, True),
    (635, 1, "uint16", 0, True),
    (637, 1, "float32", 0, True),
    (641, 1, "char8", 0, True),
    (642, 1, "char8", 0, True),
    (643, 2, "uint32", 0, True),
    (651, 1, "uint16", 0, True),
    (653, 1, "uint16", 0, True),
    (655, 4, "uint16", 0, True),
    (663, 1, "int32", 0, True),
    (667, 1, "uint32", 0, True),
    (671, 1, "uint8", 0, True),
    (672, 2, "int32", 0, True),
    (680, 1, "int32", 0, True),
    (684, 1, "int32", 0, True),
    (688, 1, "uint16", 0, True),
    (690, 1, "uint16", 0, True),
    (692, 1, "uint16", 0, True),
    (694, 1, "uint16", 0, True),
    (696, 1, "uint8", 0, True),
    (697, 1, "uint8", 0, True),
    (698, 1, "uint8", 0, True),
    (699, 1, "uint8", 0, True),
    (700, 1, "uint8", 0, True),
    (701, 1, "uint8", 0, True),
    (702, 2, "int16", 0, True),
    (706, 1, "uint8", 0, True),
    (707, 1, "uint32", 0, True),
    (711, 1, "uint8", 0, True),
    (712, 3, "uint32", 0, True),
    (724, 6, "uint16", 0, True),
    (736, 1, "uint32", 0, True),
    (740, 1, "uint16", 0, True),
    (742, 1, "uint16", 0, True),
    (744, 1, "uint8", 0, True),
    (745, 2, "uint8", 0, True),
    (747, 1, "uint8", 0, True),
    (748, 4, "uint16", 0, True),
    (756, 1, "uint8", 0, True),
    (757, 1, "uint8", 0, True),
    (758, 1, "uint16", 0, True),
    (760, 1, "uint16", 0, True),
    (762, 1, "uint16", 0, True),
    (764, 1, "uint16", 0, True),
    (766, 1, "uint16", 0, True),
    (768, 10, "uint16", 0, True),
    (788, 2, "uint8", 0, True),
    (790, 1, "uint16", 0, True),
    (792, 2, "uint8", 0, True),
    (794, 1, "uint8", 0, True),
    (795, 2, "uint16", 0, True),
    (799, 2, "uint32", 0, True),
    (807, 2, "uint16", 0, True),
    (811, 23, "uint32", 0, True),
    (903, 2, "uint8", 0, True),
    (905, 2, "int32", 0, True),
    (913, 1, "uint8", 0, True),
    (914, 1, "uint8", 0, True),
    (915, 1, "uint8", 0, True),
    (916, 1, "uint8", 0, True),
    (917, 1, "uint8", 0, True),
    (918, 1, "uint16", 0, True),
    (920, 1, "uint8", 0, True),
    (921, 2, "int16", 0, True),
    (925, 1, "uint8", 0, True),
    (926, 10, "uint8", 0, True),
    (936, 10, "uint8", 0, True),
    (946, 10, "uint8", 0, True),
    (956, 1, "uint8", 0, True),
    (957, 2, "uint8", 0, True),
    (959, 2, "uint8", 0, True),
    (961, 1, "uint8", 0, True),
    (962, 1, "uint8", 0, True),
    (963, 1, "uint8", 0, True),
    (964, 1, "uint8", 0, True),
    (965, 1, "uint8", 0, True),
    (966, 1, "uint8", 0, True),
    (967, 8, "uint32", 0, True),
    (999, 35, "uint32", 0, True),
    (1139, 1, "uint16", 0, True),
    (1141, 1, "uint8", 0, True),
    (1142, 1, "uint32", 0, True),
    (1146, 20, "char8", 0, True),
    (1166, 20, "char8", 0, True),
    (1186, 1, "uint32", 0, True),
    (1190, 1, "uint32", 0, True),
    (1194, 1, "uint32", 0, True),]

FMT = {"uint8": "<B", "char8": "<B", "uint16": "<H", "int16": "<h", "uint32": "<I", "int32": "<i", "float32": "<f"}
WIDTH = {"uint8": 1, "char8": 1, "uint16": 2, "int16": 2, "uint32": 4, "int32": 4, "float32": 4}

ORDER = "8QA73015EB204AB1"
# Step codes of the speeds below for this order number: first code 8 (125 1/min), top code 13;
# the order number's top speed is 500 1/min, so 500 and above take the top code.
SPEEDS = {631: 0, 632: 350, 633: 500, 634: 175, 635: 250}
SPEEDS_636 = [125, 175, 250, 350, 500, 700, 125, 175, 250, 350]
CODE = {0: 15, 125: 8, 175: 9, 250: 10, 350: 11, 500: 13, 700: 13}


def text(s, n):
    b = s.encode("latin-1")
    return list(b[:n]) + [0] * (n - len(b[:n]))


def base_values(firmware="318211025"):
    """Explicit values of the fields whose rules need consistent contents; every other field
    gets a pattern value from pattern()."""
    v = {
        0: text("TAG-01 Halle 3", 20),
        20: text("", 20),
        40: text("", 20),
        62: [2024], 64: [5], 66: [17],
        68: text(ORDER[0:2], 2), 70: text(ORDER[2], 1), 71: text(ORDER[3:], 13),
        93: [12], 94: [0xFD], 95: [3], 96: [100, 90],
        108: [0x55], 109: [75],  # the decoding sets 75 before the rest is read
        270: [0], 274: [0], 278: [0], 513: [0], 517: [0],  # fieldbus flags follow the order letter 'A'
        135: [CODE[SPEEDS[631]]], 171: [CODE[350]], 172: [CODE[500]], 173: [CODE[175]], 174: [CODE[250]],
        175: [3], 176: [4],
        192: [2], 193: [1], 194: [132], 195: [131], 196: [134], 197: [10], 198: [7], 199: [142],
        147: [0x2345], 149: [0x6789], 161: [0x1111],
        210: [123], 214: [456789012],
        218: text(firmware, 9),
        243: [90], 250: [8, 13],
        284: text("Bemerkung \xe4\xf6\xfc", 60),
        354: [CODE[s] for s in SPEEDS_636],
        364: [51, 52],          # pair A (order character 14 is 'B')
        462: [7, 9], 470: [11],
        505: [51, 52],
        454: [7], 458: [999999999],
        534: text("Projekt Nord", 60),
        611: [100, 200, 600, 700],
        619: [1],
        431: [13], 433: [45],
        635: [0x0020],
        758: [SPEEDS[631]], 760: [350], 762: [500], 764: [175], 766: [250],
        768: SPEEDS_636,
        1146: text("Service eins", 20), 1166: text("Service zwei", 20),
        1186: [0x00012345], 1190: [0x00056789], 1194: [0x00021111],
    }
    return v


def pattern(offset, enc, i):
    if enc in ("uint8", "char8"):
        return (offset + 3 * i) % 200 + 1
    if enc == "uint16":
        return (offset * 3 + i + 1) % 65536
    if enc == "int16":
        return -(offset + i)
    if enc == "uint32":
        return offset * 100000 + i
    if enc == "int32":
        return -(offset * 1000 + i)
    return offset + 0.25


def build(version=318, values=None, firmware_counters=True, cut_tail_at=None, legacy_word=None,
          checksum_delta=0.0, checksum_override=None, extra_tail=b"", pair_b=False):
    """Returns the file bytes. cut_tail_at: tail fields from this offset on are left out."""
    values = values if values is not None else base_values()
    out = bytearray()
    total = 0.0
    for index, (offset, count, enc, minver, tail) in enumerate(FIELDS):
        if minver and version < minver and not (offset == 264):
            continue
        if offset == 364:
            # The first 364 row is pair A, the second pair B: one of them is present.
            if pair_b == (index == _PAIR_A_INDEX):
                continue
        if tail and cut_tail_at is not None and offset >= cut_tail_at:
            continue
        if offset in (1186, 1190, 1194) and not firmware_counters:
            continue
        vals = values.get(offset) or [pattern(offset, enc, i) for i in range(count)]
        if offset == 264 and version < 120:
            enc = "int32"
        for x in vals:
            out += struct.pack(FMT[enc], x)
            if offset >= 60 and offset not in (0, 20, 40):
                total += x if enc != "float32" else struct.unpack("<f", struct.pack("<f", x))[0]
        if offset == 60:
            total = float(version)
        if offset == 218 and legacy_word is not None:
            out += struct.pack("<H", legacy_word)
            total += legacy_word
    out += extra_tail
    stored = total + checksum_delta if checksum_override is None else checksum_override
    out += struct.pack("<d" if version >= 206 else "<f", stored)
    return bytes(out)


_PAIR_A_INDEX = [i for i, f in enumerate(FIELDS) if f[0] == 364][0]


def with_version(values, version):
    v = dict(values)
    v[60] = [version]
    return v


def main():
    here = os.path.dirname(os.path.abspath(__file__))

    def write(name, data):
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)

    def file(version=318, **kw):
        values = kw.pop("values", None) or base_values(kw.pop("firmware", "318211025"))
        return build(version, with_version(values, version), **kw)

    write("full_318.ste", file())                                            # 1206 bytes
    write("no_counters_318.ste", file(firmware="316123456", firmware_counters=False))  # 1194 bytes
    write("fixed_only_217.ste", file(217, cut_tail_at=620))                  # 628 bytes
    write("tail_edge_9.ste", file(318, cut_tail_at=621))                     # offset 620 read
    write("old_205.ste", file(205, cut_tail_at=620))
    write("legacy_132_341.ste", file(132, cut_tail_at=620, legacy_word=77))  # exactly 341 bytes
    write("oldest_110.ste", file(110, cut_tail_at=620, legacy_word=5))
    v = base_values()
    v[175], v[176], v[466 - 4] = [0xFF], [0xFF], [2, 4]
    v[470] = [8]
    write("rules_318.ste", file(values=v))
    for name, delta in (("delta_65536", 65536.0), ("delta_131072", 131072.0), ("delta_minus_65536", -65536.0),
                        ("delta_1", 1.0), ("delta_2e32", 2.0 ** 33)):
        write(name + ".ste", file(checksum_delta=delta))
    write("checksum_nan.ste", file(checksum_override=math.nan))
    write("newer_319.ste", file(319))
    write("newer_319_longer.ste", file(319, extra_tail=bytes(range(1, 13))))
    write("truncated_fixed.ste", file()[:400])


if __name__ == "__main__":
    main()
