#include "plugin/ReplayProcessor.h"

#include "common/NumberText.h"
#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"
#include "playlist/DirectoryScanner.h"
#include "playlist/PlaylistFile.h"
#include "plugin/FolderScanJob.h"

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
const char* const stateTag = "MYPLUGINSETTINGS";
// A real-time run that waited longer than this for the loader starts the track at its cue: the
// file was not readable, or the disk far too slow, and "where it would be by now" means little.
constexpr double maxWaitCarriedSeconds = 2.0;
} // namespace

ReplayProcessor::ReplayProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::mono(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , streamer(formatManager, audioEpoch, *this)
{
    auto gainParameter = std::make_unique<HostParameter>("gain", 1.0f);
    auto delayParameter = std::make_unique<HostParameter>("delay", 0.5f);
    gain = gainParameter.get();
    delay = delayParameter.get();
    addParameter(gainParameter.release());
    addParameter(delayParameter.release());

    formatManager.registerBasicFormats();

    dataXml = std::make_unique<SettingsStore>();
    dataXml->load(PluginFolder::getDataStoreFile());

    publishedPlaylist = new PlaylistSnapshot();
    streamer.startLoading();
    startTimer(100);
}

ReplayProcessor::~ReplayProcessor()
{
    // Its worker reads through our format manager and its entries would be appended to us.
    folderScan.reset();
    stopTimer();
    streamer.stopLoading();
    // The entries store their points into the store when removed, so they must go first.
    clearPlaylist();
    // Neither the audio thread nor the loader runs any more: everything can go.
    retired.clear();
    delete publishedPlaylist.exchange(nullptr);
    dataXml->save(PluginFolder::getDataStoreFile());
}

void ReplayProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedByHost = true;
    streamer.publishHostFormat((float)sampleRate, maximumExpectedSamplesPerBlock);
}

bool ReplayProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           layouts.getMainInputChannelSet().size() <= 1;
}

std::atomic<ReplayProcessor::EditorFactory> ReplayProcessor::editorFactory{nullptr};

juce::AudioProcessorEditor* ReplayProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory(*this) : nullptr;
}

//==================================================================================================
float ReplayProcessor::getParameterValue(int index) const
{
    if (index == gainParameterIndex)
        return gain->getValue();
    if (index == delayParameterIndex)
        return delay->getValue();
    return 0.0f;
}

void ReplayProcessor::setParameterValue(int index, float value)
{
    if (index == gainParameterIndex)
        gain->setValue(value);
    else if (index == delayParameterIndex)
        delay->setValue(value);
}

juce::String ReplayProcessor::getParameterNameText(int index) const
{
    if (index == gainParameterIndex)
        return gain->getName(1024);
    if (index == delayParameterIndex)
        return delay->getName(1024);
    return {};
}

juce::String ReplayProcessor::getParameterValueText(int index) const
{
    return juce::String(getParameterValue(index), 2);
}

//==================================================================================================
juce::String ReplayProcessor::createStateXmlText() const
{
    // JUCE's double attributes and copyXmlToBinary would write other number text and a declaration.
    juce::XmlElement xml(stateTag);
    xml.setAttribute("uiWidth", juce::String(uiWidth));
    xml.setAttribute("uiHeight", juce::String(uiHeight));
    xml.setAttribute("gain", NumberText::format((double)gain->getValue()));
    xml.setAttribute("delay", NumberText::format((double)delay->getValue()));
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void ReplayProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto text = createStateXmlText();
    const auto numBytes = text.getNumBytesAsUTF8();

    destData.setSize(8 + numBytes + 1, true);
    auto* bytes = static_cast<char*>(destData.getData());
    juce::ByteOrder::littleEndianInt(bytes); // keep the compiler from reordering nothing
    const auto magic = juce::ByteOrder::swapIfBigEndian(stateMagic);
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)numBytes);
    std::memcpy(bytes, &magic, 4);
    std::memcpy(bytes + 4, &length, 4);
    text.copyToUTF8(bytes + 8, numBytes + 1);
}

void ReplayProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = SafeXmlParser::parseStateChunk(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(stateTag))
        return;

    // A damaged project may hold any number: a negative size, or one of millions of pixels for which
    // the host would have to allocate the editor's window, is kept within what a screen can show.
    constexpr int largestEditorSide = 16384;
    auto readSize = [&xml](const char* name, int current)
    {
        return juce::jlimit(0, largestEditorSide,
                            xml->hasAttribute(name) ? NumberText::parseInt(xml->getStringAttribute(name))
                                                    : current);
    };
    uiWidth = readSize("uiWidth", uiWidth);
    uiHeight = readSize("uiHeight", uiHeight);

    auto readNumber = [&xml](const char* name, float current)
    { return xml->hasAttribute(name) ? NumberText::parseFloat(xml->getStringAttribute(name)) : current; };

    // Neither the host nor the editor is told: the values are the project's own.
    gain->setValue(readNumber("gain", gain->getValue()));
    delay->setValue(readNumber("delay", delay->getValue()));
}

//==================================================================================================
bool ReplayProcessor::togglePlay()
{
    auto expected = stopped.load();
    while (!stopped.compare_exchange_weak(expected, !expected))
    {
    }
    return !expected;
}

bool ReplayProcessor::toggleLoop()
{
    auto expected = looping.load();
    while (!looping.compare_exchange_weak(expected, !expected))
    {
    }
    return !expected;
}

void ReplayProcessor::performAction(int action)
{
    switch (action)
    {
        case NextTrack:
            selectTrack(currentIndex.load() + 1);
            break;
        case PreviousTrack:
            selectTrack(currentIndex.load() - 1);
            break;
        case TogglePlay:
            togglePlay();
            break;
        case ToggleLoop:
            toggleLoop();
            break;
        default:
            break;
    }
}

//==================================================================================================
ReplayProcessor::PlaylistEdit::PlaylistEdit(std::atomic<juce::uint32>& versionToBump)
    : version(versionToBump)
{
    version.fetch_add(1);
}

ReplayProcessor::PlaylistEdit::~PlaylistEdit()
{
    version.fetch_add(1);
}

void ReplayProcessor::addFile(const juce::File& file)
{
    juce::WildcardFileFilter filter(formatManager.getWildcardForAllFormats(), {}, "Audio");
    if (!filter.isFileSuitable(file))
        return;

    appendEntry(std::make_unique<PlaylistEntry>(file.getFullPathName(), &formatManager, dataXml.get()));
}

void ReplayProcessor::addDirectory(const juce::File& dir)
{
    DirectoryScanner scanner;
    scanner.scan(dir, [this](const juce::File& file) { addFile(file); });
}

bool ReplayProcessor::savePlaylist(const juce::File& file)
{
    // Only the message thread changes the list, so reading the paths needs no lock.
    juce::StringArray paths;
    for (const auto* entry : entries)
        paths.add(entry->getPath());
    return PlaylistFile::save(file, paths);
}

bool ReplayProcessor::loadPlaylist(const juce::File& file)
{
    juce::StringArray paths;
    if (!PlaylistFile::load(file, paths))
        return false;
    for (const auto& path : paths)
        addFile(juce::File(path));
    return true;
}

void ReplayProcessor::appendEntry(std::unique_ptr<PlaylistEntry> entry)
{
    // Appending moves no index, so the current index stays valid with either list.
    entries.add(entry.release());
    publishPlaylist();
}

void ReplayProcessor::removeEntry(int index)
{
    const auto n = entries.size();
    const bool inRange = juce::isPositiveAndBelow(index, n);

    if (!inRange)
    {
        // Nothing is removed; on the current index (none yet, or one past the list) this still
        // moves on, so that the first entry becomes current.
        if (index == currentIndex.load())
            selectTrackFromMessageThread(index + 1);
        return;
    }

    std::unique_ptr<PlaylistEntry> removed;
    {
        const PlaylistEdit edit(playlistVersion);
        removed.reset(entries.removeAndReturn(index));
        removed->storeSettings();
        removed->detachSource();
        publishPlaylist();

        // The audio thread may move the index at the same time (end of track, MIDI): retry on its
        // value so that neither change is lost.
        for (auto current = currentIndex.load();;)
        {
            auto next = current;
            if (index == current && index == n - 1)
                next = n - 2 >= 0 ? n - 2 : index; // the new last entry becomes current
            else if (index < current)
                next = current - 1; // the playing track stays current
            // Removing the current entry makes the one that followed it current (same index).

            if (currentIndex.compare_exchange_strong(current, next))
            {
                if (index == current)
                    selectionSerial.fetch_add(1);
                break;
            }
        }
    }
    retire(std::move(removed), nullptr);
}

