/*
 * Paints the editor's theme over LookAndFeel_V3. The constructor picks the default typeface and
 * fills the colour table once. Each drawing override then reads its colours back through
 * findColour, on the theme itself or on the component, which falls back to the theme's table, so a
 * setColour made before painting changes what is drawn. Helpers in the anonymous namespace hold
 * the state-dependent colour and text-layout work for the slider, tab and text-box code. The alert
 * icon's placement is a static method, usable without drawing, and no draw call keeps state
 * between calls.
 */
#include "lookandfeel/ZelvarLightLookAndFeel.h"

namespace
{
// Focus multiplies saturation by 1.3, otherwise by 0.9. A press then wins over hover, moving the
// colour 0.2 towards its contrast against hover's 0.1, so a focused, pressed thumb gets both
// changes.
juce::Colour createBaseColour(juce::Colour colour, bool hasFocus, bool isMouseOver, bool isButtonDown)
{
    const auto base = colour.withMultipliedSaturation(hasFocus ? 1.3f : 0.9f);

    if (isButtonDown)
        return base.contrasting(0.2f);
    if (isMouseOver)
        return base.contrasting(0.1f);
    return base;
}

// Every tab starts from the editor background nudged 0.15 towards its contrasting colour. The
// selected tab (toggle state on) gets half-transparent yellow laid over that, keeping the same
// base.
juce::Colour getTabColour(juce::TabBarButton& button)
{
    const auto colour =
        button.findColour(ZelvarLightLookAndFeel::editorBackgroundColourId).contrasting(0.15f);

    if (button.getToggleState())
        return colour.overlaidWith(juce::Colours::yellow.withAlpha(0.5f));
    return colour;
}

void layOutTabText(const juce::TabBarButton& button, float length, float depth, juce::Colour colour,
                   juce::TextLayout& layout)
{
    // The font is half the tab's depth, e.g. 15 for a 30-pixel tab, and is underlined only while
    // the tab itself has keyboard focus, not one of its children.
    juce::Font font(depth * 0.5f);
    font.setUnderline(button.hasKeyboardFocus(false));

    juce::AttributedString text;
    text.setJustification(juce::Justification::centred);
    // The text is trimmed so centring uses only its visible characters; createLayout wraps it at
    // `length`.
    text.append(button.getButtonText().trim(), font, colour);

    layout.createLayout(text, length);
}

// True for the two bar styles, where the value's text box sits over the filled bar.
bool isBarStyle(const juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    return style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}
} // namespace

