#include "editor/TransportPanel.h"

#include "engine/TransportAction.h"
#include "engine/TransportActions.h"
#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "plugin/ReelboxProcessor.h"

#include <cmath>

namespace
{
constexpr double minimumVolumeDb = -60.0;
constexpr double maximumVolumeDb = 10.0;
constexpr float maximumGain = 3.0f;
// Far beyond any track; keeps the integer conversions of absurd stored times defined.
constexpr float largestShownSeconds = 1.0e12f;

void setLabelEditorColours(juce::Label& label)
{
    label.setColour(juce::TextEditor::textColourId, juce::Colour(0xff000000));
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
}

// The panel's rotary knob: orange rim, cyan value in a dark box below. The title is what a screen
// reader says for it: its caption is an abbreviation.
void styleKnob(juce::Slider& knob, const juce::String& title)
{
    knob.setTitle(title);
    knob.setSliderStyle(juce::Slider::Rotary);
    knob.setTextBoxStyle(juce::Slider::TextBoxBelow, true, 80, 10);
    knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xff808080));
    knob.setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(0xfff7931d));
    knob.setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xff5f9ea0));
    knob.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xff161616));
    knob.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0xfff7931d));
}

// The knobs' captions: their font's height and a pixel more.
constexpr int captionHeight = 16;

// The grey caption above a knob.
void styleCaption(juce::Label& caption)
{
    caption.setFont(juce::Font(ZelvarLightLookAndFeel::getThemeTypefaceName(), 15.0f, juce::Font::plain));
    caption.setJustificationType(juce::Justification::centred);
    // The caption's whole height is the text's: the label's usual top and bottom border would cut
    // the glyphs (captionHeight is the font's 15 pixels and one to spare).
    caption.setBorderSize({0, 0, 0, 0});
    caption.setEditable(false, false, false);
    caption.setColour(juce::Label::textColourId, juce::Colour(0xff808080));
    setLabelEditorColours(caption);
}
} // namespace

TransportPanel::TransportPanel(ReelboxProcessor& owner)
    : processor(owner)
    , currentEntry(owner)
{
    addVolumeKnob();
    addTargetKnob();
    addCrossfadeKnob();
    // Space, F9 and F10 go to the editor whichever knob was turned last.
    for (auto* knob : {volSlider.get(), targetSlider.get(), crossfadeSlider.get()})
    {
        knob->setWantsKeyboardFocus(false);
        knob->setMouseClickGrabsKeyboardFocus(false);
    }
    showMixSettings();

    const juce::Font smallMonospaced(juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain);
    addPlayInfo(smallMonospaced);
    addTransportButtons();
    addMidiControls(smallMonospaced);

    // Return must not click the button pressed last (LOOP again), and Space, F9 and F10 go to the
    // editor: no button takes the keyboard focus.
    for (auto* button : std::initializer_list<juce::Button*>{
             nextButton.get(), prevButton.get(), playButton.get(), repeatButton.get(), cueButton.get(),
             midiButton.get(), feedbackButton.get(), hostButton.get()})
    {
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
    }

    setSize(640, 96);
    volSlider->setTextValueSuffix(" dB");
}

void TransportPanel::addVolumeKnob()
{
    volSlider = std::make_unique<juce::Slider>("volSlider");
    volSlider->setRange(minimumVolumeDb, maximumVolumeDb, 1.0);
    styleKnob(*volSlider, "Volume");
    // The knob opens where the sound is. Without notification, so that a gain between whole
    // decibels is not snapped to the knob's step before the user touches it.
    volSlider->setValue(juce::Decibels::gainToDecibels(processor.outputGain.load()),
                        juce::dontSendNotification);
    volSlider->addListener(this);
    addAndMakeVisible(*volSlider);

    volLabel = std::make_unique<juce::Label>("new label", "VOL");
    styleCaption(*volLabel);
    addAndMakeVisible(*volLabel);
}

void TransportPanel::addTargetKnob()
{
    // TARGET and XFADE write the processor only when the user turns them; refresh() sets them
    // without notification, so that a restored project's values are shown and never rewritten.
    targetSlider = std::make_unique<juce::Slider>("targetSlider");
    targetSlider->setRange(targetOffPosition, highestTargetLufs, 1.0);
    styleKnob(*targetSlider, "Loudness target");
    targetSlider->textFromValueFunction = [](double value)
    { return value <= targetOffPosition ? juce::String("off") : juce::String((int)value) + " LUFS"; };
    targetSlider->updateText();
    targetSlider->setTooltip("Play every track at this loudness (EBU R128), true peak held at -1 dBTP");
    targetSlider->addListener(this);
    addAndMakeVisible(*targetSlider);

    targetLabel = std::make_unique<juce::Label>("targetLabel", "TARGET");
    styleCaption(*targetLabel);
    addAndMakeVisible(*targetLabel);
}

