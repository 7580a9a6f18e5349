#include "plugin/ReelboxProcessor.h"

#include "common/NumberText.h"
#include "common/StateChunk.h"
#include "engine/MixSettingsState.h"
#include "engine/PreviewVolumeState.h"
#include "engine/ShowSettingsState.h"
#include "plugin/OutputBuses.h"
#include "remote/OscSettingsState.h"

std::atomic<ReelboxProcessor::EditorFactory> ReelboxProcessor::editorFactory{nullptr};

namespace
{
// Written only while on: a project saved with it off reads as every earlier project did.
constexpr const char* midiFeedbackAttribute = "midiFeedback";
} // namespace

ReelboxProcessor::ReelboxProcessor(SettingsStore::Access storeAccess)
    // The input is never heard; hosts keep the mono input bus they have always seen.
    : juce::AudioProcessor(
          BusesProperties()
              .withInput("Input", juce::AudioChannelSet::mono(), true)
              .withOutput("Output", juce::AudioChannelSet::stereo(), true)
              .withOutput(OutputBuses::previewBusName, juce::AudioChannelSet::stereo(), true))
    , engine(storeAccess)
{
    // The standalone gets no input, so it opens no input device and shows no feedback warning about
    // a muted input.
    if (wrapperType == wrapperType_Standalone)
        if (auto* input = getBus(true, 0))
            input->enable(false);

    // Loudness results, MIDI bindings and retired entries wait at most this long; a paused window
    // wakes no more often than it must.
    startTimer(200);
}

ReelboxProcessor::~ReelboxProcessor()
{
    stopTimer();
}

HostParameter& ReelboxProcessor::addHostParameter(const juce::String& name, float initialValue,
                                                  std::atomic<float>& storage)
{
    auto parameter = std::make_unique<HostParameter>(name, initialValue, storage);
    auto& result = *parameter;
    addParameter(parameter.release());
    return result;
}

void ReelboxProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedByHost = true;
    engine.prepare(sampleRate, maximumExpectedSamplesPerBlock);
}

void ReelboxProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();
    // Views of the host's channels: no allocation, and the main output sees the two channels it saw
    // before the preview bus existed.
    juce::AudioBuffer<float> main(channels, juce::jmin(2, numChannels), numSamples);
    const auto previewAt = OutputBuses::previewChannel(*this, numChannels);
    const bool hasPreview = previewAt >= 2 && previewAt + 2 <= numChannels;
    juce::AudioBuffer<float> preview(channels + (hasPreview ? previewAt : 0), hasPreview ? 2 : 0, numSamples);
    engine.render(main, midiMessages,
                  {(float)getSampleRate(), isRealtimeRun(), getPlayHead(), hasPreview ? &preview : nullptr});
    // What came in was read; what goes out is the feedback alone. Clearing keeps the buffer's space,
    // which the wrappers reserve when they prepare (see MidiFeedback), so adding allocates nothing.
    midiMessages.clear();
    engine.writeMidiFeedback(midiMessages);
}

void ReelboxProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Silence on every channel the host passed: JUCE's own version clears as many channels as the
    // buses have, which a host that leaves the preview bus out does not pass.
    buffer.clear();
    midiMessages.clear();
}

void ReelboxProcessor::timerCallback()
{
    engine.serviceMessageThread();
}

bool ReelboxProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return OutputBuses::isSupported(layouts, wrapperType == wrapperType_Standalone);
}

juce::AudioProcessorEditor* ReelboxProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory(*this) : nullptr;
}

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

juce::String ReelboxProcessor::createStateXmlText() const
{
    // JUCE's double attributes and copyXmlToBinary would write other number text and a declaration.
    juce::XmlElement xml(StateChunk::tagName);
    xml.setAttribute("uiWidth", juce::String(uiWidth));
    xml.setAttribute("uiHeight", juce::String(uiHeight));
    xml.setAttribute("gain", NumberText::format((double)gain.getValue()));
    xml.setAttribute("delay", NumberText::format((double)delay.getValue()));
    auto playlistXml = engine.capturePlaylistState().toXml();
    MixSettingsState::write(engine.getMixSettings(), *playlistXml);
    ShowSettingsState::write(engine.getShowSettings(), *playlistXml);
    PreviewVolumeState::write(engine.getPreview(), *playlistXml);
    OscSettingsState::write(oscRemote.getSettings(), *playlistXml);
    if (engine.getMidiFeedback().isEnabled())
        playlistXml->setAttribute(midiFeedbackAttribute, "1");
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
    const juce::XmlElement noPlaylist(PlaylistState::tagName);
    MixSettingsState::read(playlistElement != nullptr ? *playlistElement : noPlaylist,
                           engine.getMixSettings());
    ShowSettingsState::read(playlistElement != nullptr ? *playlistElement : noPlaylist,
                            engine.getShowSettings());
    PreviewVolumeState::read(playlistElement != nullptr ? *playlistElement : noPlaylist, engine.getPreview());
    oscRemote.setSettings(OscSettingsState::read(playlistElement != nullptr ? *playlistElement : noPlaylist));
    engine.getMidiFeedback().setEnabled(playlistElement != nullptr &&
                                        playlistElement->getStringAttribute(midiFeedbackAttribute) == "1");
    engine.restore(std::move(state));
}
