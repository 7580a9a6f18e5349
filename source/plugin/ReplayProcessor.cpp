#include "plugin/ReplayProcessor.h"

#include "common/NumberText.h"
#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"
#include "playlist/ReelboxFormats.h"
#include "plugin/FolderScanJob.h"

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
const char* const stateTag = "MYPLUGINSETTINGS";
} // namespace

std::atomic<ReplayProcessor::EditorFactory> ReplayProcessor::editorFactory{nullptr};

ReplayProcessor::ReplayProcessor(SettingsStore::Access storeAccess)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::mono(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , settingsStore(std::make_unique<SettingsStore>(storeAccess))
    , playlist(formatManager, *settingsStore, transport, audioEpoch, streamer)
    , engine(playlist, transport, streamer, midiMap, audioEpoch, delay)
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
    startTimer(100);
}

ReplayProcessor::~ReplayProcessor()
{
    // Its worker reads through our format manager and its entries would be appended to us.
    folderScan.reset();
    stopTimer();
    streamer.stopLoading();
    // The entries store their points into the store when they leave, so they go first.
    playlist.clear();
    settingsStore->save(PluginFolder::getSettingsStoreFile());
}

HostParameter& ReplayProcessor::addHostParameter(const juce::String& name, float initialValue)
{
    auto parameter = std::make_unique<HostParameter>(name, initialValue);
    auto& result = *parameter;
    addParameter(parameter.release());
    return result;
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

juce::AudioProcessorEditor* ReplayProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory(*this) : nullptr;
}

void ReplayProcessor::timerCallback()
{
    playlist.collectRetired();
    // Folds bindings learned on the audio thread into the table and frees replaced tables.
    midiMap.update();
}

//==================================================================================================
float ReplayProcessor::getParameterValue(int index) const
{
    if (index == gainParameterIndex)
        return gain.getValue();
    if (index == delayParameterIndex)
        return delay.getValue();
    return 0.0f;
}

void ReplayProcessor::setParameterValue(int index, float value)
{
    if (index == gainParameterIndex)
        gain.setValue(value);
    else if (index == delayParameterIndex)
        delay.setValue(value);
}

juce::String ReplayProcessor::getParameterNameText(int index) const
{
    if (index == gainParameterIndex)
        return gain.getName(1024);
    if (index == delayParameterIndex)
        return delay.getName(1024);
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
    xml.setAttribute("gain", NumberText::format((double)gain.getValue()));
    xml.setAttribute("delay", NumberText::format((double)delay.getValue()));
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void ReplayProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto text = createStateXmlText();
    const auto numBytes = text.getNumBytesAsUTF8();

    destData.setSize(8 + numBytes + 1, true);
    auto* bytes = static_cast<char*>(destData.getData());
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
    gain.setValue(readNumber("gain", gain.getValue()));
    delay.setValue(readNumber("delay", delay.getValue()));
}

//==================================================================================================
void ReplayProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    engine.process(buffer, midiMessages, (float)getSampleRate(), isRealtimeRun());
}

void ReplayProcessor::performAction(int action)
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

void ReplayProcessor::jumpToCue(PlaylistEntry* entry)
{
    if (entry != nullptr)
        setEntryPosition(entry, entry->getCue());
}