ZelvarLightLookAndFeel::ZelvarLightLookAndFeel()
{
    // An empty name makes the framework resolve its own default sans-serif family.
    const auto typefaceName = getThemeTypefaceName();
    setDefaultSansSerifTypefaceName(typefaceName == juce::Font::getDefaultSansSerifFontName() ? juce::String()
                                                                                              : typefaceName);

    using namespace juce;
    // Most backgrounds derive from this one colour: brighter for lists (0.6) and combo boxes
    // (0.4), darker (0.4) for scroll bar backgrounds, so changing baseColourArgb re-tints them
    // together.
    const Colour base(baseColourArgb);

    setColour(editorBackgroundColourId, base);
    setColour(AlertWindow::backgroundColourId, base);
    setColour(AlertWindow::outlineColourId, Colours::orange);
    setColour(AlertWindow::textColourId, Colours::white);
    setColour(TextButton::buttonColourId, base);
    setColour(TextButton::buttonOnColourId, base.brighter(0.2f));
    setColour(TextButton::textColourOnId, Colours::black);
    setColour(TextButton::textColourOffId, Colours::white);
    setColour(ToggleButton::textColourId, Colours::cyan);
    setColour(ListBox::outlineColourId, Colours::grey);
    setColour(ListBox::backgroundColourId, base.brighter(0.6f));
    setColour(ListBox::textColourId, Colours::white);
    setColour(ComboBox::outlineColourId, Colours::grey);
    setColour(ComboBox::backgroundColourId, base.brighter(0.4f));
    setColour(ComboBox::textColourId, Colours::white);
    setColour(ComboBox::buttonColourId, Colours::orange);
    setColour(ComboBox::arrowColourId, Colours::white);
    setColour(ScrollBar::trackColourId, Colours::darkorange);
    setColour(ScrollBar::thumbColourId, Colour(0xffbbbbdd));
    setColour(ScrollBar::backgroundColourId, base.darker(0.4f));
    setColour(Slider::thumbColourId, Colours::cyan);
    setColour(Slider::trackColourId, Colour(0x7f000000));
    setColour(Slider::textBoxOutlineColourId, Colours::lightgrey);
    setColour(Slider::rotarySliderFillColourId, Colours::cyan);
    setColour(Slider::rotarySliderOutlineColourId, Colours::darkorange);
    setColour(Slider::textBoxBackgroundColourId, base);
    setColour(Slider::textBoxTextColourId, Colours::cyan);
    setColour(ProgressBar::backgroundColourId, Colours::white.withAlpha((uint8)0x99));
    // The byte is stated: JUCE rounds float alphas, the theme was designed with truncated ones.
    setColour(ProgressBar::foregroundColourId, Colours::green.withAlpha((uint8)0xb3));
    setColour(PopupMenu::backgroundColourId, Colour(0xffeef5f8));
    setColour(PopupMenu::highlightedBackgroundColourId, Colour(0xbfa4c2ce));
    setColour(PopupMenu::highlightedTextColourId, base);
    // Reads back the button colour set above, so this line must stay after the
    // TextButton::buttonColourId entry or it would get the inherited default.
    setColour(TextEditor::focusedOutlineColourId, findColour(TextButton::buttonColourId));
    setColour(TextEditor::highlightColourId, Colours::white);
    setColour(TextEditor::textColourId, Colours::white);
    setColour(Label::textColourId, Colours::white);
}

ZelvarLightLookAndFeel::~ZelvarLightLookAndFeel() = default;

// Queries the installed family names on every call; candidates are tried in order, so Calibri wins
// when both are installed.
juce::String ZelvarLightLookAndFeel::getThemeTypefaceName()
{
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto* name : {"Calibri", "Carlito"})
        if (installed.contains(name))
            return name;
    return juce::Font::getDefaultSansSerifFontName();
}

//==================================================================================================
void ZelvarLightLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                  const juce::Colour& backgroundColour,
                                                  bool isMouseOverButton, bool isButtonDown)
{
    // The outline is inset by half a pixel on each side with corner radius 1; the same path is
    // filled and then stroked.
    juce::Path outline;
    outline.addRoundedRectangle(0.5f, 0.5f, (float)button.getWidth() - 1.0f, (float)button.getHeight() - 1.0f,
                                1.0f, 1.0f);

    // The given background is cut to 30% saturation. Hover brightens it by 0.2, or by 0.4 while
    // also pressed; a press without hover shows the plain colour.
    const auto base = backgroundColour.withMultipliedSaturation(0.3f);
    g.setColour(isMouseOverButton ? base.brighter(isButtonDown ? 0.4f : 0.2f) : base);
    g.fillPath(outline);

    // The orange outline becomes opaque and thickens from 1.4 to 2 on hover.
    g.setColour(juce::Colours::orange.withAlpha(isMouseOverButton ? 1.0f : 0.8f));
    g.strokePath(outline, juce::PathStrokeType(isMouseOverButton ? 2.0f : 1.4f, juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));
}

void ZelvarLightLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                              bool isMouseOverButton, bool /*isButtonDown*/)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();

    juce::Path outline;
    // A square-cornered outline inset by one pixel. Of the toggle's states, only hover, enabled
    // and toggle state change the drawing.
    outline.addRectangle(1.0f, 1.0f, (float)w - 2.0f, (float)h - 2.0f);

    // The theme's own colours: a toggle always looks like the rest of the transport panel.
    const auto buttonColour = findColour(juce::TextButton::buttonColourId);
    auto textColour = findColour(juce::ToggleButton::textColourId);

    // Full alpha needs both hover and enabled, while the thickness below follows hover alone.
    const auto alpha = isMouseOverButton && button.isEnabled() ? 1.0f : 0.8f;
    auto outlineColour = juce::Colours::orange.withAlpha(alpha);
    const auto thickness = isMouseOverButton ? 2.0f : 1.4f;

    g.setColour(isMouseOverButton ? buttonColour.brighter(0.2f) : buttonColour);
    g.fillPath(outline);

    if (button.getToggleState())
    {
        // When on, the text uses the TextButton "on" text colour darkened by 0.9 and the outline
        // brightens. A radial gradient, white at the centre and orange at the corner, fills the
        // face inset by 4 pixels.
        textColour = findColour(juce::TextButton::textColourOnId).darker(0.9f);
        outlineColour = outlineColour.brighter(0.4f);

        g.setGradientFill(juce::ColourGradient(juce::Colours::white, (float)w / 2.0f, (float)h / 2.0f,
                                               juce::Colours::orange, (float)w, (float)h, true));
        g.fillRect(4.0f, 4.0f, (float)w - 8.0f, (float)h - 8.0f);
    }

    // A disabled toggle (HOST in the standalone) shows its text and outline faded.
    if (!button.isEnabled())
    {
        outlineColour = outlineColour.withMultipliedAlpha(0.4f);
        textColour = textColour.withMultipliedAlpha(0.4f);
    }
    g.setColour(outlineColour);
    g.strokePath(outline, juce::PathStrokeType(thickness));

    // The font is 60% of the height capped at 16, e.g. 12 for a 20-pixel toggle and 16 for any
    // toggle 27 pixels or taller.
    g.setFont(juce::Font(juce::jmin(16.0f, (float)h * 0.6f)));
    g.setColour(textColour);
    g.drawText(button.getButtonText(), 0, 0, w, h, juce::Justification::centred, false);
}

void ZelvarLightLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& /*component*/, float x, float y,
                                         float w, float h, bool ticked, bool isEnabled,
                                         bool /*isMouseOverButton*/, bool isButtonDown)
{
    juce::Path box;
    // The box is defined in a 9-by-9 unit space as a 6-unit square two units down. The transform
    // scales it to w and h and moves it to (x, y), so an 18-by-18 area gives a 12-by-12 box at (x,
    // y + 4).
    box.addRoundedRectangle(0.0f, 2.0f, 6.0f, 6.0f, 1.0f);
    const auto transform = juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y);

    if (isEnabled)
        g.setColour(juce::Colours::blue.withAlpha(isButtonDown ? 0.3f : 0.1f));
    else
        g.setColour(juce::Colours::lightgrey.withAlpha(0.1f));
    // An enabled box gets a faint blue fill, stronger (0.3 alpha) while pressed; a disabled one
    // gets a faint grey.
    g.fillPath(box, transform);

    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.strokePath(box, juce::PathStrokeType(0.9f), transform);

    // No tick mark: a ticked box is simply filled.
    if (ticked && isEnabled)
    {
        g.setColour(juce::Colours::orange);
        g.fillPath(box, transform);
    }
}

