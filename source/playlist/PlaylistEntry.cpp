/*
 * Builds playlist entries and keeps their playback state: readFileInfo opens a reader for the
 * length and rate and reads the title and artist through TagLib, then a constructor copies that
 * and loads the stored cue and loop points. The destructor writes the points back when they were
 * loaded or edited. openSource creates a resampling source at the cue, setPosition and jumpToCue
 * move it, and publishPosition copies its read position into an atomic that getPosition returns
 * while the source is open.
 */
#include "playlist/PlaylistEntry.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace
{
// TagLib's 8-bit conversion keeps each character's low byte; we take those bytes as Latin-1, so a
// character outside Latin-1 shows as the character of its low byte.
juce::String fromTagLibLowBytes(const TagLib::String& text)
{
    const std::string bytes = text.to8Bit(false);
    juce::String result;
    // A Latin-1 character above 0x7F takes two bytes in the string's UTF-8 storage, so twice the
    // byte count covers every case.
    result.preallocateBytes(bytes.size() * 2);
    // The cast through uint8 keeps a byte such as 0xE9 at 233 where char is signed, instead of
    // turning it into a negative code point.
    for (const auto byte : bytes)
        result += juce::String::charToString((juce::juce_wchar)(juce::uint8) byte);
    return result;
}

void readTags(const juce::String& path, juce::String& title, juce::String& artist)
{
    // TagLib would recognise a .bwf by its content and read its tag; ours never shows one.
    if (juce::File(path).hasFileExtension("bwf"))
        return;

    TagLib::FileRef ref(path.toRawUTF8(), true, TagLib::AudioProperties::Average);
    // An empty tag leaves title and artist as they came in, which for a new FileInfo is empty.
    if (ref.isNull() || ref.tag() == nullptr || ref.tag()->isEmpty())
        return;

    title = fromTagLibLowBytes(ref.tag()->title());
    artist = fromTagLibLowBytes(ref.tag()->artist());
}
} // namespace

PlaylistEntry::FileInfo PlaylistEntry::readFileInfo(const juce::String& filePath,
                                                    juce::AudioFormatManager& manager)
{
    FileInfo info;
    info.path = filePath;

    std::unique_ptr<juce::AudioFormatReader> reader(manager.createReaderFor(juce::File(filePath)));
    // Without a reader, readable stays false and the tags are never read.
    if (reader == nullptr)
        return info;

    readTags(filePath, info.title, info.artist);

    info.sampleRate = (float)reader->sampleRate;
    // For example, 441000 samples at 44100 Hz give 10.0 s; a rate of zero gives a length of zero
    // instead of a division by zero.
    info.length =
        reader->sampleRate > 0 ? (float)((double)reader->lengthInSamples / reader->sampleRate) : 0.0f;
    info.readable = true;
    return info;
}

// Reads the file on the calling thread and dereferences manager, so manager must not be null.
PlaylistEntry::PlaylistEntry(const juce::String& filePath, juce::AudioFormatManager* manager,
                             SettingsStore* store)
    : PlaylistEntry(readFileInfo(filePath, *manager), manager, store)
{
}

PlaylistEntry::PlaylistEntry(const FileInfo& info, juce::AudioFormatManager* manager, SettingsStore* store)
    : formatManager(manager)
    , dataRoot(store)
    , path(info.path)
{
    // An unreadable file keeps zero points and settingsLoaded false, so the destructor stores
    // nothing unless a point is set afterwards.
    if (!info.readable)
        return;

    title = info.title;
    artist = info.artist;
    sampleRate = info.sampleRate;
    length = info.length;

    if (dataRoot != nullptr)
    {
        const auto points = dataRoot->lookup(getSettingsKey());
        cue = points.cue;
        loopStart = points.loopStart;
        loopEnd = points.loopEnd;
        settingsLoaded = true;
    }
    // Until a source opens, getPosition returns the cue.
    position = cue.load();
}

PlaylistEntry::~PlaylistEntry()
{
    closeSource();

    // An entry that could not read its file never loaded its stored points; writing its zeros
    // would wipe what an earlier run stored for the file.
    if (dataRoot != nullptr && (settingsLoaded || pointsEdited.load()))
        dataRoot->store(getSettingsKey(), path, {cue.load(), loopStart.load(), loopEnd.load()});
}

void PlaylistEntry::getPoints(double& loopStartOut, double& loopEndOut, double& cueOut) const
{
    // The float points widen to double for the caller.
    loopStartOut = loopStart.load();
    loopEndOut = loopEnd.load();
    cueOut = cue.load();
}

void PlaylistEntry::setCue(float seconds)
{
    cue = seconds;
    pointsEdited = true;
}

void PlaylistEntry::setLoopStart(float seconds)
{
    loopStart = seconds;
    pointsEdited = true;
}

void PlaylistEntry::setLoopEnd(float seconds)
{
    loopEnd = seconds;
    pointsEdited = true;
}

juce::String PlaylistEntry::getSettingsKey() const
{
    return SettingsStore::keyForPath(path);
}

void PlaylistEntry::openSource(float hostSampleRate, int samplesPerBlockExpected)
{
    // Before the host has told us its rate there is nothing to convert to.
    if (hostSampleRate <= 0.0f)
        return;

    auto* reader = formatManager->createReaderFor(juce::File(path));
    if (reader == nullptr)
        return;

    if (reader->sampleRate <= 0.0)
    {
        // No source has taken ownership of the reader yet, so it is deleted here.
        delete reader;
        return;
    }

    // The source owns the reader from here on; assigning over an earlier source deletes that one.
    source = std::make_unique<ResampledAudioFormatReaderSource>(reader, hostSampleRate);
    source->prepareResampled(samplesPerBlockExpected, (double) hostSampleRate);
    position = cue.load();
    // The seek is counted in file samples: a cue of 2.5 s at 48000 Hz starts at sample 120000.
    source->setNextReadPosition((juce::int64) (cue.load() * source->getFileSampleRate()));
    publishPosition();
    // Set last, so getPosition switches to playedPosition only after publishPosition has filled
    // it.
    sourceOpen = true;
}

void PlaylistEntry::closeSource()
{
    releaseSource();
}

std::unique_ptr<ResampledAudioFormatReaderSource> PlaylistEntry::releaseSource()
{
    // From here getPosition returns `position`, which is the last value set or the cue, not the
    // point the source had read to.
    sourceOpen = false;
    return std::move(source);
}

float PlaylistEntry::getPosition() const
{
    return sourceOpen.load() ? playedPosition.load() : position.load();
}

void PlaylistEntry::setPosition(float seconds)
{
    // Without a source only `position` changes, and the next openSource resets it to the cue.
    position = seconds;
    if (source != nullptr)
    {
        source->setNextReadPosition((juce::int64) (source->getFileSampleRate() * seconds));
        publishPosition();
    }
}

void PlaylistEntry::publishPosition()
{
    if (source != nullptr)
        playedPosition = (float) (double) source->getNextReadPosition() / source->getFileSampleRate();
}

void PlaylistEntry::jumpToCue()
{
    setPosition(cue.load());
}