void TransportPanel::addCrossfadeKnob()
{
    crossfadeSlider = std::make_unique<juce::Slider>("crossfadeSlider");
    crossfadeSlider->setRange(0.0, longestCrossfadeSeconds, 0.1);
    styleKnob(*crossfadeSlider, "Crossfade");
    crossfadeSlider->textFromValueFunction = [](double value)
    { return value <= 0.0 ? juce::String("off") : juce::String(value, 1) + " s"; };
    crossfadeSlider->updateText();
    crossfadeSlider->setTooltip("Crossfade between tracks (0: the gap applies)");
    crossfadeSlider->addListener(this);
    addAndMakeVisible(*crossfadeSlider);

    crossfadeLabel = std::make_unique<juce::Label>("crossfadeLabel", "XFADE");
    styleCaption(*crossfadeLabel);
    addAndMakeVisible(*crossfadeLabel);
}

void TransportPanel::addPlayInfo(const juce::Font& font)
{
    playInfoLabel = std::make_unique<juce::Label>("playInfoLabel", juce::String());
    playInfoLabel->setFont(font);
    playInfoLabel->setJustificationType(juce::Justification::centredLeft);
    playInfoLabel->setEditable(false, false, false);
    playInfoLabel->setColour(juce::Label::textColourId, juce::Colour(0xff7fff00));
    playInfoLabel->setColour(juce::Label::outlineColourId, juce::Colour(0xff808080));
    setLabelEditorColours(*playInfoLabel);
    addAndMakeVisible(*playInfoLabel);
}

void TransportPanel::addTransportButtons()
{
    nextButton = std::make_unique<juce::TextButton>("nextButton");
    nextButton->setButtonText(TransportActions::of(NextTrack).label);
    nextButton->setTitle(TransportActions::spokenName(NextTrack));
    nextButton->setConnectedEdges(juce::Button::ConnectedOnBottom);
    nextButton->addListener(this);
    addAndMakeVisible(*nextButton);

    prevButton = std::make_unique<juce::TextButton>("new button");
    prevButton->setButtonText(TransportActions::of(PreviousTrack).label);
    prevButton->setTitle(TransportActions::spokenName(PreviousTrack));
    prevButton->setConnectedEdges(juce::Button::ConnectedOnTop);
    prevButton->addListener(this);
    addAndMakeVisible(*prevButton);

    playButton = std::make_unique<juce::ToggleButton>("playButton");
    playButton->setTooltip(TransportActions::of(TogglePlay).tooltip);
    playButton->setButtonText(TransportActions::of(TogglePlay).label);
    playButton->addListener(this);
    addAndMakeVisible(*playButton);

    repeatButton = std::make_unique<juce::ToggleButton>("repeatButton");
    repeatButton->setTooltip(TransportActions::of(ToggleLoop).tooltip);
    repeatButton->setButtonText(TransportActions::of(ToggleLoop).label);
    repeatButton->addListener(this);
    addAndMakeVisible(*repeatButton);

    hostButton = std::make_unique<HostModeButton>(processor);
    addAndMakeVisible(*hostButton);

    cueButton = std::make_unique<juce::TextButton>("cueButton");
    cueButton->setTooltip(TransportActions::of(JumpToCue).tooltip);
    cueButton->setButtonText(TransportActions::of(JumpToCue).label);
    cueButton->setConnectedEdges(juce::Button::ConnectedOnBottom);
    cueButton->addListener(this);
    addAndMakeVisible(*cueButton);

    fadeButton = std::make_unique<FadeStopButton>(processor);
    fadeButton->setConnectedEdges(juce::Button::ConnectedOnTop);
    addAndMakeVisible(*fadeButton);

    previewButton = std::make_unique<PreviewButton>(processor, [this] { return currentEntry.get(); });
    previewButton->setConnectedEdges(juce::Button::ConnectedOnTop);
    addAndMakeVisible(*previewButton);
}

void TransportPanel::setCurrentEntry(PlaylistEntry* entry)
{
    currentEntry.reset(entry);
    processor.getEngine().getPreview().selectedEntryId = entry != nullptr ? entry->getEntryId() : 0;
}

