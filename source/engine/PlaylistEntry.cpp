/*
 * Describes one playlist row. readFileInfo probes an audio file for its reader, tags, length,
 * size, modification time and markers, and the constructor turns that info, plus any carried
 * points, into an entry whose points come from the settings store's record or the carried ones.
 * Points live in atomics so other threads can read them; setters raise pointsEdited, noteEdits
 * stamps a change against seenPoints, and storeSettings writes the points back once, from the
 * destructor at the latest. While a TrackStream is attached through source, the reported position
 * is the stream's; otherwise it is the stored one.
 */
#include "engine/PlaylistEntry.h"

#include "common/FrameIndex.h"
#include "media/AudioFileGuard.h"
#include "media/FileMarkerReader.h"
#include "media/PointsPrecedence.h"
#include "media/TagLibFileStream.h"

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
    // Two bytes per character, since a Latin-1 character above 0x7F takes two bytes in JUCE's
    // UTF-8 storage.
    result.preallocateBytes(bytes.size() * 2);
    for (const auto byte : bytes)
        result += juce::String::charToString((juce::juce_wchar)(juce::uint8)byte);
    return result;
}

juce::uint64 takeEntryId()
{
    // fetch_add returns the old value, so ids run 1, 2, 3… across all threads and 0 is never
    // handed out; wantPreview treats 0 as no entry.
    static std::atomic<juce::uint64> nextEntryId{1};
    return nextEntryId.fetch_add(1);
}

void readTags(const juce::String& path, juce::String& title, juce::String& artist)
{
    // TagLib would recognise a .bwf by its content and read its tag; ours never shows one.
    if (juce::File(path).hasFileExtension("bwf"))
        return;

    // Through a stream of ours: TagLib would open the path itself, and wait on a FIFO put there.
    const auto stream = TagLibFileStream::open(juce::File(path));
    if (stream == nullptr)
        return;
    // Declared after the stream, so the FileRef is destroyed before the stream it reads through.
    TagLib::FileRef ref(stream.get(), true, TagLib::AudioProperties::Average);
    // An empty tag leaves the caller's title and artist as they were.
    if (ref.isNull() || ref.tag() == nullptr || ref.tag()->isEmpty())
        return;

    title = fromTagLibLowBytes(ref.tag()->title());
    artist = fromTagLibLowBytes(ref.tag()->artist());
}
} // namespace

PlaylistEntry::FileInfo PlaylistEntry::readFileInfo(const juce::String& filePath,
                                                    juce::AudioFormatManager& manager)
{
    // With an empty StopCheck, the stop test in readFileInfoUnlessStopped is false, so nullopt is
    // never returned and the dereference holds.
    return *readFileInfoUnlessStopped(filePath, manager, {});
}

std::optional<PlaylistEntry::FileInfo>
PlaylistEntry::readFileInfoUnlessStopped(const juce::String& filePath, juce::AudioFormatManager& manager,
                                         const StopCheck& shouldStop)
{
    FileInfo info;
    info.path = filePath;

    auto reader = AudioFileGuard::createCheckedReader(manager, juce::File(filePath), shouldStop);
    if (reader == nullptr)
    {
        // No reader while a stop is asked for may be a count cut short: the file is not known to
        // be unreadable.
        if (shouldStop && shouldStop())
            return std::nullopt;
        // Only the path is filled in; readable is not set, so the entry keeps no file details.
        return info;
    }

    readTags(filePath, info.title, info.artist);

    info.sampleRate = (float)reader->sampleRate;
    info.frames = reader->lengthInSamples;
    // A reader reporting a zero rate gives length 0 instead of a division by zero; 441000 samples
    // at 44100 Hz give 10.0 s.
    info.length =
        reader->sampleRate > 0 ? (float)((double)reader->lengthInSamples / reader->sampleRate) : 0.0f;
    const juce::File file(filePath);
    info.fileSize = file.getSize();
    info.modifiedMs = file.getLastModificationTime().toMilliseconds();
    info.markers = FileMarkerReader::readFile(file, reader->lengthInSamples);
    info.readable = true;
    return info;
}

