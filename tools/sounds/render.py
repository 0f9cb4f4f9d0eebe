#!/usr/bin/python3
"""Renders the game's sounds from the scores beside this script: each piece of a score becomes a
MIDI file, fluidsynth plays it with the General MIDI sound font into WAV, and sox makes the clip
(mono, trimmed, peak-normalised, Ogg Vorbis) in assets/sounds.

Usage: render.py [--only NAME ...] [--keep-midi DIR]
Needs (only for this script, not for the build): fluidsynth, fluid-soundfont-gm, sox.

Score format, one statement per line, # starts a comment:
  piece NAME                 a new clip, written to assets/sounds/NAME.ogg (see format)
  tempo BPM                  quarter notes per minute (default 120)
  meter N/D                  bar length that every | is checked against (default 4/4)
  loop                       the clip loops: rendered twice, the second pass kept, so the tails of
                             the last notes sound at the start as they will when it repeats
  tail SECONDS               silence rendered after the last note for its release (default 0.6)
  peak DB                    peak level of the clip in dBFS (default -3)
  rate HZ                    sample rate of the clip (default 44100)
  quality Q                  Vorbis quality, -1 to 10 (default 2)
  format ogg|flac|wav        file type (default ogg; a clip or two in the others keeps every
                             format the game decodes in use)
  reverb on|off              fluidsynth's reverb and chorus (default off)
  track NAME program P [channel C] [volume V] [pan P] [velocity V]
                             a part, on a channel of its own unless given one; channel 9 is the
                             drum kit (program ignored)
  then the part's notes, on as many lines as wanted:
    C4/q  F#3/e.  Bb2/h  C4+E4+G4/q (a chord)  r/q (a rest)  kick+hat/e (drums)
    durations w h q e s (whole to sixteenth), a trailing . adds half; a note without /DUR keeps
    the previous duration; !V sets the velocity from there on; | checks that a bar is full;
    [ ... ]xN repeats what is between the brackets N times."""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
