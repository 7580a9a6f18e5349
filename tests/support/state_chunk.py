"""The plug-in's state chunk for the Python tools (host checks, fuzz seeds): the frame that
source/common/StateChunk writes, the magic number 0x21324356 and the text's length in bytes (both
32-bit little-endian), the UTF-8 XML text, a zero byte. Keep the two in step."""
import struct

MAGIC = 0x21324356


def state_chunk(xml):
    text = xml.encode()
    return struct.pack("<II", MAGIC, len(text)) + text + b"\0"
