#include "plugin/ReelboxProcessor.h"

#include "common/NumberText.h"
#include "common/PluginFolder.h"
#include "common/StateChunk.h"
#include "engine/FolderScanJob.h"
#include "engine/MixSettingsState.h"
#include "media/ReelboxFormats.h"

#include <cmath>

std::atomic<ReelboxProcessor::EditorFactory> ReelboxProcessor::editorFactory{nullptr};

ReelboxProcessor::ReelboxProcessor(SettingsStore::Access storeAccess)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::mono(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , settingsStore(std::make_unique<SettingsStore>(storeAccess))
    , playlist(formatManager, *settingsStore, transport, audioEpoch, streamer)
    , engine(playlist, transport, streamer, midiMap, audioEpoch, delay, mix, trackEvents)
    , restoreJob(std::make_unique<StateRestoreJob>(
          formatManager, [this](const PlaylistState& state, std::vector<PlaylistEntry::FileInfo> infos)
          { applyRestoredPlaylist(state, std::move(infos)); }))
    , streamer(formatManager, audioEpoch, playlist)
{
    // The input is never heard. A host keeps the mono input bus it has always seen; the standalone
    // gets none, so it opens no input device and shows no feedback warning about a muted input.
    if (wrapperType == wrapperType_Standalone)
        if (auto* input = getBus(true, 0))
            input->enable(false);

    ReelboxFormats::registerAll(formatManager);
    settingsStore->load(PluginFolder::getSettingsStoreFile());
    streamer.startLoading();
    // Loudness results, MIDI bindings and retired entries wait at most this long; a paused window
    // wakes no more often than it must.
    startTimer(200);
}

ReelboxProcessor::~ReelboxProcessor()
{
    restoreJob.reset();
    // Its worker reads through our format manager and its entries would be appended to us.
    folderScan.reset();
    stopTimer();
    streamer.stopLoading();
    // The entries store their points into the store when they leave, so they go first.
    playlist.clear();
    settingsStore->save(PluginFolder::getSettingsStoreFile());
}

HostParameter& ReelboxProcessor::addHostParameter(const juce::String& name, float initialValue)
{
    auto parameter = std::make_unique<HostParameter>(name, initialValue);
    auto& result = *parameter;
    addParameter(parameter.release());
    return result;
}

void ReelboxProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedByHost = true;
    hostFollower.reset();
    streamer.publishHostFormat((float)sampleRate, maximumExpectedSamplesPerBlock, resamplingQuality.load());
}

bool ReelboxProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           layouts.getMainInputChannelSet().size() <= 1;
}

juce::AudioProcessorEditor* ReelboxProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory(*this) : nullptr;
}

void ReelboxProcessor::timerCallback()
{
    playlist.collectRetired();
    updateLoudness();
    // Folds bindings learned on the audio thread into the table and frees replaced tables.
    midiMap.update();
}

//==================================================================================================
float ReelboxProcessor::getParameterValue(int index) const
{
    if (index == gainParameterIndex)
        return gain.getValue();
    if (index == delayParameterIndex)
        return delay.getValue();
    return 0.0f;
}

void ReelboxProcessor::setParameterValue(int index, float value)
{
    if (index == gainParameterIndex)
        gain.setValue(value);
    else if (index == delayParameterIndex)
        delay.setValue(value);
}

juce::String ReelboxProcessor::getParameterNameText(int index) const
{
    if (index == gainParameterIndex)
        return gain.getName(1024);
    if (index == delayParameterIndex)
        return delay.getName(1024);
    return {};
}

juce::String ReelboxProcessor::getParameterValueText(int index) const
{
    return juce::String(getParameterValue(index), 2);
}

//==================================================================================================
juce::String ReelboxProcessor::createStateXmlText() const
{
    // JUCE's double attributes and copyXmlToBinary would write other number text and a declaration.
    juce::XmlElement xml(StateChunk::tagName);
    xml.setAttribute("uiWidth", juce::String(uiWidth));
    xml.setAttribute("uiHeight", juce::String(uiHeight));
    xml.setAttribute("gain", NumberText::format((double)gain.getValue()));
    xml.setAttribute("delay", NumberText::format((double)delay.getValue()));
    auto playlistXml = capturePlaylistState().toXml();
    MixSettingsState::write(mix, *playlistXml);
    xml.addChildElement(playlistXml.release());
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void ReelboxProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    StateChunk::wrap(createStateXmlText(), destData);
}

void ReelboxProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = StateChunk::unwrap(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(StateChunk::tagName))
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
    gain.setValue(readNumber("gain", gain.getValue()));
    delay.setValue(readNumber("delay", delay.getValue()));

    // Tag names compared exactly, as in a playlist file. A chunk without the element (every project
    // saved before it existed) gives the defaults: an empty playlist, as such projects always had.
    const juce::XmlElement* playlistElement = nullptr;
    for (const auto* child : xml->getChildIterator())
        if (playlistElement == nullptr && child->getTagName() == PlaylistState::tagName)
            playlistElement = child;
    auto state = PlaylistState::fromXml(playlistElement);
    MixSettingsState::read(
        playlistElement != nullptr ? *playlistElement : juce::XmlElement(PlaylistState::tagName), mix);

    transport.stopped = true;
    transport.outputGain = state.volume;
    transport.looping = state.looping;
    transport.followHost = state.followHost;
    resamplingQuality = state.quality;
    restoreJob->request(std::move(state));
}

PlaylistState ReelboxProcessor::capturePlaylistState() const
{
    PlaylistState state;
    if (auto pending = restoreJob->getPending())
    {
        state.entries = std::move(pending->entries);
        state.current = pending->current;
    }
    else
    {
        playlist.captureEntries(state.entries, state.current);
    }
    state.volume = transport.outputGain.load();
    state.looping = transport.looping.load();
    state.quality = resamplingQuality.load();
    state.followHost = transport.followHost.load();
    return state;
}

