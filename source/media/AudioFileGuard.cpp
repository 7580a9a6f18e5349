#include "media/AudioFileGuard.h"

#include "common/NativePath.h"
#include "common/RegularFileInputStream.h"
#include "media/AiffHeaderCheck.h"
#include "media/HeaderBytes.h"
#include "media/HeaderSplicedInputStream.h"
#include "media/SndfileAudioFormat.h"
#include "media/SndfileAudioReader.h"
#include "media/WavHeaderCheck.h"

#include <filesystem>

namespace
{
using HeaderBytes::hasId;
using HeaderBytes::readAt;
using juce::uint8;

// Such a file is read by the guard or not at all, whatever else its bytes might be taken for.
bool claimsWavOrAiff(juce::InputStream& in)
{
    uint8 head[4];
    if (!readAt(in, 0, head, 4))
        return false;
    return hasId(head, "RIFF") || hasId(head, "RF64") || hasId(head, "FORM");
}
} // namespace

//==================================================================================================
std::optional<AudioFileGuard::Layout> AudioFileGuard::inspect(juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    uint8 head[12];
    if (fileSize < 12 || !readAt(stream, 0, head, 12))
        return std::nullopt;

    if ((hasId(head, "RIFF") || hasId(head, "RF64")) && hasId(head + 8, "WAVE"))
        return WavHeaderCheck::inspect(stream, fileSize, hasId(head, "RF64"));
    if (hasId(head, "FORM") && (hasId(head + 8, "AIFF") || hasId(head + 8, "AIFC")))
        return AiffHeaderCheck::inspect(stream, fileSize, hasId(head + 8, "AIFC"));
    return std::nullopt;
}

bool AudioFileGuard::isRegularFile(const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(NativePath::toNative(file)), error);
}

std::unique_ptr<juce::InputStream> AudioFileGuard::createCheckedStream(const juce::File& file)
{
    auto stream = RegularFileInputStream::open(file);
    if (stream == nullptr)
        return nullptr;

    auto layout = inspect(*stream);
    if (!layout)
    {
        // A compressed file goes to its reader as it is: libsndfile checks what it reads. A file
        // that claims to be WAV or AIFF never gets past the guard.
        if (!claimsWavOrAiff(*stream) && SndfileAudioReader::recognises(*stream) && stream->setPosition(0))
            return stream;
        return nullptr;
    }

    return std::make_unique<HeaderSplicedInputStream>(std::move(layout->header), std::move(stream),
                                                      layout->dataStart, layout->dataBytes);
}

std::unique_ptr<juce::AudioFormatReader>
AudioFileGuard::createCheckedReader(juce::AudioFormatManager& formatManager, const juce::File& file,
                                    const StopCheck& shouldStop)
{
    auto stream = RegularFileInputStream::open(file);
    if (stream == nullptr)
        return nullptr;

    auto layout = inspect(*stream);
    if (!layout)
        return claimsWavOrAiff(*stream)
                   ? nullptr
                   : SndfileAudioFormat::createRegisteredReader(formatManager, std::move(stream), shouldStop);

    auto* format =
        formatManager.findFormatForFileExtension(layout->container == Container::wav ? "wav" : "aiff");
    if (format == nullptr)
        return nullptr;

    const auto numFrames = layout->numFrames;
    // The format deletes the stream itself when it cannot open it.
    auto* spliced = new HeaderSplicedInputStream(std::move(layout->header), std::move(stream),
                                                 layout->dataStart, layout->dataBytes);
    std::unique_ptr<juce::AudioFormatReader> reader(format->createReaderFor(spliced, true));
    if (reader == nullptr)
        return nullptr;

    // Our header states the length, but the reader is the one the table and the engine ask.
    if (reader->lengthInSamples != numFrames || reader->sampleRate <= 0.0)
        return nullptr;
    return reader;
}
