#include "plugin/ReplayProcessor.h"

#include "common/NumberText.h"
#include "common/PluginFolder.h"
#include "editor/FolderScanJob.h"
#include "editor/ReplayProcessorEditor.h"
#include "playlist/DirectoryScanner.h"
#include "playlist/PlaylistFile.h"

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
const char* const stateTag = "MYPLUGINSETTINGS";
} // namespace

ReplayProcessor::ReplayProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::mono(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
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

    // Reserve generously so that appending under the playlist lock rarely reallocates.
    entries.ensureStorageAllocated(256);

    startTimer(100);
}

ReplayProcessor::~ReplayProcessor()
{
    // Its worker reads through our format manager and its entries would be appended to us.
    folderScan.reset();
    stopTimer();
    // The entries store their points into the store when deleted, so they must go first.
    clearPlaylist();
    collectRetiredSources();
    dataXml->save(PluginFolder::getDataStoreFile());
}

bool ReplayProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainInputChannelSet().size() <= 1;
}

juce::AudioProcessorEditor* ReplayProcessor::createEditor()
{
    return new ReplayProcessorEditor(*this);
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
    xml.setAttribute("gain", NumberText::format((double) gain->getValue()));
    xml.setAttribute("delay", NumberText::format((double) delay->getValue()));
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
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32) numBytes);
    std::memcpy(bytes, &magic, 4);
    std::memcpy(bytes + 4, &length, 4);
    text.copyToUTF8(bytes + 8, numBytes + 1);
}

void ReplayProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(stateTag))
        return;

    uiWidth = xml->getIntAttribute("uiWidth", uiWidth);
    uiHeight = xml->getIntAttribute("uiHeight", uiHeight);

    auto readNumber = [&xml](const char* name, float current)
    { return xml->hasAttribute(name) ? (float) NumberText::parse(xml->getStringAttribute(name)) : current; };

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
    const juce::ScopedLock lock(playlistLock);
    entries.add(entry.release());
}

void ReplayProcessor::removeEntry(int index)
{
    std::unique_ptr<PlaylistEntry> removed;
    std::unique_ptr<ResampledAudioFormatReaderSource> closed;
    {
        const juce::ScopedLock lock(playlistLock);
        const auto n = entries.size();
        const auto current = currentIndex.load();

        if (index == current)
        {
            if (juce::isPositiveAndBelow(index, n))
            {
                closed = entries[index]->releaseSource();
                // The entry that followed becomes current; the new last one when it was the last.
                if (index == n - 1)
                    currentIndex = n - 2 >= 0 ? n - 2 : index;
            }
            else
            {
                // No current entry yet: the first one becomes current and nothing is removed.
                selectTrackLocked(index + 1, closed);
            }
        }
        else if (juce::isPositiveAndBelow(index, n) && index < current)
        {
            currentIndex = current - 1; // the playing track stays current
        }

        if (juce::isPositiveAndBelow(index, n))
            removed.reset(entries.removeAndReturn(index));
    }
    // Freed outside the lock so that the audio thread never misses a block on our deallocation.
    closed.reset();
    removed.reset();
    collectRetiredSources();
}

void ReplayProcessor::clearPlaylist()
{
    juce::OwnedArray<PlaylistEntry> removed;
    {
        const juce::ScopedLock lock(playlistLock);
        removed.swapWith(entries);
        entries.ensureStorageAllocated(256);
    }
    // Last entry first, as each one stores its points on deletion.
    for (int i = removed.size(); --i >= 0;)
        removed.remove(i);
    collectRetiredSources();
}

void ReplayProcessor::selectTrack(int index)
{
    std::unique_ptr<ResampledAudioFormatReaderSource> closed;
    {
        const juce::ScopedLock lock(playlistLock);
        selectTrackLocked(index, closed);
    }
}

void ReplayProcessor::selectTrackLocked(int index, std::unique_ptr<ResampledAudioFormatReaderSource>& closed)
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
    if (auto* entry = entries[current])
        closed = entry->releaseSource();
    currentIndex = index;
}

int ReplayProcessor::getCurrentIndex() const
{
    return entries.isEmpty() ? -1 : currentIndex.load();
}

