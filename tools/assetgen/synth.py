#!/usr/bin/env python3
"""Lumivale's small synthesizer: turns a sound recipe (assets/sound/*.txt)
into a 16-bit mono WAV file.

    synth.py RECIPE OUT.wav

A recipe is a list of lines ("#" after a space or at the start of a line
begins a comment, so that F#4 stays a note):

    rate 32000              samples a second
    tempo 96                beats a minute (60 makes one beat one second)
    loop 16                 a music loop of 16 bars of 4 beats: notes that
                            ring past the end wrap round to the start, so the
                            file loops without a click
    length 0.4              an effect of 0.4 beats (instead of loop)
    voice lead wave=triangle gain=0.3 attack=0.01 decay=0.2 sustain=0.6 release=0.15 lp=0 vibrato=0
    notes lead 0: C5/1 E5/0.5 r/0.5 G5>C6/1 C4+E4+G4/2
    echo 0.375 0.3          a feedback echo: delay in beats, level

Waves: sine, triangle, square, saw, organ, pluck, noise, kick, snare, hat.
A note is NAME[/BEATS]: a pitch (C4, F#5, Bb3, or Hz as a number), several
pitches joined by "+" (a chord), a glide "A5>E6", or "r" for a rest; "x"
plays a drum voice.  The number after the colon is the starting beat, and
"*N" after a group in brackets repeats it: [C4/1 E4/1]*4.
"""

import math
import random
import re
import struct
import sys
import wave

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(token):
    if token in ("r", "x"):
        return None
    try:
        return float(token)
    except ValueError:
        pass
    name = token[0].upper()
    rest = token[1:]
    semis = NOTE_INDEX[name]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def expand(text):
    """Splits a note sequence into notes, unrolling [..]*N groups (which may
    nest)."""
    tokens = text.replace("[", " [ ").replace("]", " ] ").split()

    def parse(i):
        out = []
        while i < len(tokens):
            tok = tokens[i]
            if tok == "[":
                inner, i = parse(i + 1)
                times = 1
                if i < len(tokens) and tokens[i].startswith("*"):
                    times = int(tokens[i][1:])
                    i += 1
                out.extend(inner * times)
            elif tok == "]":
                return out, i + 1
            else:
                out.append(tok)
                i += 1
        return out, i

    return parse(0)[0]


class Voice:
    def __init__(self, params):
        self.wave = params.get("wave", "sine")
        self.gain = float(params.get("gain", 0.3))
        self.attack = float(params.get("attack", 0.005))
        self.decay = float(params.get("decay", 0.1))
        self.sustain = float(params.get("sustain", 0.7))
        self.release = float(params.get("release", 0.1))
        self.lp = float(params.get("lp", 0))
        self.vibrato = float(params.get("vibrato", 0))
        self.hold = float(params.get("hold", 1.0))


class Recipe:
    def __init__(self, text):
        self.rate = 32000
        self.tempo = 60.0
        self.loop_beats = None
        self.length_beats = None
        self.voices = {}
        self.events = []  # (voice, start beat, beats, [freqs], glide target)
        self.echoes = []
        self.seed = 1
        for raw in text.splitlines():
            line = re.sub(r"(^|\s)#.*", "", raw).strip()
            if not line:
                continue
            word, _, rest = line.partition(" ")
            if word == "rate":
                self.rate = int(rest)
            elif word == "tempo":
                self.tempo = float(rest)
            elif word == "loop":
                self.loop_beats = 4 * float(rest)
            elif word == "length":
                self.length_beats = float(rest)
            elif word == "seed":
                self.seed = int(rest)
            elif word == "echo":
                d, lvl = rest.split()
                self.echoes.append((float(d), float(lvl)))
            elif word == "voice":
                parts = rest.split()
                self.voices[parts[0]] = Voice(dict(p.split("=") for p in parts[1:]))
            elif word == "notes":
                head, _, seq = rest.partition(":")
                name, start = head.split()
                beat = float(start)
                for tok in expand(seq):
                    note, _, dur = tok.partition("/")
                    beats = float(dur) if dur else 1.0
                    if note != "r":
                        glide = None
                        if ">" in note:
                            note, target = note.split(">")
                            glide = pitch(target)
                        freqs = [pitch(n) for n in note.split("+")]
                        self.events.append((name, beat, beats, freqs, glide))
                    beat += beats
            else:
                raise ValueError("unknown recipe line: " + raw)


