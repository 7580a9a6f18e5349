#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "support/EntryStream.h"

#include "engine/PlaylistEntry.h"
#include "media/ReelboxFormats.h"
#include "media/SettingsStore.h"

namespace
{
// A short stereo WAV file, written once, whose entry plays from the points the input gives it.
const juce::File& trackFile()
{
    static const juce::File file = []
    {
        const auto track = fuzzsandbox::folder().getChildFile("track.wav");
        juce::MemoryOutputStream out;
        const int frames = 4410;
        out.write("RIFF", 4);
        out.writeInt(36 + frames * 4);
        out.write("WAVEfmt ", 8);
        out.writeInt(16);
        out.writeShort(1);
        out.writeShort(2);
        out.writeInt(44100);
        out.writeInt(44100 * 4);
        out.writeShort(4);
        out.writeShort(16);
        out.write("data", 4);
        out.writeInt(frames * 4);
        for (int i = 0; i < frames * 2; ++i)
            out.writeShort((short)(i * 37));
        track.replaceWithData(out.getData(), out.getDataSize());
        return track;
    }();
    return file;
}

juce::AudioFormatManager& formatManager()
{
    static auto* manager = []
    {
        auto* created = new juce::AudioFormatManager();
        ReelboxFormats::registerAll(*created);
        return created;
    }();
    return *manager;
}
} // namespace

// data.xml as it may be found on disk: hand-edited, cut short, written by another version.
int fuzzSettingsStore(const std::uint8_t* data, std::size_t size)
{
    const auto folder = fuzzsandbox::folder().getChildFile("store");
    folder.deleteRecursively();
    const auto file = fuzzsandbox::writeInput("store/data.xml", data, size);

    SettingsStore store;
    store.load(file);

    // Every element the file holds (up to a few) and one new key are looked up and then stored
    // with new points, as entries do when they are added and removed.
    juce::StringArray keys;
    for (auto* child : store.getRoot().getChildIterator())
    {
        if (child->isTextElement())
            continue;
        keys.addIfNotAlreadyThere(child->getTagName(), true);
        if (keys.size() == 16)
            break;
    }
    keys.add(SettingsStore::keyForPath(
        juce::String::fromUTF8((const char*)data, (int)juce::jmin(size, (size_t)64))));

    // The first element's points, whatever they hold, become those of a real track, which is then
    // played from its cue as the engine would, through a loop at its points.
    if (!keys.isEmpty())
    {
        const auto path = trackFile().getFullPathName();
        store.store(SettingsStore::keyForPath(path), path, store.lookup(keys[0]));
        PlaylistEntry entry(PlaylistEntry::readFileInfo(path, formatManager()), &store);
        const EntryStream stream(entry, formatManager(), 48000.0f, 256);
        if (auto* source = stream.get())
        {
            juce::AudioBuffer<float> buffer(2, 256);
            source->render(buffer, 0, 256, &TrackStream::directDecoder(), true);
            for (const auto point : {entry.getLoopStart(), entry.getLoopEnd()})
            {
                entry.setPosition(point);
                source->applyRequestedPosition();
                source->render(buffer, 0, 256, &TrackStream::directDecoder(), true);
                entry.publishPosition(*source);
            }
        }
    }

    const SettingsStore::Points points{1.25f, 2.5f, 3.75f};
    for (const auto& key : keys)
    {
        store.lookup(key);
        store.store(key, "/music/track.wav", points);
    }

    if (!store.save(file))
        fuzzsandbox::fail("the store could not be saved");

    // What was saved must come back.
    SettingsStore reloaded;
    reloaded.load(file);
    for (const auto& key : keys)
    {
        const auto found = reloaded.lookup(key);
        if (found.cue != points.cue || found.loopStart != points.loopStart || found.loopEnd != points.loopEnd)
            fuzzsandbox::fail("stored points did not survive a save and a load");
    }
    return 0;
}