OUT = HERE.parent.parent / "assets" / "sounds"
SOUND_FONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
TICKS = 480  # per quarter note
DURATIONS = {"w": 4 * TICKS, "h": 2 * TICKS, "q": TICKS, "e": TICKS // 2, "s": TICKS // 4}
STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
DRUMS = {"kick": 36, "rim": 37, "snare": 38, "clap": 39, "hat": 42, "phat": 44, "ohat": 46, "tomlo": 45,
         "tommid": 47, "tomhi": 50, "crash": 49, "ride": 51, "tamb": 54, "cowbell": 56, "shaker": 82,
         "triangle": 81, "otriangle": 81, "wood": 76, "woodlo": 77, "bongo": 60, "conga": 63}


class ScoreError(Exception):
    pass


def note_number(text, where):
    if text in DRUMS:
        return DRUMS[text]
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", text)
    if not m:
        raise ScoreError(f"{where}: \"{text}\" is not a note (like C4, F#3, Bb2) nor a drum ({', '.join(DRUMS)})")
    n = 12 * (int(m.group(3)) + 1) + STEPS[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    if not 0 <= n <= 127:
        raise ScoreError(f"{where}: \"{text}\" is outside the MIDI range")
    return n


def expand(tokens, where):
    """Unrolls [ ... ]xN."""
    out, stack = [], []
    for t in tokens:
        if t == "[":
            stack.append(len(out))
        elif re.fullmatch(r"\]x\d+", t):
            if not stack:
                raise ScoreError(f"{where}: \"{t}\" closes no [")
            start = stack.pop()
            out[start:] = out[start:] * int(t[2:])
        else:
            out.append(t)
    if stack:
        raise ScoreError(f"{where}: a [ is never closed")
    return out


class Track:
    def __init__(self, name, fields, where):
        self.name = name
        self.program, self.channel, self.volume, self.pan, self.velocity = 0, None, 100, 64, 90
        keys = {"program": "program", "channel": "channel", "volume": "volume", "pan": "pan", "velocity": "velocity"}
        if len(fields) % 2:
            raise ScoreError(f"{where}: track {name}: settings come in pairs (program 12 volume 90)")
        for key, value in zip(fields[::2], fields[1::2]):
            if key not in keys or not value.isdigit() or int(value) > 127:
                raise ScoreError(f"{where}: track {name}: \"{key} {value}\" is not a setting (0-127) "
                                 f"of {', '.join(keys)}")
            setattr(self, keys[key], int(value))
        if self.channel is not None and self.channel > 15:
            raise ScoreError(f"{where}: track {name}: channel {self.channel} is not 0 to 15")
        self.tokens = []  # (token, where)

    def events(self, bar_ticks):
        """(tick, kind, note, velocity) with kind 1 on, 0 off, and the track's length in ticks."""
        tick, duration, velocity, bar_start = 0, TICKS, self.velocity, 0
        events = []
        names = expand([t for t, _ in self.tokens], f"track {self.name}")
        where = self.tokens[0][1] if self.tokens else self.name
        for t in names:
            if t == "|":
                # Bars are checked where they end; a | where one starts checks nothing.
                if tick != bar_start and tick - bar_start != bar_ticks:
                    raise ScoreError(f"track {self.name}: a bar ending at beat {tick / TICKS:g} holds "
                                     f"{(tick - bar_start) / TICKS:g} beats, not {bar_ticks / TICKS:g}")
                bar_start = tick
                continue
            if t.startswith("!"):
                if not t[1:].isdigit() or not 1 <= int(t[1:]) <= 127:
                    raise ScoreError(f"track {self.name}: \"{t}\" is not a velocity of 1 to 127")
                velocity = int(t[1:])
                continue
            pitch, _, dur = t.partition("/")
            if dur:
                m = re.fullmatch(r"([whqes])(\.?)", dur)
                if not m:
                    raise ScoreError(f"track {self.name}: \"{t}\": \"{dur}\" is not a duration (w h q e s, . for dotted)")
                duration = DURATIONS[m.group(1)] * (3 if m.group(2) else 2) // 2
            if pitch != "r":
                for p in pitch.split("+"):
                    n = note_number(p, f"track {self.name} near {where}")
                    events.append((tick, 1, n, velocity))
                    # Released a little early, so repeated notes restrike cleanly.
                    events.append((tick + max(1, duration - TICKS // 32), 0, n, 0))
            tick += duration
        return events, tick


class Piece:
    def __init__(self, name):
        self.name = name
        self.tempo, self.meter, self.loop, self.tail = 120.0, (4, 4), False, 0.6
        self.peak, self.rate, self.quality, self.reverb = -3.0, 44100, 2, False
        self.format = "ogg"
        self.tracks = []

    def bar_ticks(self):
        n, d = self.meter
        return n * 4 * TICKS // d

    def tempo_us(self):
        return int(round(60_000_000 / self.tempo))

    def seconds(self, ticks):
        return ticks * self.tempo_us() / TICKS / 1e6

    def midi(self):
        """A type-1 standard MIDI file: a tempo track, then one track per part. A loop holds the
        part twice; returns the file's bytes, the length of one pass and that of the clip with its
        tail, in seconds."""
        parts = [(t, *t.events(self.bar_ticks())) for t in self.tracks]
        length = max((n for _, _, n in parts), default=0)
        if self.loop:
            for track, _, n in parts:
                if n != length:
                    raise ScoreError(f"piece {self.name}: track {track.name} lasts {n / TICKS:g} beats, the loop "
                                     f"{length / TICKS:g}: every part of a loop must last as long")
        passes = 2 if self.loop else 1
        end = length * passes + int(self.tail / self.seconds(1))

        def chunk(data):
            return b"MTrk" + struct.pack(">I", len(data)) + data

        def vlq(n):
            out = [n & 0x7F]
            while n > 127:
                n >>= 7
                out.append(0x80 | (n & 0x7F))
            return bytes(reversed(out))

        tempo = vlq(0) + b"\xff\x51\x03" + struct.pack(">I", self.tempo_us())[1:] + vlq(end) + b"\xff\x2f\x00"
        chunks = [chunk(tempo)]
        for track, events, _ in parts:
            ch = track.channel
            data = bytearray()
            if ch != 9:
                data += vlq(0) + bytes([0xC0 | ch, track.program])
            data += vlq(0) + bytes([0xB0 | ch, 7, track.volume]) + vlq(0) + bytes([0xB0 | ch, 10, track.pan])
            data += vlq(0) + bytes([0xB0 | ch, 91, 40 if self.reverb else 0])
            timed = sorted(((tick + p * length, kind, note, vel) for p in range(passes)
                            for tick, kind, note, vel in events), key=lambda e: (e[0], e[1]))
            now = 0
            for tick, kind, note, vel in timed:
                data += vlq(tick - now) + bytes([(0x90 if kind else 0x80) | ch, note, vel])
                now = tick
            data += vlq(max(0, end - now)) + b"\xff\x2f\x00"
            chunks.append(chunk(bytes(data)))
        header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TICKS)
        return header + b"".join(chunks), self.seconds(length), self.seconds(length) + self.tail


def parse(file):
    pieces, piece, track = [], None, None
    for number, raw in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{file.name}:{number}"
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        word, *rest = line.split()
        if word == "piece":
            if len(rest) != 1 or not re.fullmatch(r"[a-z0-9_]+", rest[0]):
                raise ScoreError(f"{where}: piece needs one name of a-z, 0-9 and _")
            piece, track = Piece(rest[0]), None
            pieces.append(piece)
            continue
        if piece is None:
            raise ScoreError(f"{where}: \"{word}\" before the first piece")
        try:
            if word == "tempo":
                piece.tempo = float(rest[0])
            elif word == "meter":
                n, d = rest[0].split("/")
                piece.meter = (int(n), int(d))
            elif word == "loop":
                piece.loop = True
            elif word == "tail":
                piece.tail = float(rest[0])
            elif word == "peak":
                piece.peak = float(rest[0])
            elif word == "rate":
                piece.rate = int(rest[0])
            elif word == "quality":
                piece.quality = int(rest[0])
            elif word == "format":
                if rest[0] not in ("ogg", "flac", "wav"):
                    raise ValueError
                piece.format = rest[0]
            elif word == "reverb":
                if rest != ["on"] and rest != ["off"]:
                    raise ValueError
                piece.reverb = rest == ["on"]
            elif word == "track":
                track = Track(rest[0], rest[1:], where)
                if track.channel is None:
                    # Parts share no channel: a program change would retune the other parts.
                    taken = {t.channel for t in piece.tracks} | {9}
                    track.channel = next(c for c in range(16) if c not in taken)
                piece.tracks.append(track)
            elif track is not None:
                track.tokens += [(t, where) for t in line.split()]
            else:
                raise ScoreError(f"{where}: \"{word}\" is not a statement, and no track takes notes yet")
        except (ValueError, IndexError):
            raise ScoreError(f"{where}: \"{line}\" has a missing or bad value")
    return pieces


def run(args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        raise ScoreError(f"{args[0]} failed: {result.stderr.strip() or result.stdout.strip()}")
    return result


def render(piece, scratch, keep_midi):
    data, loop_seconds, clip_seconds = piece.midi()
    mid = scratch / f"{piece.name}.mid"
    mid.write_bytes(data)
    if keep_midi:
        (Path(keep_midi) / mid.name).write_bytes(data)
    wav = scratch / f"{piece.name}.wav"
    run(["fluidsynth", "-ni", "-q", "-F", str(wav), "-r", "44100", "-g", "0.6",
         "-R", "1" if piece.reverb else "0", "-C", "1" if piece.reverb else "0", str(SOUND_FONT), str(mid)])
    mono = scratch / f"{piece.name}-mono.wav"
    effects = ["remix", "-"]
    if piece.loop:
        # Exactly one pass, starting at the second: it joins itself without a seam.
        start = round(loop_seconds * 44100)
        effects = ["trim", f"{start}s", f"{start}s"] + effects
    else:
        # The synthesiser plays releases out however long they ring: the clip ends at its tail,
        # trailing silence goes, and the end fades so no release stops with a click.
        effects += ["trim", "0", f"{clip_seconds:.4f}", "reverse", "silence", "1", "0.005", "-50d", "reverse"]
    run(["sox", "-R", str(wav), str(mono)] + effects)
    finish = [] if piece.loop else ["fade", "0", "0", "0.06"]
    out = OUT / f"{piece.name}.{piece.format}"
    for old in OUT.glob(f"{piece.name}.*"):
        # The loader takes the first of .wav, .ogg, .flac: an old file of another type would win.
        if old.suffix in (".wav", ".ogg", ".flac") and old != out:
            old.unlink()
    encoding = ["-C", str(piece.quality)] if piece.format == "ogg" else ["-b", "16"]
    run(["sox", "-R", str(mono), *encoding, str(out), *finish, "rate", "-v", str(piece.rate),
         "norm", str(piece.peak)])
    return out


def main():
    parser = argparse.ArgumentParser(description="Renders the game's sounds from the scores beside this script.")
    parser.add_argument("--only", nargs="+", metavar="NAME", help="render only these pieces")
    parser.add_argument("--keep-midi", metavar="DIR", help="also write each piece's MIDI file into DIR")
    args = parser.parse_args()
    for tool in ("fluidsynth", "sox"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            sys.exit(f"render.py: {tool} is missing (Debian: apt-get install fluidsynth fluid-soundfont-gm sox)")
    if not SOUND_FONT.exists():
        sys.exit(f"render.py: {SOUND_FONT} is missing (Debian: apt-get install fluid-soundfont-gm)")
    try:
        pieces = [p for f in sorted(HERE.glob("*.score")) for p in parse(f)]
        names = [p.name for p in pieces]
        for name in args.only or []:
            if name not in names:
                raise ScoreError(f"--only: no piece named {name} (there are {', '.join(names)})")
        with tempfile.TemporaryDirectory(prefix="cashfall-sounds-") as tmp:
            for piece in pieces:
                if args.only and piece.name not in args.only:
                    continue
                out = render(piece, Path(tmp), args.keep_midi)
                stats = run(["sox", str(out), "-n", "stats"]).stderr
                peak = re.search(r"Pk lev dB\s+(\S+)", stats).group(1)
                rms = re.search(r"RMS lev dB\s+(\S+)", stats).group(1)
                length = float(run(["soxi", "-D", str(out)]).stdout)
                print(f"{out.name:20s} {length:6.2f} s  peak {peak:>6} dB  rms {rms:>6} dB  {os.path.getsize(out):7d} bytes")
    except ScoreError as e:
        sys.exit(f"render.py: {e}")


if __name__ == "__main__":
    main()