//==================================================================================================
void ZelvarLightLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using juce::Slider;
    // r is two pixels under the framework's thumb radius and sizes every shape drawn below.
    const auto r = (float)(getSliderThumbRadius(slider) - 2);
    const auto enabled = slider.isEnabled();

    // Focus, hover and press change the colour only of an enabled slider. A disabled one draws the
    // thumb colour at 0.9 saturation with a thinner outline (0.3 instead of 0.8).
    const auto knob =
        createBaseColour(slider.findColour(Slider::thumbColourId), slider.hasKeyboardFocus(false) && enabled,
                         slider.isMouseOverOrDragging() && enabled, slider.isMouseButtonDown() && enabled);
    const auto outlineThickness = enabled ? 0.8f : 0.3f;

    const auto fx = (float)x;
    const auto fy = (float)y;
    const auto fw = (float)width;
    const auto fh = (float)height;

    if (style == Slider::LinearHorizontal || style == Slider::LinearVertical)
    {
        // On a horizontal slider the thumb's centre follows sliderPos along x and sits at
        // mid-height; on a vertical one it is the reverse.
        const auto cx = style == Slider::LinearHorizontal ? sliderPos : fx + fw * 0.5f;
        const auto cy = style == Slider::LinearHorizontal ? fy + fh * 0.5f : sliderPos;
        // A flat bar across the track in both orientations: 2r wide, r high.
        const juce::Rectangle<float> thumb(cx - r, cy - r / 2.0f, 2.0f * r, r);

        juce::Path outline;
        outline.addRectangle(thumb);
        g.setColour(knob);
        g.fillPath(outline);
        g.setColour(juce::Colours::silver);
        g.strokePath(outline, juce::PathStrokeType(2.0f));
        return;
    }

    // Three-value styles draw a sphere for the middle value and then fall through to the two
    // pointers below, which two-value styles also use.
    if (style == Slider::ThreeValueHorizontal)
        drawGlassSphere(g, sliderPos - r, fy + fh * 0.5f - r, 2.0f * r, knob, outlineThickness);
    if (style == Slider::ThreeValueVertical)
        drawGlassSphere(g, fx + fw * 0.5f - r, sliderPos - r, 2.0f * r, knob, outlineThickness);

    if (style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal)
    {
        const auto sr = juce::jmin(r, fh * 0.4f);
        // Pointer positions are clamped into the slider's bounds. With fy = 0, fh = 20 and r = 8,
        // the minimum pointer's top is max(0, 10 - 16) = 0 and the maximum pointer's is min(20 -
        // 16, 10) = 4.
        drawGlassPointer(g, minSliderPos - sr, juce::jmax(0.0f, fy + fh * 0.5f - 2.0f * r), 2.0f * r, knob,
                         outlineThickness, 2);
        drawGlassPointer(g, maxSliderPos - r, juce::jmin(fy + fh - 2.0f * r, fy + fh * 0.5f), 2.0f * r, knob,
                         outlineThickness, 4);
    }
    else if (style == Slider::TwoValueVertical || style == Slider::ThreeValueVertical)
    {
        const auto sr = juce::jmin(r, fw * 0.4f);
        drawGlassPointer(g, juce::jmax(0.0f, fx + fw * 0.5f - 2.0f * r), minSliderPos - r, 2.0f * r, knob,
                         outlineThickness, 1);
        drawGlassPointer(g, juce::jmin(fx + fw - 2.0f * r, fx + fw * 0.5f), maxSliderPos - sr, 2.0f * r, knob,
                         outlineThickness, 3);
    }
}

void ZelvarLightLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                              juce::Slider& slider)
{
    using juce::Slider;
    // Half the smaller side less a 2-pixel margin, halved in integers first, so a 51-by-40 area
    // gives 18.
    const auto radius = (float)juce::jmin(width / 2, height / 2) - 2.0f;
    const auto centreX = (float)x + (float)width * 0.5f;
    const auto centreY = (float)y + (float)height * 0.5f;
    const auto rx = centreX - radius;
    const auto ry = centreY - radius;
    const auto rw = radius * 2.0f;
    // sliderPos is a 0-to-1 proportion of the travel; e.g. 0.25 between angles -2 and 2 gives -1
    // radian.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto enabled = slider.isEnabled();
    const auto over = slider.isMouseOverOrDragging() && enabled;
    // Shapes are built around the origin pointing up (negative y), then rotated to the value's
    // angle and moved to the knob's centre.
    const auto toCentre = juce::AffineTransform::rotation(angle).translated(centreX, centreY);

    // Hover raises the fill to full alpha; a disabled knob uses a fixed half-transparent grey for
    // both fill and ring.
    g.setColour(enabled ? slider.findColour(Slider::rotarySliderFillColourId).withAlpha(over ? 1.0f : 0.7f)
                        : juce::Colour(0x80808080));

    // A knob with a radius above 12 pixels gets a triangular pointer over a small disc plus an
    // outlined ring for its travel. A smaller one gets a plain ring and a line.
    if (radius > 12.0f)
    {
        const auto ir = radius * 0.2f;
        juce::Path pointer;
        // The triangle reaches 0.91 of the radius from the centre, and its base is as wide as the
        // disc at its foot.
        pointer.addTriangle(-ir, 0.0f, 0.0f, -radius * 0.7f * 1.3f, ir, 0.0f);
        pointer.addEllipse(-ir, -ir, ir * 2.0f, ir * 2.0f);
        g.fillPath(pointer, toCentre);

        g.setColour(enabled ? slider.findColour(Slider::rotarySliderOutlineColourId)
                            : juce::Colour(0x80808080));
        juce::Path ring;
        // A pie segment with inner proportion 0.7 spans only the start-to-end arc, a band from 0.7
        // of the radius to the rim. It is stroked, not filled.
        ring.addPieSegment(rx, ry, rw, rw, rotaryStartAngle, rotaryEndAngle, 0.7f);
        ring.closeSubPath();
        g.strokePath(ring, juce::PathStrokeType(over ? 2.0f : (enabled ? 1.2f : 0.3f)));
        return;
    }

    juce::Path knob;
    knob.addEllipse(-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
    // Replaces the ellipse with the outline of its own stroke, so filling it draws a ring a tenth
    // of the diameter wide rather than a disc.
    juce::PathStrokeType(rw * 0.1f).createStrokedPath(knob, knob);
    // The indicator runs from the centre to the rim at angle zero until the transform turns it.
    knob.addLineSegment(juce::Line<float>(0.0f, 0.0f, 0.0f, -radius), rw * 0.2f);
    g.fillPath(knob, toCentre);
}

juce::Label* ZelvarLightLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    using juce::Slider;
    // Returned as a raw pointer; under the framework's override contract the slider takes
    // ownership.
    auto* label = new juce::Label();
    label->setFont(juce::Font(10.0f));
    label->setJustificationType(juce::Justification::centred);

    // Bar-style sliders get a transparent label background so the bar shows through, and a 70%
    // opaque editor background while a value is typed.
    const auto bar = isBarStyle(slider);
    label->setColour(juce::Label::textColourId, slider.findColour(Slider::textBoxTextColourId));
    label->setColour(juce::Label::backgroundColourId,
                     bar ? juce::Colours::transparentBlack
                         : slider.findColour(Slider::textBoxBackgroundColourId));
    label->setColour(juce::Label::outlineColourId, slider.findColour(Slider::textBoxOutlineColourId));
    label->setColour(juce::TextEditor::textColourId, slider.findColour(Slider::textBoxTextColourId));
    label->setColour(juce::TextEditor::backgroundColourId,
                     slider.findColour(Slider::textBoxBackgroundColourId).withAlpha(bar ? 0.7f : 1.0f));
    label->setColour(juce::TextEditor::outlineColourId, slider.findColour(Slider::textBoxOutlineColourId));
    return label;
}

//==================================================================================================
int ZelvarLightLookAndFeel::getTabButtonBestWidth(juce::TabBarButton&, int)
{
    // Every tab gets the same width, whatever its text or the tab depth.
    return 120;
}

void ZelvarLightLookAndFeel::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                           bool isMouseDown)
{
    const auto area = button.getActiveArea();
    const auto background = getTabColour(button);

    // A vertical gradient, 0.1 brighter at the top and 0.1 darker at the bottom, fills the active
    // area. The border is the editor background darkened by 0.3.
    g.setGradientFill(juce::ColourGradient(background.brighter(0.1f), 0.0f, (float)area.getY(),
                                           background.darker(0.1f), 0.0f, (float)area.getBottom(), false));
    g.fillRect(area);

    g.setColour(button.findColour(editorBackgroundColourId).darker(0.3f));
    g.drawRect(area.toFloat(), 1.0f);

    // Text alpha is 0.3 when disabled, full when hovered or pressed, and 0.8 otherwise. The colour
    // is the full contrast of the tab colour, so the selected tab's yellow overlay changes it too.
    const auto alpha = !button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown ? 1.0f : 0.8f);
    const auto textColour = background.contrasting(1.0f).withMultipliedAlpha(alpha);

    juce::TextLayout layout;
    // The text is laid out against the active area's size but drawn into the button's text area.
    layOutTabText(button, (float)area.getWidth(), (float)area.getHeight(), textColour, layout);
    layout.draw(g, button.getTextArea().toFloat());
}