void ReelboxProcessor::applyRestoredPlaylist(const PlaylistState& state,
                                             std::vector<PlaylistEntry::FileInfo> infos)
{
    // Files a scan is still adding belonged to the list being replaced.
    if (folderScan != nullptr)
        folderScan->discard();

    std::vector<std::unique_ptr<PlaylistEntry>> fresh;
    fresh.reserve(state.entries.size());
    for (size_t i = 0; i < state.entries.size() && i < infos.size(); ++i)
        fresh.push_back(
            std::make_unique<PlaylistEntry>(infos[i], settingsStore.get(), state.entries[i].points));
    playlist.replace(std::move(fresh), state.current);
    transport.stopped = true;
}

//==================================================================================================
void ReelboxProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    hostFollower.follow(getPlayHead(), transport);
    engine.process(buffer, midiMessages, (float)getSampleRate(), isRealtimeRun(), resamplingQuality.load());
}

void ReelboxProcessor::performAction(int action)
{
    switch (action)
    {
        case NextTrack:
            selectTrack(getCurrentIndex() + 1);
            break;
        case PreviousTrack:
            selectTrack(getCurrentIndex() - 1);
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

void ReelboxProcessor::updateLoudness()
{
    for (const auto& done : loudnessAnalyzer.takeFinished())
    {
        if (!done.result.measured)
            continue;
        for (int i = 0; i < playlist.size(); ++i)
            if (auto* entry = playlist.get(i); entry->getEntryId() == done.entryId)
            {
                entry->setLoudness(done.result.integratedLufs, done.result.truePeakDb);
                ++loudnessRevision;
                noteLoudnessMeasured(*entry, i);
            }
        settingsStore->storeLoudness(
            SettingsStore::keyForPath(done.path), done.path,
            {done.result.integratedLufs, done.result.truePeakDb, done.fileSize, done.modifiedMs});
    }

    for (int i = 0; i < playlist.size(); ++i)
    {
        auto* entry = playlist.get(i);
        if (entry->isLoudnessMeasured() || entry->getLength() <= 0.0f ||
            !loudnessRequested.insert(entry->getEntryId()).second)
            continue;
        loudnessAnalyzer.request(entry->getEntryId(), entry->getPath());
    }
    forgetLoudnessRequestsOfRemovedEntries();

    // The track that plays and the one after it go first: a big playlist takes a while.
    const auto current = currentIndex.load();
    for (const auto index : {current + 1, current})
        if (auto* entry = playlist.get(index); entry != nullptr && !entry->isLoudnessMeasured())
            loudnessAnalyzer.prioritize(entry->getEntryId());
}

void ReelboxProcessor::forgetLoudnessRequestsOfRemovedEntries()
{
    // Every add and every restore makes new entries: without this the set grew for as long as the
    // instance lived.
    if (loudnessRequested.size() <= (size_t)playlist.size())
        return;
    std::unordered_set<juce::uint64> present;
    for (int i = 0; i < playlist.size(); ++i)
        present.insert(playlist.get(i)->getEntryId());
    for (auto it = loudnessRequested.begin(); it != loudnessRequested.end();)
        it = present.count(*it) != 0 ? std::next(it) : loudnessRequested.erase(it);
}

bool ReelboxProcessor::waitForLoudness(int timeoutMs)
{
    updateLoudness();
    const auto idle = loudnessAnalyzer.waitUntilIdle(timeoutMs);
    updateLoudness();
    return idle;
}

void ReelboxProcessor::measureLoudnessNow()
{
    for (int i = 0; i < playlist.size(); ++i)
    {
        auto* entry = playlist.get(i);
        if (entry->isLoudnessMeasured() || entry->getLength() <= 0.0f)
            continue;
        const auto result = LoudnessMeter::measureFile(formatManager, juce::File(entry->getPath()));
        if (result.measured)
        {
            entry->setLoudness(result.integratedLufs, result.truePeakDb);
            ++loudnessRevision;
            noteLoudnessMeasured(*entry, i);
        }
    }
}

void ReelboxProcessor::setSeamRampSeconds(float seconds)
{
    mix.seamRampSeconds = std::isfinite(seconds) ? juce::jlimit(0.0f, 0.01f, seconds) : 0.0f;
}

void ReelboxProcessor::setCrossfadeSeconds(float seconds)
{
    mix.crossfadeSeconds = std::isfinite(seconds) ? juce::jmax(0.0f, seconds) : 0.0f;
}

void ReelboxProcessor::setLoudnessTarget(bool enabled, float targetLufs)
{
    if (std::isfinite(targetLufs))
        mix.targetLufs = targetLufs;
    mix.targetEnabled = enabled;
}

void ReelboxProcessor::jumpToCue(PlaylistEntry* entry)
{
    if (entry != nullptr)
        setEntryPosition(entry, entry->getCue());
}

void ReelboxProcessor::noteLoudnessMeasured(const PlaylistEntry& entry, int index)
{
    if (loudnessEvents.size() >= (size_t)TrackEventQueue::capacity)
        return;
    TrackEvent event{TrackEvent::Kind::loudnessMeasured, TrackEvent::Reason::none, index, entry.getEntryId()};
    event.lufs = entry.getLoudness();
    event.truePeakDb = entry.getTruePeak();
    loudnessEvents.push_back(event);
}

void ReelboxProcessor::takeTrackEvents(std::vector<TrackEvent>& into)
{
    trackEvents.takeAll(into);
    into.insert(into.end(), loudnessEvents.begin(), loudnessEvents.end());
    loudnessEvents.clear();
}
