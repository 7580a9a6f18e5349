#pragma once

#include "editor/CheckedEntryPointer.h"
#include "editor/FadeStopButton.h"
#include "editor/HostModeButton.h"
#include "editor/PreviewButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PlaylistEntry;
class ReelboxProcessor;

// The transport strip along the bottom of the editor: next/previous, PLAY, LOOP, CUE, FADE (fade out
// and stop), HOST (follow the host's transport) and PREVIEW (the shown row on the preview output) buttons, a
// five-line POS/LEN/CUE/A/B display, the TARGET (loudness target) and XFADE (crossfade) knobs, the MIDI
// indicator with the LEARN and FEEDBACK toggles, and the VOL knob. It keeps no transport or mix state of
// its own: every refresh re-reads the processor.
//
// Threads: message thread only. It writes the processor's atomics (stopped, looping, outputGain,
// followHost, the mix settings, MIDI feedback) and its MIDI learn state (published to the audio thread as
// immutable tables, see MidiLearnMap). CUE moves the position through the processor, which leaves it as a
// request that the audio thread takes up at its next block; nothing here waits for the audio thread or makes
// it wait.
class TransportPanel : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    explicit TransportPanel(ReelboxProcessor& processor);
    ~TransportPanel() override;

    // The track shown in the display and used by CUE and PREVIEW (null for none): the current
    // track, or the row the user clicked. The editor sets it; an entry the playlist has since
    // deleted is never read. It is the row MIDI's and OSC's PREVIEW play too.
    void setCurrentEntry(PlaylistEntry* entry);
    PlaylistEntry* getCurrentEntry() { return currentEntry.get(); }

    // Re-reads the processor: the display, PLAY, LOOP, HOST, VOL (which OSC sets too), TARGET, XFADE,
    // the MIDI indicator and FEEDBACK. Called every 200 ms.
    void refresh();

    // "mm:ss:mmm" of a time in seconds; minutes are not folded into hours, the milliseconds are
    // rounded half to even and wrap at 1000 while the seconds are truncated.
    static juce::String formatPlayTime(float seconds);
    // The output gain for a VOL setting in decibels, limited to 0..3.
    static float gainForVolume(double decibels);
    static juce::Colour midiIndicatorColour(bool midiArrived, bool learning);
    // The MIDI caption's grey while no message arrives and LEARN is off.
    static constexpr juce::uint32 idleMidiArgb = 0xffb0b0b0;
    // The TARGET knob runs from its "off" position up through the loudness targets in LUFS.
    static constexpr double targetOffPosition = -41.0;
    static constexpr double lowestTargetLufs = -40.0;
    static constexpr double highestTargetLufs = -5.0;
    static constexpr double longestCrossfadeSeconds = 10.0;
    // Where the TARGET knob stands for the processor's setting; a target beyond the knob's range
    // shows at its nearest end, never as "off".
    static double targetKnobPosition(bool enabled, float targetLufs);
    // HOST's tooltip in the standalone, where it is disabled and never lit.
    static constexpr const char* standaloneHostTooltip = HostModeButton::standaloneTooltip;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

private:
    ReelboxProcessor& processor;
    CheckedEntryPointer currentEntry;

    std::unique_ptr<juce::Slider> volSlider;
    std::unique_ptr<juce::Label> volLabel;
    std::unique_ptr<juce::Label> playInfoLabel;
    std::unique_ptr<juce::TextButton> nextButton;
    std::unique_ptr<juce::TextButton> prevButton;
    std::unique_ptr<juce::ToggleButton> playButton;
    std::unique_ptr<juce::ToggleButton> repeatButton;
    std::unique_ptr<juce::TextButton> cueButton;
    std::unique_ptr<FadeStopButton> fadeButton;
    std::unique_ptr<PreviewButton> previewButton;
    std::unique_ptr<HostModeButton> hostButton;
    std::unique_ptr<juce::Label> midiLabel;
    std::unique_ptr<juce::ToggleButton> midiButton;
    std::unique_ptr<juce::ToggleButton> feedbackButton;
    std::unique_ptr<juce::Slider> targetSlider;
    std::unique_ptr<juce::Label> targetLabel;
    std::unique_ptr<juce::Slider> crossfadeSlider;
    std::unique_ptr<juce::Label> crossfadeLabel;

    void showMixSettings();

    // The children, built in the order they stack in.
    void addVolumeKnob();
    void addTargetKnob();
    void addCrossfadeKnob();
    // The five-line POS/LEN/CUE/A/B display.
    void addPlayInfo(const juce::Font& font);
    // Next/previous, PLAY, LOOP, HOST and CUE.
    void addTransportButtons();
    // The MIDI indicator and the LEARN and FEEDBACK toggles.
    void addMidiControls(const juce::Font& font);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TransportPanel)
};
