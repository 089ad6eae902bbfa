#!/usr/bin/env python3
"""Writes the demo chart demo.bme and synthesizes its sounds with sox; with --pictures, draws
its background pictures and renders its movie with ffmpeg instead (the build does that).

The chart: 20 measures of a I-vi-IV-V song in C for one player (seven keys and the
scratch). A count-in, a verse at 140 BPM, a three-beat fill, a chorus at 150 BPM (channel
03) and an outro that slows to 130 and 120 BPM (channel 08 and #BPMxx). Drums and bass are
background sounds; every key note plays its own pitch, lanes rising with the pitch.

The pictures: a PNG for the count-in, a JPEG sky for the verse with a PNG of stars over it on
the overlay layer (its transparent pixels show the sky), a movie (MPEG-1, ffmpeg's Mandelbrot
zoom) for the chorus, and a PNG for the outro.

Run it from anywhere: python3 demo/make_demo.py [--pictures]
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = ["-r", "22050", "-b", "16", "-c", "1"]

# id: (file, sox synth arguments and effects)
SOUNDS = {
    "01": ("kick.wav", "synth 0.25 sine 160-45 gain -2 fade 0 0.25 0.22"),
    "02": ("snare.wav", "synth 0.18 noise gain -6 lowpass 6000 highpass 300 fade 0 0.18 0.16"),
    "03": ("hat.wav", "synth 0.05 noise gain -12 highpass 7000 fade 0 0.05 0.045"),
    "04": ("crash.wav", "synth 0.9 noise gain -12 highpass 4000 fade 0 0.9 0.85"),
    "05": ("bass_c.wav", "synth 0.4 sawtooth C2 gain -6 lowpass 700 fade 0.005 0.4 0.15"),
    "06": ("bass_a.wav", "synth 0.4 sawtooth A1 gain -6 lowpass 700 fade 0.005 0.4 0.15"),
    "07": ("bass_f.wav", "synth 0.4 sawtooth F1 gain -6 lowpass 700 fade 0.005 0.4 0.15"),
    "08": ("bass_g.wav", "synth 0.4 sawtooth G1 gain -6 lowpass 700 fade 0.005 0.4 0.15"),
    "11": ("c4.wav", "synth 0.45 pluck C4 gain -4 fade 0 0.45 0.3"),
    "12": ("d4.wav", "synth 0.45 pluck D4 gain -4 fade 0 0.45 0.3"),
    "13": ("e4.wav", "synth 0.45 pluck E4 gain -4 fade 0 0.45 0.3"),
    "14": ("g4.wav", "synth 0.45 pluck G4 gain -4 fade 0 0.45 0.3"),
    "15": ("a4.wav", "synth 0.45 pluck A4 gain -4 fade 0 0.45 0.3"),
    "16": ("c5.wav", "synth 0.45 pluck C5 gain -4 fade 0 0.45 0.3"),
    "17": ("d5.wav", "synth 0.45 pluck D5 gain -4 fade 0 0.45 0.3"),
    "18": ("scratch.wav", "synth 0.16 sawtooth 300-1400 gain -10 lowpass 3000 fade 0 0.16 0.1"),
}

# id: picture file; the measures whose channel 04 (or 07) shows it.
PICTURES = {"01": "title.png", "02": "sky.jpg", "03": "stars.png", "04": "chorus.mpg",
            "05": "outro.png", "06": "clear.png"}
BASE_LAYER = {0: "01", 1: "02", 10: "04", 18: "05"}
OVERLAY_LAYER = {3: "03", 9: "06"}
SIDE = 256

# Key notes: pitch -> (sound id, channel). Lanes 1-5 are channels 11-15, lanes 6 and 7 are
# 18 and 19; 16 is the scratch.
NOTES = {"C4": ("11", 0x11), "D4": ("12", 0x12), "E4": ("13", 0x13), "G4": ("14", 0x14),
         "A4": ("15", 0x15), "C5": ("16", 0x18), "D5": ("17", 0x19)}
SCRATCH = ("18", 0x16)
BASS = {"C": "05", "Am": "06", "F": "07", "G": "08"}

# Melody in eighths, "-" a rest; one string per measure.
VERSE = ["E4 - G4 - C5 - G4 -", "A4 - C5 - A4 G4 E4 -", "D4 - E4 - G4 - A4 -",
         "G4 - D4 - G4 A4 G4 -", "E4 G4 C5 - D5 C5 G4 -", "A4 - E4 - A4 C5 A4 -",
         "C5 - A4 - G4 - E4 D4", "D4 - G4 - - - - -"]
FILL = "C4 D4 E4 G4 A4 C5"  # the three-beat measure
CHORUS = ["C5 - D5 C5 G4 - E4 G4", "A4 - C5 - D5 C5 A4 -", "A4 C5 A4 G4 E4 - D4 E4",
          "G4 - A4 - D5 - C5 -", "C5 - D5 C5 G4 - E4 G4", "A4 - C5 - D5 - C5 A4",
          "G4 A4 C5 A4 G4 E4 D4 E4", "D5 - C5 - A4 - G4 -"]
CHORDS = ["C", "Am", "F", "G"] * 2


class Measure:
    """The events of one measure on a grid of sixteenths."""

    def __init__(self, sixteenths=16):
        self.size = sixteenths
        self.lines = []  # (channel, {slot: id})

    def put(self, channel, slot, sound):
        """Into the first line of the channel whose slot is free, else a new line."""
        for ch, slots in self.lines:
            if ch == channel and slot not in slots:
                slots[slot] = sound
                return
        self.lines.append((channel, {slot: sound}))

    def text(self, number):
        out = []
        for channel, slots in self.lines:
            pairs = "".join(slots.get(i, "00") for i in range(self.size))
            out.append("#%03d%02X:%s" % (number, channel, pairs))
        return out


def melody(measure, eighths):
    for i, note in enumerate(eighths.split()):
        if note != "-":
            sound, channel = NOTES[note]
            measure.put(channel, 2 * i, sound)


def drums(measure, chord, chorus):
    for beat in range(4):
        kick = chorus or beat % 2 == 0
        if kick:
            measure.put(0x01, 4 * beat, "01")
        if beat % 2 == 1:
            measure.put(0x01, 4 * beat, "02")
        for half in (0, 2):
            measure.put(0x01, 4 * beat + half, "03")
    measure.put(0x01, 0, BASS[chord])
    measure.put(0x01, 8, BASS[chord])
    measure.put(0x01, 12 if chorus else 10, BASS[chord])


def build_measures():
    measures = []
    count_in = Measure()
    for beat in range(4):
        count_in.put(0x01, 4 * beat, "03")
    measures.append(count_in)
    for bar, eighths in enumerate(VERSE):
        m = Measure()
        drums(m, CHORDS[bar], chorus=False)
        melody(m, eighths)
        measures.append(m)
    fill = Measure(12)
    fill.put(0x01, 0, "01")
    for s in (6, 8, 9, 10, 11):
        fill.put(0x01, s, "02")
    fill.put(SCRATCH[1], 0, SCRATCH[0])
    melody(fill, FILL)
    measures.append(fill)
    for bar, eighths in enumerate(CHORUS):
        m = Measure()
        drums(m, CHORDS[bar], chorus=True)
        melody(m, eighths)
        if bar == 0:
            m.put(0x01, 0, "04")
            m.put(SCRATCH[1], 0, SCRATCH[0])
        if bar == 7:
            m.put(SCRATCH[1], 14, SCRATCH[0])
        measures.append(m)
    outro = Measure()
    outro.put(0x01, 0, "01")
    outro.put(0x01, 0, "05")
    melody(outro, "C4 - E4 - G4 - C5 -")
    measures.append(outro)
    end = Measure()
    for channel_sound in (("01", 0x01), ("04", 0x01), ("05", 0x01)):
        end.put(channel_sound[1], 0, channel_sound[0])
    end.put(NOTES["C4"][1], 0, NOTES["C4"][0])
    end.put(NOTES["E4"][1], 0, NOTES["E4"][0])
    end.put(NOTES["G4"][1], 0, NOTES["G4"][0])
    end.put(NOTES["C5"][1], 0, NOTES["C5"][0])
    measures.append(end)
    return measures


def chart_text():
    lines = ["* Header", "",
             "#PLAYER 1", "#GENRE DEMO", "#TITLE Velmora Demo", "#ARTIST Velmora",
             "#BPM 140", "#PLAYLEVEL 3", "#RANK 2", "#TOTAL 200", "#VOLWAV 100", "",
             "#BPM01 130", "#BPM02 120", ""]
    for sound, (name, _) in sorted(SOUNDS.items()):
        lines.append("#WAV%s %s" % (sound, name))
    lines.append("")
    for picture, name in sorted(PICTURES.items()):
        lines.append("#BMP%s %s" % (picture, name))
    lines += ["", "* Measures: drums and bass on 01, the melody on the keys, pictures on 04 and 07", ""]
    measures = build_measures()
    for number, m in enumerate(measures):
        for channel, layer in ((0x04, BASE_LAYER), (0x07, OVERLAY_LAYER)):
            if number in layer:
                lines.append("#%03d%02X:%s" % (number, channel, layer[number]))
        if number == 9:
            lines.append("#00902:0.75")
        if number == 10:
            lines.append("#01003:96")  # 150 BPM
        if number == 18:
            lines.append("#01808:0001")  # 130 BPM halfway
        if number == 19:
            lines.append("#01908:02")  # 120 BPM
        lines += m.text(number)
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def pixels(colour, alpha=False):
    """SIDE x SIDE pixels of colour(x, y) -> (r, g, b[, a]), each 0 to 255, top row first."""
    out = bytearray()
    for y in range(SIDE):
        for x in range(SIDE):
            out += bytes(max(0, min(255, int(c))) for c in colour(x, y))
    return bytes(out)


def write_picture(path, data, alpha=False, options=()):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba" if alpha else "rgb24",
                    "-s", "%dx%d" % (SIDE, SIDE), "-i", "-", "-frames:v", "1"] + list(options) + [path],
                   input=data, check=True)


def title(x, y):
    """Rings round the centre in the colours of the lanes."""
    r = math.hypot(x - 128, y - 128)
    wave = 0.5 + 0.5 * math.cos(r / 9.0)
    return (40 + 120 * wave, 20 + 60 * wave * (y / 255), 90 + 140 * wave * (x / 255))


def sky(x, y):
    """Dusk: blue above, orange at the horizon, a dark hill."""
    hill = 200 + 18 * math.sin(x / 30.0)
    if y > hill:
        return (20, 30 + (y - hill) * 0.3, 25)
    t = y / hill
    return (30 + 200 * t * t, 40 + 90 * t * t, 120 - 70 * t)


def stars(x, y):
    """White points and a crescent over full transparency, with soft (partly transparent) edges."""
    seed = (x * 7919 + y * 104729) % 997
    moon = math.hypot(x - 190, y - 60) < 26 and math.hypot(x - 178, y - 52) > 22
    if moon:
        return (250, 240, 200, 255)
    if y < 170 and seed < 4:
        return (255, 255, 255, 255 if seed < 2 else 128)
    return (0, 0, 0, 0)


def outro(x, y):
    """Diagonal bands fading to black at the bottom."""
    band = (x + y) // 32 % 2
    fade = 1 - y / 300.0
    return ((200 if band else 90) * fade, (120 if band else 60) * fade, (60 if band else 140) * fade)


def write_pictures(folder):
    os.makedirs(folder, exist_ok=True)
    write_picture(os.path.join(folder, "title.png"), pixels(title))
    write_picture(os.path.join(folder, "sky.jpg"), pixels(sky), options=["-q:v", "2", "-pix_fmt", "yuvj444p"])
    write_picture(os.path.join(folder, "stars.png"), pixels(stars), alpha=True)
    write_picture(os.path.join(folder, "outro.png"), pixels(outro))
    write_picture(os.path.join(folder, "clear.png"), bytes(SIDE * SIDE * 3))
    # Eight seconds of the Mandelbrot set zooming in, 320 x 240 at 30 pictures a second.
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "mandelbrot=size=320x240:rate=30:start_scale=3:end_scale=0.02",
                    "-t", "8", "-c:v", "mpeg1video", "-q:v", "6", "-an",
                    os.path.join(folder, "chorus.mpg")], check=True)


def main():
    if "--pictures" in sys.argv[1:]:
        args = sys.argv[1:]
        folder = args[args.index("--pictures") + 1] if len(args) > args.index("--pictures") + 1 else HERE
        write_pictures(folder)
        return
    with open(os.path.join(HERE, "demo.bme"), "w", newline="") as f:
        f.write(chart_text())
    for name, effects in SOUNDS.values():
        subprocess.run(["sox", "-R", "-n"] + RATE + [os.path.join(HERE, name)] + effects.split(),
                       check=True)


if __name__ == "__main__":
    main()