PlaylistEntry::FileInfo PlaylistEntry::uncheckedInfo(const juce::String& filePath)
{
    FileInfo info;
    info.path = filePath;
    // Marks a row whose file has not been probed yet, as a restore fills it in later.
    info.checked = false;
    return info;
}

PlaylistEntry::PlaylistEntry(const FileInfo& info, SettingsStore* store,
                             const std::optional<SettingsStore::Points>& carried)
    : settingsStore(store)
    , entryId(takeEntryId())
    , path(info.path)
    , fileMarkers(info.readable ? info.markers : FileMarkers{})
{
    checked = info.checked;
    if (info.readable)
    {
        readable = true;
        title = info.title;
        artist = info.artist;
        sampleRate = info.sampleRate;
        length = info.length;
        totalFrames = info.frames;
        fileSize = info.fileSize;
        modifiedMs = info.modifiedMs;
    }

    SettingsStore::Points points = carried.value_or(SettingsStore::Points{});
    // An unreadable file with no carried points never consults the store: it keeps zero points and
    // settingsLoaded stays false, so storeSettings will not overwrite the stored record.
    if (settingsStore != nullptr && (readable || carried.has_value()))
    {
        const auto key = getSettingsKey();
        const auto record = settingsStore->recall(key, fileSize, modifiedMs);
        const auto choice = PointsPrecedence::chooseForEntry(record.points, carried);
        // When the precedence rule picks neither side, the store's plain lookup for the key
        // supplies the points.
        points = choice.points.has_value() ? *choice.points : settingsStore->lookup(key);
        if (choice.storeThem)
            settingsStore->store(key, path, points);
        settingsLoaded = true;

        if (record.loudness.has_value())
            setLoudness(record.loudness->integratedLufs, record.loudness->truePeakDb);
    }
    cue = points.cue;
    loopStart = points.loopStart;
    loopEnd = points.loopEnd;
    fadeIn = points.fadeIn;
    fadeOut = points.fadeOut;
    for (size_t i = 0; i < hotCues.size(); ++i)
        hotCues[i] = OptionalPoint::normalised(points.hotCues[i]);
    segue = OptionalPoint::normalised(points.segue);
    intro = OptionalPoint::normalised(points.intro);
    editedMs = points.editedMs;
    // Playback starts at the cue, and seenPoints is the baseline that noteEdits compares against,
    // so only later changes count as edits.
    position = cue.load();
    seenPoints = getPoints();
}

PlaylistEntry::~PlaylistEntry()
{
    detachSource();
    storeSettings();
}

void PlaylistEntry::storeSettings()
{
    // Runs once: Playlist calls it before retiring an entry, and the destructor calls it again
    // harmlessly.
    if (settingsStored)
        return;
    settingsStored = true;
    // An edit made since the last look is stamped now, so that it is stored with a time.
    noteEdits(juce::Time::currentTimeMillis());

    // An entry that could not read its file never loaded its stored points; writing its zeros
    // would wipe what an earlier run stored for the file.
    if (settingsStore != nullptr && (settingsLoaded || pointsEdited.load()))
        settingsStore->store(getSettingsKey(), path, getPoints());
}

bool PlaylistEntry::noteEdits(juce::int64 nowMs)
{
    auto current = getPoints();
    // An unchanged set of points is not stamped, so editedMs keeps the time of the last real edit.
    if (SettingsStore::samePoints(current, seenPoints))
        return false;
    current.editedMs = nowMs;
    editedMs = nowMs;
    seenPoints = current;
    unsavedEdit = true;
    return true;
}

void PlaylistEntry::storeEditedPoints()
{
    // Writes seenPoints, the set stamped by noteEdits, and only when noteEdits found a change
    // since the last write.
    if (!unsavedEdit)
        return;
    unsavedEdit = false;
    if (settingsStore != nullptr)
        settingsStore->store(getSettingsKey(), path, seenPoints);
}

SettingsStore::Points PlaylistEntry::getPoints() const
{
    // The positional initialiser relies on Points listing cue, loopStart, loopEnd, fadeIn and
    // fadeOut in that order.
    SettingsStore::Points points{cue.load(), loopStart.load(), loopEnd.load(), fadeIn.load(), fadeOut.load()};
    for (size_t i = 0; i < hotCues.size(); ++i)
        points.hotCues[i] = hotCues[i].load();
    points.segue = segue.load();
    points.intro = intro.load();
    points.editedMs = editedMs.load();
    return points;
}