void TransportPanel::addMidiControls(const juce::Font& font)
{
    // A new editor shows learn mode as the processor has it: otherwise MIDI actions would stay dead
    // with nothing on screen saying why.
    const auto learning = processor.midiMap.isLearning();

    midiLabel = std::make_unique<juce::Label>("midiLabel", "MIDI");
    midiLabel->setFont(font);
    midiLabel->setJustificationType(juce::Justification::centred);
    midiLabel->setEditable(false, false, false);
    midiLabel->setColour(juce::Label::textColourId, midiIndicatorColour(false, learning));
    setLabelEditorColours(*midiLabel);
    addAndMakeVisible(*midiLabel);

    midiButton = std::make_unique<juce::ToggleButton>("midiButton");
    midiButton->setButtonText("LEARN");
    midiButton->setTitle("MIDI learn");
    midiButton->setToggleState(learning, juce::dontSendNotification);
    midiButton->addListener(this);
    addAndMakeVisible(*midiButton);

    feedbackButton = std::make_unique<juce::ToggleButton>("midiFeedbackButton");
    feedbackButton->setButtonText("FEEDBACK");
    feedbackButton->setTitle("MIDI feedback");
    feedbackButton->setTooltip("MIDI feedback: PLAY, LOOP and the current track's stop mark send their "
                               "learned note or controller back with their state (127 on, 0 off), so that "
                               "a controller's lights follow. Saved with the project.");
    feedbackButton->setToggleState(processor.getEngine().getMidiFeedback().isEnabled(),
                                   juce::dontSendNotification);
    feedbackButton->addListener(this);
    addAndMakeVisible(*feedbackButton);
}

TransportPanel::~TransportPanel()
{
    volSlider.reset();
    volLabel.reset();
    playInfoLabel.reset();
    nextButton.reset();
    prevButton.reset();
    playButton.reset();
    repeatButton.reset();
    hostButton.reset();
    cueButton.reset();
    fadeButton.reset();
    previewButton.reset();
    midiLabel.reset();
    midiButton.reset();
    feedbackButton.reset();
    targetSlider.reset();
    targetLabel.reset();
    crossfadeSlider.reset();
    crossfadeLabel.reset();
}

//==================================================================================================
juce::String TransportPanel::formatPlayTime(float seconds)
{
    // NaN reads as 0, infinity as the largest shown time.
    const auto a = std::isnan(seconds) ? 0.0f : juce::jmin(std::abs(seconds), largestShownSeconds);

    const auto minutes = (juce::int64)(a / 60.0f);
    const auto secs = (juce::int64)a % 60;
    // Multiplied in float and rounded half to even, as the times themselves are floats.
    const auto millis = (juce::int64)std::nearbyint(a * 1000.0f) % 1000;

    return juce::String(seconds < 0.0f ? "-" : "") + juce::String(minutes).paddedLeft('0', 2) + ":" +
           juce::String(secs).paddedLeft('0', 2) + ":" + juce::String(millis).paddedLeft('0', 3);
}

float TransportPanel::gainForVolume(double decibels)
{
    return juce::jlimit(0.0f, maximumGain, juce::Decibels::decibelsToGain((float)decibels));
}

juce::Colour TransportPanel::midiIndicatorColour(bool midiArrived, bool learning)
{
    // Learning is red, lighter when a message arrives; both reds and the idle grey keep at least
    // 4.5:1 against the panel's navy (the former dark red had 1.65:1, the former mid grey 3.3:1 as
    // drawn).
    if (midiArrived)
        return juce::Colour(learning ? 0xffff9999 : 0xff7fff00);
    return juce::Colour(learning ? 0xffff4444 : idleMidiArgb);
}

double TransportPanel::targetKnobPosition(bool enabled, float targetLufs)
{
    if (!enabled)
        return targetOffPosition;
    return std::isfinite(targetLufs) ? juce::jlimit(lowestTargetLufs, highestTargetLufs, (double)targetLufs)
                                     : lowestTargetLufs;
}

void TransportPanel::showMixSettings()
{
    targetSlider->setValue(
        targetKnobPosition(processor.isLoudnessTargetEnabled(), processor.getLoudnessTargetLufs()),
        juce::dontSendNotification);
    crossfadeSlider->setValue(processor.getCrossfadeSeconds(), juce::dontSendNotification);
}