// Left empty, so nothing is painted behind the front tab.
void ZelvarLightLookAndFeel::drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

//==================================================================================================
namespace
{
// The alert window leaves this much room left of its text for the icon.
constexpr int alertIconSpace = 80;
// The gap kept around the icon, inside the icon space and from the window's top and bottom.
constexpr float alertIconMargin = 10.0f;
} // namespace

juce::Rectangle<float> ZelvarLightLookAndFeel::getAlertIconArea(juce::Rectangle<int> alertBounds)
{
    // The icon is square: the smaller of the icon space's width and the window's height, each less
    // two margins. A 200-pixel-high box gives 60 by 60 at (10, 10), a 50-pixel one gives 30 by 30,
    // and a box 20 or fewer pixels high gives an empty area instead of a negative one.
    const auto side = juce::jmin((float)alertIconSpace - 2.0f * alertIconMargin,
                                 (float)alertBounds.getHeight() - 2.0f * alertIconMargin);
    return {alertIconMargin, alertIconMargin, juce::jmax(0.0f, side), juce::jmax(0.0f, side)};
}

void ZelvarLightLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                          const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    using namespace juce;
    g.fillAll(alert.findColour(AlertWindow::backgroundColourId));

    // Stays 0 for NoIcon, so the text then gets the whole text area.
    auto iconSpaceUsed = 0;
    const auto type = alert.getAlertType();
    if (type != MessageBoxIconType::NoIcon)
    {
        const auto area = getAlertIconArea(alert.getLocalBounds());
        Path icon;
        // A warning is a reddish rounded triangle with '!'. Every other icon type is a teal disc
        // with 'i' for info and '?' otherwise.
        juce_wchar character = '!';
        Colour colour(0xaaff5533);
        if (type == MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                             area.getBottom());
            icon = icon.createPathWithRoundedCorners(4.0f);
        }
        else
        {
            character = type == MessageBoxIconType::InfoIcon ? 'i' : '?';
            colour = Colour(0xaa00b0b9);
            icon.addEllipse(area);
        }
        // The character is cut out of the shape.
        GlyphArrangement glyph;
        // The character is fitted on one line into the icon's lower 80%, starting 15% down from
        // its top.
        glyph.addFittedText(Font(area.getHeight() * 0.6f, Font::bold), String::charToString(character),
                            area.getX(), area.getY() + area.getHeight() * 0.15f, area.getWidth(),
                            area.getHeight() * 0.8f, Justification::centred, 1);
        glyph.createPath(icon);
        // With even-odd filling, the glyph's outline inside the shape becomes a hole, so the
        // character shows the background.
        icon.setUsingNonZeroWinding(false);
        g.setColour(colour);
        g.fillPath(icon);
        iconSpaceUsed = alertIconSpace;
    }

    g.setColour(alert.findColour(AlertWindow::textColourId));
    // The text moves right by the icon space and loses that much width; its top and height stay
    // the same.
    textLayout.draw(g, Rectangle<int>(textArea.getX() + iconSpaceUsed, textArea.getY(),
                                      textArea.getWidth() - iconSpaceUsed, textArea.getHeight())
                           .toFloat());

    // The outline is drawn last, on top of everything at the window's edge.
    g.setColour(alert.findColour(AlertWindow::outlineColourId));
    g.drawRect(alert.getLocalBounds());
}

int ZelvarLightLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    // The minimum thumb length is the bar's thickness, e.g. 12 for a 12-pixel-wide vertical bar of
    // any height.
    return juce::jmin(bar.getWidth(), bar.getHeight());
}