float PlaylistEntry::getHotCue(int n) const noexcept
{
    // Hot cues are numbered from 1: n = 1 reads hotCues[0], and n = numHotCues reads the last
    // slot.
    if (n < 1 || n > numHotCues)
        return OptionalPoint::unset;
    return hotCues[(size_t)(n - 1)].load();
}

void PlaylistEntry::setHotCue(int n, float seconds) noexcept
{
    if (n < 1 || n > numHotCues)
        return;
    hotCues[(size_t)(n - 1)] = OptionalPoint::normalised(seconds);
    pointsEdited = true;
}

void PlaylistEntry::setSegue(float seconds) noexcept
{
    segue = OptionalPoint::normalised(seconds);
    pointsEdited = true;
}

void PlaylistEntry::setIntro(float seconds) noexcept
{
    intro = OptionalPoint::normalised(seconds);
    pointsEdited = true;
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

void PlaylistEntry::setFadeIn(float seconds)
{
    fadeIn = seconds;
    pointsEdited = true;
}

void PlaylistEntry::setFadeOut(float seconds)
{
    fadeOut = seconds;
    pointsEdited = true;
}

void PlaylistEntry::setLoudness(float integratedLufs, float truePeakDb)
{
    // Loudness is measured, not a point, so it does not raise pointsEdited.
    truePeak = truePeakDb;
    loudness = integratedLufs;
}

bool PlaylistEntry::toggleStopMark() noexcept
{
    auto expected = stopMark.load();
    // A failed exchange reloads expected, and the loop flips the value the other thread left; the
    // return is the new mark.
    while (!stopMark.compare_exchange_weak(expected, !expected))
    {
    }
    return !expected;
}

juce::String PlaylistEntry::getSettingsKey() const
{
    return SettingsStore::keyForPath(path);
}

void PlaylistEntry::attachSource(TrackStream& stream)
{
    publishPosition(stream);
    source.store(&stream);
}

void PlaylistEntry::detachSource(const TrackStream* stream)
{
    // compare_exchange needs a non-const pointer; the slot is cleared only while it still holds
    // this stream, so a newer attachment survives.
    auto* expected = const_cast<TrackStream*>(stream);
    source.compare_exchange_strong(expected, nullptr);
}

void PlaylistEntry::detachSource()
{
    source.store(nullptr);
}

float PlaylistEntry::getPosition() const
{
    // While a stream is attached, the position it last reported wins over the requested one.
    return source.load() != nullptr ? playedPosition.load() : position.load();
}

void PlaylistEntry::setPosition(float seconds)
{
    position = seconds;
    auto* stream = source.load();
    // A position chosen with no stream attached is kept as the start for takeStartPosition.
    if (stream == nullptr)
        startChosen = true;
    if (stream != nullptr)
    {
        const auto frame =
            FrameIndex::fromSeconds(seconds, stream->getFileSampleRate(), stream->getTotalLength());
        stream->requestPosition(frame);
        // Converted back from the requested frame, so the reported position matches the seek
        // exactly; frame 48000 at 48000 Hz gives 1.0 s.
        playedPosition = (float)(double)frame / stream->getFileSampleRate();
    }
}

void PlaylistEntry::publishPosition(const TrackStream& stream)
{
    playedPosition = (float)(double)stream.getNextReadPosition() / stream.getFileSampleRate();
    // Each stream counts the whole file anew: a stream opened again for the same file adds nothing.
    if (const auto found = stream.getNonFiniteSamples(); found > nonFiniteSamples.load())
        nonFiniteSamples.store(found);
}

float PlaylistEntry::takeStartPosition() noexcept
{
    // exchange consumes the flag: the first call after a detached setPosition starts there, and
    // later calls start at the cue.
    const auto start = startChosen.exchange(false) ? position.load() : cue.load();
    position = start;
    return start;
}

void PlaylistEntry::jumpToCue()
{
    // Through setPosition, an attached stream is asked to seek, while a detached entry records the
    // cue as its chosen start.
    setPosition(cue.load());
}