void TransportPanel::refresh()
{
    // Without a current entry (none set, cleared, or deleted by the playlist) every time reads zero:
    // the times of a track that is gone would say it is still there.
    auto* entry = currentEntry.get();
    auto timeOf = [entry](float (PlaylistEntry::*read)() const)
    { return formatPlayTime(entry != nullptr ? (entry->*read)() : 0.0f); };
    const auto text =
        "POS: " + timeOf(&PlaylistEntry::getPosition) + "\nLEN: " + timeOf(&PlaylistEntry::getLength) +
        "\nCUE: " + timeOf(&PlaylistEntry::getCue) + "\n  A: " + timeOf(&PlaylistEntry::getLoopStart) +
        "\n  B: " + timeOf(&PlaylistEntry::getLoopEnd);
    playInfoLabel->setText(text, juce::dontSendNotification);

    playButton->setToggleState(!processor.stopped.load(), juce::dontSendNotification);
    repeatButton->setToggleState(processor.looping.load(), juce::dontSendNotification);
    hostButton->refresh();
    previewButton->refresh();
    feedbackButton->setToggleState(processor.getEngine().getMidiFeedback().isEnabled(),
                                   juce::dontSendNotification);
    // OSC sets the gain as well; a knob in the user's hand keeps what the hand says.
    if (!volSlider->isMouseButtonDown())
        volSlider->setValue(juce::Decibels::gainToDecibels(processor.outputGain.load()),
                            juce::dontSendNotification);
    showMixSettings();

    // Read and cleared in one step, so that MIDI arriving in between is shown in the next period.
    const auto midiArrived = processor.midiActivity.exchange(false);
    midiLabel->setColour(juce::Label::textColourId,
                         midiIndicatorColour(midiArrived, midiButton->getToggleState()));

    // A message too long to learn leaves LEARN armed; without a word the user would wait for ever.
    const auto rejected = processor.midiMap.getRejectedLearnSize();
    midiLabel->setText(rejected > 0 ? "TOO LONG" : "MIDI", juce::dontSendNotification);
    midiLabel->setTooltip(rejected > 0 ? "A message of " + juce::String(rejected) +
                                             " bytes cannot be learned (at most " +
                                             juce::String(MidiLearnMap::maxKeyBytes) + "); LEARN stays armed."
                                       : juce::String());
}

//==================================================================================================
void TransportPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff102030));
}

void TransportPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Each knob with its caption above it, from the panel's top edge.
    const auto captionTop = h - 80;
    const auto knobTop = captionTop + captionHeight;
    volSlider->setBounds(w - 60, knobTop, 48, 60);
    volLabel->setBounds(w - 60, captionTop, 48, captionHeight);
    playInfoLabel->setBounds(w / 2 - 48, h - 72, 96, 60);
    nextButton->setBounds(8, h - 72, 60, 30);
    prevButton->setBounds(8, h - 42, 60, 30);
    playButton->setBounds(72, h - 72, 60, 60);
    repeatButton->setBounds(136, h - 72, 60, 60);
    cueButton->setBounds(204, h - 72, 60, 30);
    fadeButton->setBounds(204, h - 42, 60, 30);
    // Right of the display, which the narrowest editor leaves no room before.
    hostButton->setBounds(w - 196, h - 72, 60, 30);
    previewButton->setBounds(w - 196, h - 42, 60, 30);
    // Between the display and HOST: at the narrowest editor (700) they end 4 pixels after the display.
    targetSlider->setBounds(w - 298, knobTop, 48, 60);
    targetLabel->setBounds(w - 298, captionTop, 48, captionHeight);
    crossfadeSlider->setBounds(w - 248, knobTop, 48, 60);
    crossfadeLabel->setBounds(w - 248, captionTop, 48, captionHeight);
    feedbackButton->setBounds(w - 128, h - 72, 60, 18);
    midiLabel->setBounds(w - 128, h - 54, 60, 12);
    midiButton->setBounds(w - 128, h - 42, 60, 24);
}

void TransportPanel::buttonClicked(juce::Button* button)
{
    // HOST in the standalone.
    if (!button->isEnabled())
        return;
    const std::pair<juce::Button*, TransportAction> actionButtons[] = {{nextButton.get(), NextTrack},
                                                                       {prevButton.get(), PreviousTrack},
                                                                       {playButton.get(), TogglePlay},
                                                                       {repeatButton.get(), ToggleLoop},
                                                                       {cueButton.get(), JumpToCue}};
    for (const auto& [actionButton, action] : actionButtons)
        if (button == actionButton)
        {
            // CUE moves the entry this panel shows.
            processor.getEngine().performAction(action, currentEntry.get());
            // In learn mode, the next MIDI message is bound to the action just performed.
            if (TransportActions::of(action).midiLearnable)
                processor.midiMap.learn(action);
            return;
        }

    if (button == midiButton.get())
    {
        processor.midiMap.setLearning(midiButton->getToggleState());
    }
    else if (button == feedbackButton.get())
    {
        processor.getEngine().getMidiFeedback().setEnabled(feedbackButton->getToggleState());
    }
}

void TransportPanel::sliderValueChanged(juce::Slider* slider)
{
    if (slider == volSlider.get())
        processor.outputGain = gainForVolume(slider->getValue());
    else if (slider == crossfadeSlider.get())
        processor.setCrossfadeSeconds((float)slider->getValue());
    else if (slider == targetSlider.get())
    {
        // "off" keeps the stored target level: only the switch goes off.
        const auto on = slider->getValue() > targetOffPosition;
        processor.setLoudnessTarget(on, on ? (float)slider->getValue() : processor.getLoudnessTargetLufs());
    }
}
