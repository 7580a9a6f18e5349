#!/usr/bin/env python3
"""Writes the seeds of the compressed_audio_file fuzz target: tiny FLAC, Ogg Vorbis, Opus and MP3
files made by the system's libsndfile (through ctypes, so nothing but Debian's libsndfile1 is
needed), plus a cut copy of each. Each file is a few KB.

Run from anywhere: python3 tests/fuzz/make_compressed_seeds.py
"""
import ctypes
import ctypes.util
import math
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "compressed_audio_file")

SFM_WRITE = 0x20
FORMATS = {
    "flac16.flac": (0x170000 | 0x0002, 8000, 1),
    "vorbis.ogg": (0x200000 | 0x0060, 8000, 1),
    "opus-stereo.opus": (0x200000 | 0x0064, 8000, 2),
    "layer3.mp3": (0x230000 | 0x0082, 8000, 1),
}


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def main():
    sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    os.makedirs(FOLDER, exist_ok=True)

    for name, (fmt, rate, channels) in FORMATS.items():
        frames = rate // 4
        samples = (ctypes.c_float * (frames * channels))()
        for i in range(frames):
            for c in range(channels):
                samples[i * channels + c] = 0.5 * math.sin(2 * math.pi * (300 + 200 * c) * i / rate)
        path = os.path.join(FOLDER, name)
        info = SfInfo(0, rate, channels, fmt, 0, 0)
        handle = sndfile.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
        if not handle:
            raise SystemExit("libsndfile cannot write " + name)
        sndfile.sf_writef_float(handle, samples, frames)
        sndfile.sf_close(handle)

        with open(path, "rb") as f:
            data = f.read()
        stem, extension = os.path.splitext(name)
        with open(os.path.join(FOLDER, stem + "-cut" + extension), "wb") as f:
            f.write(data[: len(data) * 2 // 3])


if __name__ == "__main__":
    main()
