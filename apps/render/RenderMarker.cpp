/*
 * Writes a software marker into each render's metadata and later recognises it in a WAV file.
 * isOurRender checks the RIFF or RF64 and WAVE header, then walks top-level chunk headers until it
 * finds a LIST of type INFO. It gives up at the data chunk or after 64 chunks. infoNamesUs then
 * walks the INFO entries to the ISFT one and compares its start with the software name. Any read
 * or seek failure, and any layout that does not fit, gives false.
 */
#include "render/RenderMarker.h"

#include "ReelboxVersion.h"
#include "common/RegularFileInputStream.h"

#include <cstring>

namespace
{
const char* const software = "reelbox-render";

bool readId(juce::InputStream& in, char (&id)[4])
{
    return in.read(id, 4) == 4;
}

bool is(const char (&id)[4], const char* name)
{
    return std::memcmp(id, name, 4) == 0;
}

// The INFO list's entries, from the stream's position to `end`.
bool infoNamesUs(juce::InputStream& in, juce::int64 end)
{
    // Entry sizes are unsigned 32-bit and padded to an even length: an entry of size 5 has its
    // next entry 6 bytes past its data.
    while (in.getPosition() + 8 <= end)
    {
        char id[4];
        if (!readId(in, id))
            return false;
        const auto size = (juce::int64)(juce::uint32)in.readInt();
        const auto next = in.getPosition() + size + (size & 1);
        if (is(id, "ISFT"))
        {
            // Only the name is compared, not the version that follows it, so renders from any
            // version are recognised.
            const auto wanted = (int)std::strlen(software);
            if (size < wanted)
                return false;
            char value[32] = {};
            return in.read(value, wanted) == wanted && std::memcmp(value, software, (size_t)wanted) == 0;
        }
        // An entry that claims to reach past the end of the list ends the search.
        if (next > end || !in.setPosition(next))
            return false;
    }
    return false;
}
} // namespace

juce::StringPairArray RenderMarker::metadata()
{
    juce::StringPairArray values;
    values.set("ISFT", juce::String(software) + " " REELBOX_VERSION_STRING);
    return values;
}

bool RenderMarker::isOurRender(juce::InputStream& wav)
{
    char riff[4], wave[4];
    if (!wav.setPosition(0) || !readId(wav, riff) || !(is(riff, "RIFF") || is(riff, "RF64")))
        return false;
    // The RIFF size is skipped; the walk is bounded by the stream's real length instead.
    wav.readInt();
    if (!readId(wav, wave) || !is(wave, "WAVE"))
        return false;

    const auto length = wav.getTotalLength();
    // Our writer puts the list before the sample data; a file with it elsewhere is not one of ours.
    for (int chunk = 0; chunk < 64 && wav.getPosition() + 8 <= length; ++chunk)
    {
        char id[4];
        if (!readId(wav, id) || is(id, "data"))
            return false;
        const auto size = (juce::int64)(juce::uint32)wav.readInt();
        const auto next = wav.getPosition() + size + (size & 1);
        char type[4];
        if (is(id, "LIST") && size >= 4 && readId(wav, type) && is(type, "INFO"))
            return infoNamesUs(wav, juce::jmin(next, length));
        if (!wav.setPosition(next))
            return false;
    }
    return false;
}

bool RenderMarker::isOurRender(const juce::File& file)
{
    const auto stream = RegularFileInputStream::open(file);
    return stream != nullptr && isOurRender(*stream);
}