def envelope(v, t, held):
    if t < v.attack:
        return t / v.attack
    if t < held:
        d = t - v.attack
        if d < v.decay:
            return 1.0 - (1.0 - v.sustain) * d / v.decay
        return v.sustain
    level = v.sustain if held - v.attack >= v.decay else 1.0 - (1.0 - v.sustain) * (held - v.attack) / v.decay
    r = (t - held) / v.release if v.release > 0 else 1.0
    return max(0.0, level * (1.0 - r))


def render(recipe):
    rate = recipe.rate
    spb = 60.0 / recipe.tempo
    looped = recipe.loop_beats is not None
    total_beats = recipe.loop_beats if looped else recipe.length_beats
    n = int(round(total_beats * spb * rate))
    buf = [0.0] * n
    rnd = random.Random(recipe.seed)
    two_pi = 2 * math.pi
    for name, beat, beats, freqs, glide in recipe.events:
        v = recipe.voices[name]
        held = beats * spb * v.hold
        dur = held + v.release
        start = int(round(beat * spb * rate))
        count = int(dur * rate)
        for f0 in freqs:
            phase = 0.0
            lp_state = lp_state2 = 0.0
            alpha = 1.0 - math.exp(-two_pi * v.lp / rate) if v.lp > 0 else 1.0
            for i in range(count):
                t = i / rate
                env = envelope(v, t, held)
                w = v.wave
                if w in ("noise", "snare", "hat"):
                    s = rnd.uniform(-1, 1)
                    if w == "snare":
                        s = 0.7 * s + 0.5 * math.sin(two_pi * 185 * t)
                        env *= math.exp(-t * 18)
                    elif w == "hat":
                        env *= math.exp(-t * 55)
                elif w == "kick":
                    f = 45 + 110 * math.exp(-t * 30)
                    phase += f / rate
                    s = math.sin(two_pi * phase)
                    env *= math.exp(-t * 9)
                else:
                    f = f0 if glide is None else f0 * (glide / f0) ** min(1.0, t / max(held, 1e-6))
                    if v.vibrato:
                        f *= 1 + 0.006 * math.sin(two_pi * v.vibrato * t)
                    phase += f / rate
                    p = phase - math.floor(phase)
                    if w == "sine":
                        s = math.sin(two_pi * p)
                    elif w == "triangle":
                        s = 4 * p - 1 if p < 0.5 else 3 - 4 * p
                    elif w == "square":
                        s = 1.0 if p < 0.5 else -1.0
                    elif w == "saw":
                        s = 2 * p - 1
                    elif w == "organ":
                        s = (math.sin(two_pi * p) + 0.5 * math.sin(2 * two_pi * p) + 0.25 * math.sin(3 * two_pi * p)) / 1.75
                    elif w == "pluck":
                        s = (math.sin(two_pi * p) + 0.4 * math.sin(2 * two_pi * p) * math.exp(-t * 6)) * math.exp(-t * 3.5)
                    else:
                        raise ValueError("unknown wave " + w)
                if v.lp > 0:
                    # two one-pole stages: a gentle 12 dB an octave roll-off
                    lp_state += alpha * (s - lp_state)
                    lp_state2 += alpha * (lp_state - lp_state2)
                    s = lp_state2
                k = start + i
                if looped:
                    k %= n
                elif k >= n:
                    break
                buf[k] += s * env * v.gain
    for delay, level in recipe.echoes:
        d = int(delay * spb * rate)
        # A loop is echoed as three copies back to back and the last kept, so
        # its start already carries the echoes of its own end.
        src = buf * 3 if looped else buf
        out = src[:]
        for i in range(d, len(out)):
            out[i] += level * out[i - d]
        buf = out[2 * n:] if looped else out
    peak = max(1e-9, max(abs(x) for x in buf))
    scale = 0.89 / peak
    if not looped:
        # effects end on silence: a few milliseconds of fade stop any click
        fade = min(n, int(0.004 * rate))
        for i in range(fade):
            buf[n - 1 - i] *= i / float(fade)
    return rate, [max(-32767, min(32767, int(round(x * scale * 32767)))) for x in buf]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        recipe = Recipe(f.read())
    rate, samples = render(recipe)
    with wave.open(argv[2], "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
