#!/usr/bin/env python3
"""Writes the charts of velmora-dump's reference test: small charts taken from the chart tests,
and charts generated from fixed seeds with every kind of line, well formed and not. Their .json
files are velmora-dump's output, written once and kept as the reference."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


SMALL = {
    "example": crlf(["#PLAYER 1", "#TITLE Example", "#ARTIST Velmora", "#BPM 120", "#WAV01 kick.wav",
                     "#WAV02 snare.wav", "#BMP01 back.bmp", "#BGA01 01 0 0 128 128 64 64",
                     "#00101:01", "#00104:01", "#00111:0102", "#00116:0001", "#00203:00F0",
                     "#00202:0.5", "#00211:01010101"]),
    "tempo_splits": crlf(["#BPM 120", "#BPM01 60", "#00108:01", "#00103:F0", "#00111:01",
                          "#00211:01", "#00103:003C0078", "#00311:0001000100", "#00411:01"]),
    "same_key_order": crlf(["#BPM 120", "#00212:01", "#00211:0101", "#00111:0001", "#00104:02",
                            "#00104:01", "#00101:0101", "#00101:01"]),
    "malformed_lines": crlf(["#00111:0_1_0_1", "#001_1:0101", "#001 1:01", "#0011A:01",
                             "#00101:zzG1", "#00111:__", "#00104:0a", "#00103:0G01", "#00108:aa",
                             "#00102:0.5", "#00102:_0.75", "#0011:0101", "#TITLE Song\t#00311:0101",
                             "#00211:01_01\t#00411:01", "#BPM 150\t#BPM 90", "#00211:0_1",
                             "#00111:01__\r"]),
    "bad_tempos_and_lengths": crlf(["#BPM 150", "#BPM 0", "#BPM -5", "#BPM abc", "#BPM01 180",
                                    "#BPMG1 200", "#00103:00FF", "#00103:0G", "#00103:-1",
                                    "#00108:01", "#00208:02", "#00208:00G1", "#00302:0.75",
                                    "#00402:0", "#00502:-1", "#00602:1e999", "#00702:x",
                                    "#00802:1.5", "#00811:01"]),
    "extremes": crlf(["#PLAYER \xff", "#RANK ~", "#TOTAL 99999999999999999999",
                      "#PLAYLEVEL -99999999999999999999", "#VOLWAV 1e9",
                      "#BGA01 02 -2147483648 -99999999999 2147483647 99999999999 99999999999 -1",
                      "#BPM 1e-300", "#BPMZZ 1e300", "#00102:1e300", "#00208:ZZ", "#00311:zzZZ",
                      "#99999:01", "#00103:FF", "#00104:ZZ", "#00101:!!"]),
    "images": crlf(["#BGA02 03 0 0 10 10 0 0", "#BGA05 00 0 0 10 10 0 0", "#00104:01",
                    "#00106:02", "#00107:05", "#00104:G0", "#00106:03", "#00211:01"]),
    "line_ends": b"#TITLE So\rng\n#00111:0101\n#00211:01\0#00311:01\r\n\r\n#00411:0",
    "highest_measure": crlf(["#TITLE \"quoted\\\"", "#00011:01", "#99911:01", "#50003:7F"]),
}


def pair(rng, ids):
    return DIGITS[ids // 36] + DIGITS[ids % 36]


def generated(seed, lines):
    rng = random.Random(seed)
    out = ["#PLAYER 1", "#TITLE Generated %d" % seed, "#BPM %d" % rng.randint(60, 240)]
    for i in range(rng.randint(1, 40)):
        out.append("#WAV%s s%d.wav" % (pair(rng, rng.randint(1, 1295)), i))
        out.append("#BPM%s %s" % (pair(rng, rng.randint(0, 1295)),
                                  rng.choice(["90", "150.5", "0", "-3", "x", "1e300", "200"])))
        out.append("#BGA%s %s 0 0 64 64 %d %d" % (pair(rng, rng.randint(0, 1295)),
                                                  pair(rng, rng.randint(0, 40)), i, -i))
    channels = ["01", "01", "02", "03", "04", "05", "06", "07", "08", "09", "11", "12", "13",
                "14", "15", "16", "18", "19", "21", "22", "25", "29", "31", "41", "51", "1A"]
    top = rng.choice([3, 20, 150, 999])
    for _ in range(lines):
        measure = rng.randint(0, top)
        channel = rng.choice(channels)
        if channel == "02":
            data = rng.choice(["0.75", "1.5", "0", "-1", "0.125", "3", "x"])
        else:
            pairs = rng.choice([1, 2, 3, 4, 8, 12, 16, 32, 48, 64, 192])
            data = "".join(pair(rng, rng.randint(1, 1295)) if rng.random() < 0.3 else "00"
                           for _ in range(pairs))
            if rng.random() < 0.1:
                data = data[:-1]
            if rng.random() < 0.1:
                data = data.replace("0", "_", 2)
            if rng.random() < 0.1:
                data = data.lower()
        out.append("#%03d%s:%s" % (measure, channel, data))
    rng.shuffle(out)
    return ("\r\n" if seed % 2 else "\n").join(out).encode("latin-1")


def main():
    charts = dict(SMALL)
    for seed, lines in [(1, 12), (2, 40), (3, 200), (4, 600), (5, 800)]:
        charts["generated_%d" % seed] = generated(seed, lines)
    for name, text in charts.items():
        with open(os.path.join(HERE, name + ".bme"), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