void ReplayProcessor::clearPlaylist()
{
    // Last entry first, as each one stores its points.
    for (int i = entries.size(); --i >= 0;)
    {
        entries[i]->storeSettings();
        entries[i]->detachSource();
    }

    juce::OwnedArray<PlaylistEntry> removed;
    removed.swapWith(entries);
    publishPlaylist();
    for (int i = removed.size(); --i >= 0;)
        retire(std::unique_ptr<PlaylistEntry>(removed.removeAndReturn(i)), nullptr);
}

void ReplayProcessor::selectTrack(int index)
{
    selectTrackFromMessageThread(index);
}

void ReplayProcessor::selectTrackFromMessageThread(int index)
{
    const auto n = entries.size();
    const auto current = currentIndex.load();

    if (index == current || n == 0)
        return;

    if (index > n || index < 0)
    {
        stopped = true;
        return;
    }

    index = juce::jmin(index, n - 1);
    // Closes the current entry's source: the audio thread sees the new serial and lets go of it.
    if (auto* entry = entries[current])
        entry->detachSource();
    currentIndex = index;
    selectionSerial.fetch_add(1);
    streamer.wake();
}

int ReplayProcessor::getCurrentIndex() const
{
    return entries.isEmpty() ? -1 : currentIndex.load();
}

void ReplayProcessor::setEntryPosition(PlaylistEntry* entry, float seconds)
{
    if (entry == nullptr)
        return;
    {
        // The loader waits for us before it deletes the stream we may be writing to.
        const ReaderEpoch::Scope writing(streamer.getPositionWriterEpoch());
        entry->setPosition(seconds);
    }
    streamer.wake();
}

void ReplayProcessor::jumpToCue(PlaylistEntry* entry)
{
    if (entry != nullptr)
        setEntryPosition(entry, entry->getCue());
}

void ReplayProcessor::publishPlaylist()
{
    auto fresh = std::make_unique<PlaylistSnapshot>(entries);
    std::unique_ptr<PlaylistSnapshot> replaced(publishedPlaylist.exchange(fresh.release()));
    retire(nullptr, std::move(replaced));
    streamer.wake();
}

void ReplayProcessor::retire(std::unique_ptr<PlaylistEntry> entry, std::unique_ptr<PlaylistSnapshot> snapshot)
{
    // Stamped after the object was unpublished (a snapshot swapped out, an entry taken out of the
    // snapshot that replaced it).
    retired.push_back(
        {std::move(entry), std::move(snapshot), audioEpoch.stamp(), streamer.getLoaderEpoch().stamp()});
    collectRetiredSources();
}

void ReplayProcessor::collectRetiredSources()
{
    // Stamps only grow, so once one item must wait, so must every later one.
    while (!retired.empty() && audioEpoch.hasPassed(retired.front().audioStamp) &&
           streamer.getLoaderEpoch().hasPassed(retired.front().loaderStamp))
        retired.pop_front();
}

//==================================================================================================
// The loader's plan: the current entry with landing pads at its cue, at point A while a loop is
// set, and at the file's start (loop restart); the next entry with one at its cue (auto-advance and
// NextTrack; after the last entry the engine restarts the last one at its cue, which is already a
// pad); the previous entry with one at its cue (PreviousTrack). A neighbour with a loop also gets
// one at its point A: a cue beyond point B makes the engine jump there in its first block.
void ReplayProcessor::gatherWantedTracks(std::vector<TrackStreamer::WantedTrack>& wanted)
{
    const auto* snapshot = publishedPlaylist.load();
    if (snapshot == nullptr || snapshot->size() == 0)
        return;
    const auto index = juce::jmax(0, currentIndex.load());

    if (auto* current = snapshot->get(index))
    {
        TrackStreamer::WantedTrack track;
        track.entryId = current->getStreamId();
        track.path = current->getPath();
        track.addPad(current->getCue());
        if (current->getLoopEnd() > 0.0f)
            track.addPad(current->getLoopStart());
        track.addPad(0.0f);
        wanted.push_back(track);
    }

    for (const auto neighbour : {index + 1, index - 1})
    {
        if (auto* entry = snapshot->get(neighbour))
        {
            TrackStreamer::WantedTrack track;
            track.entryId = entry->getStreamId();
            track.path = entry->getPath();
            track.addPad(entry->getCue());
            if (entry->getLoopEnd() > 0.0f)
                track.addPad(entry->getLoopStart());
            wanted.push_back(track);
        }
    }
}

