#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: a few small, valid inputs per target.

The seeds only give the fuzzers a start; reproducers of crashes live beside them in the same
folders and are kept by hand. Run from anywhere: python3 tests/fuzz/make_seed_corpus.py
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from state_chunk import state_chunk  # noqa: E402

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def chunk(chunk_id, body, big_endian=False):
    size = struct.pack(">I" if big_endian else "<I", len(body))
    pad = b"\0" if len(body) % 2 else b""
    return chunk_id + size + body + pad


def samples(frames, channels, bits, big_endian=False, floating=False):
    out = bytearray()
    for i in range(frames):
        for c in range(channels):
            v = 0.5 * math.sin(2 * math.pi * (i + 7 * c) / 16)
            if floating:
                out += struct.pack(">f" if big_endian else "<f", v)
            elif bits == 8:
                out += struct.pack("B", int(v * 127) + 128)
            else:
                n = int(v * (2 ** (bits - 1) - 1))
                raw = n.to_bytes(4, "little", signed=True)[: bits // 8]
                out += raw[::-1] if big_endian else raw
    return bytes(out)


def wav(channels, rate, bits, frames, floating=False, extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 3 if floating else 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + chunk(b"fmt ", fmt) + extra + chunk(b"data", samples(frames, channels, bits, floating=floating))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def rf64(channels, rate, bits, frames):
    block = channels * bits // 8
    data = samples(frames, channels, bits)
    fmt = chunk(b"fmt ", struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits))
    ds64 = chunk(b"ds64", struct.pack("<QQQI", 0, len(data), frames, 0))
    body = b"WAVE" + ds64 + fmt + b"data" + struct.pack("<I", 0xFFFFFFFF) + data
    return b"RF64" + struct.pack("<I", 0xFFFFFFFF) + body


def extended(rate):
    exponent = 16383 + 63
    mantissa = rate
    while mantissa < (1 << 63):
        mantissa <<= 1
        exponent -= 1
    return struct.pack(">HQ", exponent, mantissa)


def aiff(channels, rate, bits, frames, compression=None):
    little = compression == b"sowt"
    floating = compression == b"fl32"
    comm = struct.pack(">hIh", channels, frames, bits) + extended(rate)
    if compression is not None:
        comm += compression + b"\0\0"
    ssnd = struct.pack(">II", 0, 0) + samples(frames, channels, bits, big_endian=not little, floating=floating)
    body = (b"AIFC" if compression else b"AIFF") + chunk(b"COMM", comm, True) + chunk(b"SSND", ssnd, True)
    return b"FORM" + struct.pack(">I", len(body)) + body


def id3_tag(title, artist):
    def frame(frame_id, text):
        body = b"\0" + text.encode("latin-1")
        return frame_id + struct.pack(">I", len(body)) + b"\0\0" + body

    frames = frame(b"TIT2", title) + frame(b"TPE1", artist)
    size = len(frames)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + frames


def info_list(title, artist):
    return chunk(b"LIST", b"INFO" + chunk(b"INAM", title.encode() + b"\0") + chunk(b"IART", artist.encode() + b"\0"))


def cue_chunk(frames, count=None):
    body = struct.pack("<I", len(frames) if count is None else count)
    for i, frame in enumerate(frames):
        body += struct.pack("<II4sIII", i + 1, frame, b"data", 0, 0, frame)
    return chunk(b"cue ", body)


def label_list(labels, kind=b"labl"):
    return chunk(b"LIST", b"adtl" + b"".join(chunk(kind, struct.pack("<I", i) + text + b"\0") for i, text in labels))


def mark_chunk(markers, count=None):
    body = struct.pack(">H", len(markers) if count is None else count)
    for marker_id, position, name in markers:
        body += struct.pack(">hIB", marker_id, position, len(name)) + name + (b"" if len(name) % 2 else b"\0")
    return chunk(b"MARK", body, True)


def with_aiff_chunks(file, extra):
    body = file[8:] + extra
    return b"FORM" + struct.pack(">I", len(body)) + body


def marker_seeds():
    labels = label_list([(1, b"Intro"), (2, "Caf\u00e9 \u266a".encode()), (3, b"Caf\xe9")])
    write("file_markers", "labelled.wav", wav(1, 44100, 16, 64, extra=cue_chunk([40, 10, 20]) + labels))
    write("file_markers", "notes.wav", wav(1, 8000, 16, 16, extra=cue_chunk([3, 5]) + label_list([(2, b"n")], b"note")))
    write("file_markers", "huge-count.wav", wav(1, 8000, 16, 16, extra=cue_chunk([1, 2], count=0x80000000)))
    cut = wav(1, 8000, 16, 16, extra=cue_chunk([1, 2, 3]) + labels)
    write("file_markers", "cut-off.wav", cut[: len(cut) - 40])
    overlong = chunk(b"LIST", b"adtl" + b"labl" + struct.pack("<II", 5000, 1) + b"cut")
    write("file_markers", "overlong-label.wav", wav(1, 8000, 16, 16, extra=cue_chunk([4]) + overlong))
    markers = mark_chunk([(1, 30, b"odd"), (2, 10, b"even"), (2, 5, b"again"), (3, 20, b"")])
    write("file_markers", "markers.aif", with_aiff_chunks(aiff(1, 44100, 16, 32), markers))
    write("file_markers", "markers.aifc", with_aiff_chunks(aiff(2, 44100, 16, 32, b"sowt"), markers))
    write("file_markers", "rf64.wav", rf64(1, 8000, 16, 16) + cue_chunk([7]) + label_list([(1, b"after the samples")]))
    write("file_markers", "huge-count.aif", with_aiff_chunks(aiff(1, 44100, 16, 8), mark_chunk([(1, 2, b"a")], 0xFFFF)))


def main():
    marker_seeds()
    write("audio_file", "stereo16.wav", wav(2, 44100, 16, 64))
    write("audio_file", "mono24.wav", wav(1, 48000, 24, 48))
    write("audio_file", "stereo8.wav", wav(2, 22050, 8, 40))
    write("audio_file", "float32.wav", wav(2, 96000, 32, 32, floating=True))
    write("audio_file", "tagged-info.wav", wav(1, 44100, 16, 32, extra=info_list("Title", "Artist")))
    write("audio_file", "tagged-id3.wav", wav(2, 44100, 16, 32, extra=chunk(b"id3 ", id3_tag("Title", "Artist"))))
    write("audio_file", "rf64.wav", rf64(2, 44100, 16, 40))
    write("audio_file", "stereo16.aif", aiff(2, 44100, 16, 64))
    write("audio_file", "sowt.aif", aiff(2, 44100, 16, 48, b"sowt"))
    write("audio_file", "fl32.aif", aiff(1, 32000, 32, 32, b"fl32"))
    tagged = aiff(1, 44100, 16, 32)
    body = tagged[8:] + chunk(b"ID3 ", id3_tag("Title", "Artist"), True)
    write("audio_file", "tagged-id3.aif", b"FORM" + struct.pack(">I", len(body)) + body)

    write("state_chunk", "default.bin",
          state_chunk('<MYPLUGINSETTINGS uiWidth="800" uiHeight="500" gain="1" delay="0.5"/>'))
    write("state_chunk", "fractions.bin",
          state_chunk('<MYPLUGINSETTINGS uiWidth="1000" uiHeight="600" gain="0.30000001192092895508" '
                      'delay="3"/>'))
    write("state_chunk", "lower-case.bin", state_chunk('<mypluginsettings gain="abc"/>'))
    write("state_chunk", "playlist.bin",
          state_chunk('<MYPLUGINSETTINGS uiWidth="800" uiHeight="500" gain="1" delay="0.5">'
                      '<playlist current="1" volume="0.5" looping="1" quality="very-high" followHost="1">'
                      '<file name="/music/a.flac" cue="1.5" p1="0" p2="0"/>'
                      '<file name="relative/b.wav" cue="0" p1="0.25" p2="0.75"/>'
                      '<file name="/music/a.flac" cue="2" p1="x" p2="-1"/></playlist></MYPLUGINSETTINGS>'))
    write("state_chunk", "empty-playlist.bin",
          state_chunk('<MYPLUGINSETTINGS uiWidth="800" uiHeight="500" gain="1" delay="0.5"><playlist/>'
                      '</MYPLUGINSETTINGS>'))

    store = ('<?xml version="1.0" encoding="UTF-8"?>\n\n<data>\n'
             '  <0cc175b9c0f1b6a831c399e269772661 name="/music/a.wav" cue="12.5" p1="1" p2="2.25"/>\n'
             '  <92EB5FFEE6AE2FEC3AD71C777531578F name="/music/b.aif" cue="0.10000000149011611938" p1="0" p2="0"/>\n'
             '  <4a8a08f09d37b73795649038408b5f33/>\n</data>\n')
    write("settings_store", "data.xml", store)
    write("settings_store", "other-root.xml", '<store><abc cue="7x" p2="1e3"/></store>')

    midi_map = '<?xml version="1.0" encoding="UTF-8"?>\n\n<midimap midi-0="b0 10 7f" midi-1="" midi-2="90 3c 64" midi-3=""/>\n'
    ops = bytes([6]) + bytes([0, 3, 0x90, 0x3C, 0x64]) + bytes([0, 3, 0xB0, 0x10, 0x7F]) + bytes([5, 0, 1, 0xF8, 2])
    write("midi_map", "bound.bin", struct.pack("<H", len(midi_map)) + midi_map.encode() + ops)
    write("midi_map", "empty.bin", struct.pack("<H", 0) + bytes([0, 3, 0x80, 0x3C, 0x00]))

    write("playlist_file", "list.xml",
          '<?xml version="1.0" encoding="UTF-8"?>\n\n<playlist>\n  <file name="/music/a.wav"/>\n'
          '  <file name="relative/b &amp; c.aif"/>\n  <file name="/music/a.wav"/>\n  <other name="x"/>\n</playlist>\n')
    write("playlist_file", "empty.xml", "<playlist/>")

    # The first byte of an M3U input chooses the encoding: odd for UTF-8 (M3U8), even for Latin-1.
    write("m3u_playlist", "extm3u-utf8.bin",
          b"\x01\xef\xbb\xbf#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n/music/a.wav\r\n\r\n"
          + "  sub/caf\u00e9.flac  \r\n".encode() + b"http://radio.example/stream\n../up.aif\n")
    write("m3u_playlist", "plain-latin1.bin", b"\x00one.wav\ncaf\xe9.wav\n# comment\nC:\\music\\z.wav\n")
    write("pls_playlist", "list.pls",
          "[playlist]\nNumberOfEntries=3\nFile2=b.wav\nTitle2=B\nFile10=/abs/c.wav\nFile1=a.wav\n"
          "Length1=-1\nFile3=https://x.example/s.mp3\nfile4 = d.wav \nFileX=no.wav\nVersion=2\n")
    write("pls_playlist", "sections.pls", "[other]\nFile1=x.wav\n[PlayList]\nFile1=y.wav\n")

    write("config_file", "config.xml",
          '<?xml version="1.0" encoding="UTF-8"?>\n\n<config LastUsedPath="/home/someone/music" '
          'LastUsedFile="/home/someone/music/a.wav" LastUsedPlaylist="/home/someone/lists"/>\n')

    numbers = [0.0, -0.0, 0.5, 12.5, 1e-45, 3.4028234663852886e38, 1e300, 5e-324, 59.9995, 3599.9996]
    write("number_text", "doubles.bin", b"".join(struct.pack("<d", n) for n in numbers))
    write("number_text", "floats.bin", b"".join(struct.pack("<ff", n, -n) for n in [0.1, 59.9995, 1e-40, 7e30]))
    write("number_text", "text.bin", b"  -12.5e3xyz")


if __name__ == "__main__":
    main()
