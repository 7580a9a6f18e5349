#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's theme: a dark-blue colour table with orange outlines and cyan text, "Calibri" as the
// default sans-serif typeface, and its own drawing of buttons, toggles, tick boxes, slider thumbs,
// rotary knobs, slider text boxes, tabs and alert boxes. Everything else is LookAndFeel_V3 in these colours.
//
// Threads: message thread only (construction, drawing and component creation callbacks).
class ZelvarLightLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // The program's own colour id for the editor's background (not one of the framework's ids).
    static constexpr int editorBackgroundColourId = 0x2340000;
    // The base colour of the theme.
    static constexpr juce::uint32 baseColourArgb = 0xff102030;

    ZelvarLightLookAndFeel();
    ~ZelvarLightLookAndFeel() override;

    // "Calibri" when the system has it; else its metric twin "Carlito"; else the framework's
    // default sans-serif name. On Linux a family that is not installed draws no text at all, so
    // asking for "Calibri" blindly would leave the editor without captions.
    static juce::String getThemeTypefaceName();

    //==============================================================================================
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                          bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;

    void drawLinearSliderThumb(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // The box's icon lies wholly inside the box, in the space the window leaves it left of the text
    // (the framework's own drawing starts it beyond the top-left corner, which cuts it off).
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    // Where drawAlertBox puts the icon of an alert box of this size.
    static juce::Rectangle<float> getAlertIconArea(juce::Rectangle<int> alertBounds);

    // A thumb at least as long as the bar is thick. The framework's minimum, twice that, also hides
    // the thumb of a bar shorter than 32 pixels more than the minimum: the table's at the smallest
    // editor (60 pixels) kept its space but showed no thumb.
    int getMinimumScrollbarThumbSize(juce::ScrollBar& bar) override;

    int getTabButtonBestWidth(juce::TabBarButton&, int tabDepth) override;
    void drawTabButton(juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelvarLightLookAndFeel)
};
