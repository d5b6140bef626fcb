#!/usr/bin/env python3
"""Synthesises the client's two sound clips (standard library only, deterministic output).

ok.wav: a soft two-tone chime, PCM 8-bit mono, 24 000 samples a second, 1.2 s.
security.wav: a short rising alert, PCM 16-bit stereo, 8 000 samples a second, 1.5 s.

usage: make-sounds.py OK_WAV SECURITY_WAV
"""

import math
import random
import sys
import wave


def bell(t, frequency, start, decay):
    """One struck tone: a fast attack, an exponential fade, a quiet octave partial."""
    if t < start:
        return 0.0
    age = t - start
    attack = min(1.0, age / 0.006)
    envelope = attack * math.exp(-age / decay)
    phase = 2 * math.pi * frequency * age
    return envelope * (math.sin(phase) + 0.18 * math.sin(2 * phase) + 0.05 * math.sin(3 * phase))


def fade_out(t, length, tail=0.08):
    """Ends every clip at silence, so playback never clicks."""
    return max(0.0, min(1.0, (length - t) / tail))


def ok_samples(rate=24000, length=1.2):
    # E5 then A5 (a rising fourth), the second note a little softer and longer.
    count = round(rate * length)
    for n in range(count):
        t = n / rate
        value = 0.52 * bell(t, 659.25, 0.0, 0.22) + 0.44 * bell(t, 880.0, 0.16, 0.32)
        yield value * fade_out(t, length)


def security_samples(rate=8000, length=1.5):
    # Three pairs of short beeps, low then high, all below a third of the Nyquist limit.
    count = round(rate * length)
    beeps = []
    for pair in range(3):
        start = pair * 0.42
        beeps.append((start, 740.0))
        beeps.append((start + 0.15, 988.0))
    for n in range(count):
        t = n / rate
        value = 0.0
        for start, frequency in beeps:
            age = t - start
            if 0.0 <= age < 0.12:
                shape = math.sin(math.pi * age / 0.12) ** 0.5
                phase = 2 * math.pi * frequency * age
                value += 0.6 * shape * (math.sin(phase) + 0.12 * math.sin(3 * phase))
        value *= fade_out(t, length)
        # A slight spread between the channels keeps the alert from sounding flat.
        yield value * 0.96, value


def write_ok(path):
    dither = random.Random(107)
    frames = bytearray()
    for value in ok_samples():
        noise = (dither.random() - dither.random()) * 0.5
        frames.append(max(0, min(255, round(128 + value * 127 + noise))))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(24000)
        out.writeframes(bytes(frames))


def write_security(path):
    frames = bytearray()
    for left, right in security_samples():
        for value in (left, right):
            frames += max(-32768, min(32767, round(value * 32767))).to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(bytes(frames))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    write_ok(argv[1])
    write_security(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