//==================================================================================================
bool ReplayProcessor::readPlaylist(const PlaylistSnapshot*& snapshot, int& index) const noexcept
{
    const auto version = playlistVersion.load();
    snapshot = publishedPlaylist.load();
    index = currentIndex.load();
    return (version & 1u) == 0 && playlistVersion.load() == version;
}

void ReplayProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Every snapshot, entry, stream and block this call loads stays alive until it returns.
    const ReaderEpoch::Scope inside(audioEpoch);
    const bool realtime = isRealtimeRun();
    streamer.publishHostFormat((float)getSampleRate(), buffer.getNumSamples());

    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    bool consistent = readPlaylist(snapshot, index);

    if (consistent)
    {
        for (int i = 0; i < numDeferredActions; ++i)
            performTrackAction(deferredActions[(size_t)i], *snapshot, realtime);
        numDeferredActions = 0;
    }

    // 1. MIDI, in buffer order; sample positions are ignored.
    if (!midiMessages.isEmpty())
    {
        for (const auto metadata : midiMessages)
        {
            int action = -1;
            if (!midiMap.handleMessage(metadata.getMessage(), action))
                continue;

            if (action == TogglePlay || action == ToggleLoop)
                performAction(action);
            else if (consistent)
                performTrackAction(action, *snapshot, realtime);
            else if (numDeferredActions < (int)deferredActions.size())
                deferredActions[(size_t)numDeferredActions++] = action;
        }
        midiActivity = true;
    }

    // 2. The input on channel 0 is never heard.
    buffer.clear();

    // 3.-6. Which track, if any, plays (read again: MIDI may have moved the index).
    consistent = readPlaylist(snapshot, index);
    const auto n = snapshot->size();
    if (n == 0)
        stopped = true;
    if (index < 0 && n > 0)
    {
        currentIndex.compare_exchange_strong(index, 0);
        index = currentIndex.load();
    }
    if (stopped.load())
        return;

    PlaylistEntry* entry = nullptr;
    TrackStream* stream = nullptr;
    if (consistent)
    {
        entry = snapshot->get(index);
        if (entry == nullptr)
            return;
        // 7. The entry's stream, started at the cue when it is new.
        stream = streamFor(*entry, index, *snapshot, realtime, buffer.getNumSamples());
    }
    else if (playback.stream != nullptr && snapshot->contains(playback.entry, playback.indexHint))
    {
        // The message thread is moving the current index with the list at this instant: go on
        // with the track that played, and decide about track changes in the next block.
        entry = playback.entry;
        stream = playback.stream;
    }

    // 8.-10.
    if (buffer.getNumChannels() > 0 && entry != nullptr && stream != nullptr)
        playTrack(buffer, *entry, *stream, *snapshot, realtime, consistent);

    // 11. VOL: exactly 1.0 leaves the samples untouched.
    buffer.applyGain(outputGain.load());
}

void ReplayProcessor::playTrack(juce::AudioBuffer<float>& buffer, PlaylistEntry& entry, TrackStream& stream,
                                const PlaylistSnapshot& snapshot, bool realtime, bool mayChangeTrack)
{
    // A move asked for by the message thread since the last block (drag, CUE, F10).
    stream.applyRequestedPosition();

    // 9. One resampled block; in a real-time run missing blocks play as silence.
    const auto missing =
        stream.render(buffer, 0, buffer.getNumSamples(), realtime ? nullptr : &streamer, !realtime);
    if (missing > 0)
        streamer.noteMissingFrames(missing);

    // 10. Loop and end rules, decided once per block after the read.
    const auto fileRate = stream.getFileSampleRate();
    const auto loopEnd = entry.getLoopEnd();
    if (loopEnd > 0.0f && looping.load())
    {
        const auto pos = (float)stream.getCursorPosition() / fileRate;
        if (pos > loopEnd)
            stream.setNextReadPosition((juce::int64)(entry.getLoopStart() * fileRate));
    }

    const auto pos = (float)stream.getCursorPosition() / fileRate;
    const auto len = (float)stream.getTotalLength() / fileRate;
    entry.publishPosition(stream);
    if (pos >= len + delay->getValue())
    {
        if (looping.load())
        {
            stream.setNextReadPosition(0);
            entry.publishPosition(stream);
        }
        else if (mayChangeTrack)
        {
            performTrackAction(NextTrack, snapshot, realtime);
        }
    }
}

