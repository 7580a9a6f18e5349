/*
 * Feeds arbitrary bytes to the marker reader three ways: the whole buffer, the buffer cut to a
 * length taken from its own last four bytes, and a file written to the sandbox. It fails when
 * markers exceed the reader's cap, fall outside the file, run out of order or carry overlong or
 * control-character names, or when the three reads disagree.
 */
#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "media/FileMarkerReader.h"
#include "media/MarkerLabel.h"

#include <algorithm>

namespace
{
// A length of -1 leaves frames unbounded above; a frame equal to the length still passes.
void checkMarkers(const FileMarkers& markers, juce::int64 length)
{
    if (markers.size() > (size_t)FileMarkerReader::maxMarkers)
        fuzzsandbox::fail("more markers than the reader keeps");
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& marker = markers[i];
        if (marker.frame < 0 || (length >= 0 && marker.frame > length))
            fuzzsandbox::fail("a marker outside the file");
        if (i > 0 && marker.frame < markers[i - 1].frame)
            fuzzsandbox::fail("markers out of order");
        if (marker.label.length() > MarkerLabel::maxChars)
            fuzzsandbox::fail("a marker name longer than its cap");
        for (const auto c : marker.label)
            if (c < 0x20)
                fuzzsandbox::fail("a control character in a marker name");
    }
}
} // namespace

// Any file's bytes as the marker reader sees them: from memory, cut to a length taken from the
// input, and from a file through the safe stream, which must read the same.
int fuzzFileMarkers(const std::uint8_t* data, std::size_t size)
{
    const auto all = FileMarkerReader::read(data, size);
    checkMarkers(all, -1);

    // Inputs under 16 bytes get a length of 0; otherwise, for example, trailing bytes 10 00 00 00
    // give 16.
    const auto length =
        size >= 16 ? (juce::int64)juce::ByteOrder::littleEndianInt(data + size - 4) : (juce::int64)0;
    const auto clipped = FileMarkerReader::read(data, size, length);
    checkMarkers(clipped, length);
    // Cutting the length may drop markers but must never invent one.
    for (const auto& marker : clipped)
        if (std::find(all.begin(), all.end(), marker) == all.end())
            fuzzsandbox::fail("a clipped read found a marker the whole read did not");

    const auto file = fuzzsandbox::writeInput("markers/input.wav", data, size);
    if (FileMarkerReader::readFile(file) != all)
        fuzzsandbox::fail("the file and its bytes read differently");
    return 0;
}
