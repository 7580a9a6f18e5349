#!/usr/bin/env python3
"""Helpers of check_session_recall.sh.

  set-state SESSION_FILE CLASS_ID XML   puts a Reelbox state chunk holding XML into the session's
                                         VST3 state (a .vstpreset image whose component state is
                                         the chunk, as Ardour stores it)
  relocate SESSION_FILE OLD NEW          replaces the folder name OLD by NEW (of the same length, so
                                         that no length in the state changes) in the session's
                                         plug-in states
  standalone-settings FILE XML          writes the standalone app's settings file holding a Reelbox
                                         state chunk with XML (as JUCE's standalone stores it)
  compare REFERENCE EXPORT LIMIT         compares two WAV files sample by sample over the
                                         reference's length; exit 0 when no sample differs by more
                                         than LIMIT and the export is at least as long
  compare-channels REFERENCE EXPORT FIRST LIMIT
                                         the same with the export's two channels from FIRST (0-based),
                                         over the export's length where the reference is longer
  follows SOURCE EXPORT FIRST GAIN       the export's two channels from FIRST are silent, then play
                                         SOURCE times GAIN from some frame on, exactly, for at least
                                         half a second, then are silent again (a preview started at a
                                         moment the test cannot know)
"""
import base64
import math
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from state_chunk import state_chunk  # noqa: E402


def vst3_state(class_id, component_state):
    header_size = 4 + 4 + 32 + 8
    data = b"VST3" + struct.pack("<i", 1) + class_id.encode() + struct.pack("<q", header_size + len(component_state))
    data += component_state
    return data + b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", header_size, len(component_state))


def set_state(session_file, class_id, xml):
    text = open(session_file).read()
    blob = base64.b64encode(vst3_state(class_id, state_chunk(xml))).decode()
    text, count = re.subn(r"<chunk>[^<]*</chunk>", "<chunk>" + blob + "</chunk>", text)
    if count != 1:
        sys.exit("expected one plug-in state in %s, found %d" % (session_file, count))
    open(session_file, "w").write(text)


def relocate(session_file, old, new):
    if len(old.encode()) != len(new.encode()):
        sys.exit("folder names of different lengths: %s and %s" % (old, new))
    text = open(session_file).read()
    found = 0

    def replace(match):
        nonlocal found
        state = base64.b64decode(match.group(1))
        found += state.count(old.encode())
        return "<chunk>" + base64.b64encode(state.replace(old.encode(), new.encode())).decode() + "</chunk>"

    text = re.sub(r"<chunk>([^<]*)</chunk>", replace, text)
    if found == 0:
        sys.exit("no plug-in state in %s names %s" % (session_file, old))
    open(session_file, "w").write(text)


# JUCE's MemoryBlock::toBase64Encoding: the byte count, a dot, then six bits at a time from the
# lowest bit of the first byte upwards, in this alphabet.
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    value = int.from_bytes(data, "little")
    return str(len(data)) + "." + "".join(JUCE_BASE64[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))


def standalone_settings(path, xml):
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n'
                "</PROPERTIES>\n" % juce_base64(state_chunk(xml)))


def read_wav(path):
    data = open(path, "rb").read()
    if data[:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        sys.exit("not a WAV file: " + path)
    pos, fmt, samples = 12, None, b""
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or fmt[0] != 3 or fmt[3] != 32:
        sys.exit("expected 32-bit float samples in %s, found %r" % (path, fmt))
    return fmt[2], fmt[1], struct.unpack("<%df" % (len(samples) // 4), samples)


def two_channels(samples, channels, first):
    frames = len(samples) // channels
    return [samples[f * channels + first + c] for f in range(frames) for c in range(2)]


def compare(reference_path, export_path, limit, first=None):
    ref_rate, ref_channels, ref = read_wav(reference_path)
    out_rate, out_channels, out = read_wav(export_path)
    if first is not None:
        out, out_channels = two_channels(out, out_channels, first), 2
        ref = ref[:len(out)]
    if (ref_rate, ref_channels) != (out_rate, out_channels):
        sys.exit("formats differ: %r and %r" % ((ref_rate, ref_channels), (out_rate, out_channels)))
    n = len(ref)
    diffs = [abs(a - b) for a, b in zip(ref, out[:n])]
    largest = max(diffs) if diffs else 0.0
    rms_ref = math.sqrt(sum(v * v for v in ref) / max(n, 1))
    print("compared %d frames (%.3f s at %d Hz, %d channels)" % (n // ref_channels, n / ref_channels / ref_rate,
                                                              ref_rate, ref_channels))
    print("reference: peak %.6f, rms %.6f" % (max(abs(v) for v in ref), rms_ref))
    print("largest difference %.3g (%s), %d of %d samples differ by more than %g"
          % (largest, "%.1f dBFS" % (20 * math.log10(largest)) if largest > 0 else "bit-identical",
             sum(d > limit for d in diffs), n, limit))
    if rms_ref < 0.01:
        sys.exit("the reference is nearly silent: nothing was compared")
    if len(out) < n:
        sys.exit("the export is shorter than the reference")
    sys.exit(0 if largest <= limit else 1)


def follows(source_path, export_path, first, gain):
    src_rate, src_channels, src = read_wav(source_path)
    out_rate, out_channels, out = read_wav(export_path)
    if src_rate != out_rate or src_channels != 2:
        sys.exit("the source must be stereo at the export's rate")
    out = two_channels(out, out_channels, first)
    frames = len(out) // 2
    start = next((f for f in range(frames) if out[2 * f] != 0.0 or out[2 * f + 1] != 0.0), None)
    if start is None:
        sys.exit("the preview channels are silent")
    # A single sample may recur in a long source; sixteen frames in a row tell where it plays from.
    head = out[2 * start:2 * start + 32]
    candidates = [k for k in range(len(src) // 2 - 16)
                  if src[2 * k] * gain == head[0] and [v * gain for v in src[2 * k:2 * k + 32]] == head]
    if len(candidates) != 1:
        sys.exit("the preview's first frames are %d places of the source, not one" % len(candidates))
    offset = candidates[0]
    length = min(frames - start, len(src) // 2 - offset)
    wrong = sum(1 for i in range(2 * length) if out[2 * start + i] != src[2 * offset + i] * gain)
    after = sum(1 for v in out[2 * (start + length):] if v != 0.0)
    print("the preview plays the source from frame %d at export frame %d for %d frames (%.3f s): "
          "%d samples differ, %d non-silent samples after it" % (offset, start, length, length / out_rate, wrong,
                                                                 after))
    sys.exit(0 if wrong == 0 and after == 0 and length >= out_rate // 2 else 1)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "set-state":
        set_state(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 5 and sys.argv[1] == "relocate":
        relocate(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 4 and sys.argv[1] == "standalone-settings":
        standalone_settings(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 6 and sys.argv[1] == "compare-channels":
        compare(sys.argv[2], sys.argv[3], float(sys.argv[5]), int(sys.argv[4]))
    elif len(sys.argv) == 6 and sys.argv[1] == "follows":
        follows(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    elif len(sys.argv) == 5 and sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        sys.exit(__doc__)