void ReplayProcessor::performTrackAction(int action, const PlaylistSnapshot& snapshot, bool realtime)
{
    const auto current = currentIndex.load();
    selectTrackFromAudioThread(action == NextTrack ? current + 1 : current - 1, snapshot, realtime);
}

void ReplayProcessor::selectTrackFromAudioThread(int index, const PlaylistSnapshot& snapshot, bool realtime)
{
    const auto n = snapshot.size();
    auto current = currentIndex.load();

    if (index == current || n == 0)
        return;

    if (index > n || index < 0)
    {
        stopped = true;
        return;
    }

    index = juce::jmin(index, n - 1);
    if (snapshot.get(current) != nullptr)
        stopPlaying(snapshot, realtime);
    // A selection the message thread made at this instant wins over ours.
    if (currentIndex.compare_exchange_strong(current, index))
        selectionSerial.fetch_add(1);
}

TrackStream* ReplayProcessor::streamFor(PlaylistEntry& entry, int index, const PlaylistSnapshot& snapshot,
                                        bool realtime, int numSamples)
{
    const auto serial = selectionSerial.load();
    if (playback.stream != nullptr)
    {
        if (playback.entryId == entry.getStreamId() && playback.serial == serial)
        {
            playback.entry = &entry;
            playback.indexHint = index;
            return playback.stream;
        }
        stopPlaying(snapshot, realtime);
    }

    const auto hostRate = (float)getSampleRate();
    auto* stream = realtime ? adoptStream(streamer.find(entry.getStreamId(), hostRate))
                            : streamer.openNow(entry.getStreamId(), entry.getPath(), hostRate, numSamples);

    if (waiting.entryId != entry.getStreamId() || waiting.serial != serial)
        waiting = {entry.getStreamId(), serial, 0, true};

    if (stream == nullptr)
    {
        // Silence until the loader has opened the file (real-time), or until the file can be read.
        if (realtime)
        {
            waiting.samples += numSamples;
            if (streamer.hasFailedToOpen(entry.getStreamId()))
                waiting.carry = false;
        }
        return nullptr;
    }

    // A newly opened source starts at the entry's cue. When a real-time run had to wait for the
    // loader a moment, it starts where it would be by now.
    auto start = (juce::int64)(entry.getCue() * stream->getFileSampleRate());
    const auto maxCarriedSamples = (juce::int64)(maxWaitCarriedSeconds * (double)hostRate);
    if (realtime && waiting.carry && waiting.samples > 0 && waiting.samples <= maxCarriedSamples)
        start += (juce::int64)((double)waiting.samples * stream->getResamplingRatio());
    waiting = {};

    stream->restartAt(start);
    entry.resetPositionToCue();
    entry.attachSource(*stream);
    playback = {&entry, index, stream, entry.getStreamId(), serial};
    return stream;
}

TrackStream* ReplayProcessor::adoptStream(TrackStream* stream) noexcept
{
    if (stream == nullptr)
        return nullptr;
    // Tell the loader first, then check that it had not dropped the stream meanwhile: after this,
    // it keeps the stream for as long as we name it.
    streamer.setPlayingStream(stream);
    if (streamer.find(stream->getEntryId(), stream->getOutputSampleRate()) == stream)
        return stream;
    streamer.setPlayingStream(nullptr);
    return nullptr;
}

void ReplayProcessor::stopPlaying(const PlaylistSnapshot& snapshot, bool realtime)
{
    if (playback.stream == nullptr)
        return;

    if (snapshot.contains(playback.entry, playback.indexHint))
        playback.entry->detachSource(playback.stream);
    if (realtime)
        streamer.setPlayingStream(nullptr); // the loader closes it once it is no longer wanted
    else
        streamer.closeNow(playback.stream);
    playback = {};
}