void ReplayProcessor::setEntryPosition(PlaylistEntry* entry, float seconds)
{
    if (entry == nullptr)
        return;
    const juce::ScopedLock lock(playlistLock);
    entry->setPosition(seconds);
}

void ReplayProcessor::jumpToCue(PlaylistEntry* entry)
{
    if (entry != nullptr)
        setEntryPosition(entry, entry->getCue());
}

void ReplayProcessor::retire(std::unique_ptr<ResampledAudioFormatReaderSource> closedSource)
{
    if (closedSource == nullptr)
        return;

    const auto scope = retiredFifo.write(1);
    if (scope.blockSize1 + scope.blockSize2 == 1)
    {
        retiredSources[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)]
            = closedSource.release();
        return;
    }
    // The message thread has not emptied the queue for seconds: freeing here is the lesser evil.
    closedSource.reset();
}

void ReplayProcessor::collectRetiredSources()
{
    const auto scope = retiredFifo.read(retiredFifo.getNumReady());
    auto free = [this](int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            delete retiredSources[(size_t) i];
            retiredSources[(size_t) i] = nullptr;
        }
    };
    free(scope.startIndex1, scope.blockSize1);
    free(scope.startIndex2, scope.blockSize2);
}

//==================================================================================================
void ReplayProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const bool realtime = !isNonRealtime();
    juce::GenericScopedTryLock<juce::CriticalSection> tryLock(playlistLock);
    if (tryLock.isLocked() || realtime)
    {
        renderBlock(buffer, midiMessages, realtime, tryLock.isLocked());
        return;
    }
    // A bounce may wait for the message thread: its output must be exact.
    const juce::ScopedLock lock(playlistLock);
    renderBlock(buffer, midiMessages, false, true);
}

void ReplayProcessor::performTrackAction(int action, bool realtime)
{
    std::unique_ptr<ResampledAudioFormatReaderSource> closed;
    const auto current = currentIndex.load();
    selectTrackLocked(action == NextTrack ? current + 1 : current - 1, closed);
    if (realtime)
        retire(std::move(closed));
}

void ReplayProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, bool realtime,
                                  bool haveLock)
{
    if (haveLock)
    {
        for (int i = 0; i < numDeferredActions; ++i)
            performTrackAction(deferredActions[(size_t) i], realtime);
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
            else if (haveLock)
                performTrackAction(action, realtime);
            else if (numDeferredActions < (int) deferredActions.size())
                deferredActions[(size_t) numDeferredActions++] = action;
        }
        midiActivity = true;
    }

    // 2. The input on channel 0 is never heard.
    buffer.clear();

    // Without the lock the playlist may be changing under us: this block stays silent.
    if (!haveLock)
        return;

    // 3.-6. Which track, if any, plays.
    if (entries.isEmpty())
        stopped = true;
    if (currentIndex.load() < 0 && !entries.isEmpty())
        currentIndex = 0;
    if (stopped.load())
        return;
    auto* entry = entries[currentIndex.load()];
    if (entry == nullptr)
        return;

    // 7. Lazy open at the cue.
    if (entry->getSource() == nullptr)
        entry->openSource((float) getSampleRate(), buffer.getNumSamples());

    auto* source = entry->getSource();
    if (buffer.getNumChannels() > 0 && source != nullptr)
    {
        // 9. One resampled block.
        source->getNextResampledBlock(juce::AudioSourceChannelInfo(buffer));

        // 10. Loop and end rules, decided once per block after the read.
        const auto fileRate = source->getFileSampleRate();
        const auto loopEnd = entry->getLoopEnd();
        if (loopEnd > 0.0f && looping.load())
        {
            const auto pos = (float) source->getNextReadPosition() / fileRate;
            if (pos > loopEnd)
                source->setNextReadPosition((juce::int64) (entry->getLoopStart() * fileRate));
        }

        const auto pos = (float) source->getNextReadPosition() / fileRate;
        const auto len = (float) source->getTotalLength() / fileRate;
        entry->publishPosition();
        if (pos >= len + delay->getValue())
        {
            if (looping.load())
            {
                source->setNextReadPosition(0);
                entry->publishPosition();
            }
            else
            {
                performTrackAction(NextTrack, realtime);
            }
        }
    }

    // 11. VOL: exactly 1.0 leaves the samples untouched.
    buffer.applyGain(outputGain.load());
}
