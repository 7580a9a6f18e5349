/*
 * Checks the ZelvarLightLookAndFeel theme by drawing into off-screen images and reading back
 * single pixels, or counting the pixels that pass a colour test. One test reads the theme's colour
 * table directly. The drawing tests share a fixture whose ScopedDefaultTheme member supplies the
 * theme that each method is called on. Each test builds a component by hand, sets its size, state
 * and colours, and then asserts on exact pixel positions worked out from the theme's geometry. The
 * tab and alert tests attach the theme to their component and detach it again before the component
 * goes away.
 */
#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "support/PixelChecks.h"
#include "support/PretendMonitor.h"
#include "support/ScopedDefaultTheme.h"

#include <gtest/gtest.h>

using pixels::blankImage;
using pixels::blended;
using pixels::closeTo;
using pixels::countPixels;

namespace
{
// The theme's base colour, built from its ARGB constant; most of the fills expected below are this
// colour, or it brightened or darkened.
const juce::Colour base(ZelvarLightLookAndFeel::baseColourArgb);

// A loose test for the toggle text colour: anti-aliased glyph edges are not exactly cyan, so a
// range on each channel still counts them.
bool isCyan(juce::Colour c)
{
    return c.getRed() < 60 && c.getGreen() > 200 && c.getBlue() > 200;
}
} // namespace

//==================================================================================================
// Colours that the theme derives or whose alpha byte is fixed, as the design states them.
TEST(ZelvarLightColourTable, DerivedAndStatedColoursHaveTheirDesignedValues)
{
    // A freshly constructed theme with no component involved, so every colour comes from the
    // theme's own table.
    const ZelvarLightLookAndFeel theme;
    struct Row
    {
        int id;
        juce::uint32 argb;
        const char* what;
    };
    // Each row pairs a colour id with the exact ARGB value the theme must return for it; the text
    // says how that value is derived and shows in the failure message.
    const Row rows[] = {
        {ZelvarLightLookAndFeel::editorBackgroundColourId, 0xff102030, "editor background"},
        {juce::TextButton::buttonOnColourId, 0xff374552, "base brighter by 0.2"},
        {juce::ListBox::backgroundColourId, 0xff69737d, "base brighter by 0.6"},
        {juce::ComboBox::backgroundColourId, 0xff545f6b, "base brighter by 0.4"},
        {juce::ScrollBar::backgroundColourId, 0xff0b1622, "base darker by 0.4"},
        {juce::ProgressBar::backgroundColourId, 0x99ffffff, "white at 0.6"},
        {juce::ProgressBar::foregroundColourId, 0xb3008000, "green at 0.7"},
        {juce::TextEditor::focusedOutlineColourId, 0xff102030, "read back from the button colour"},
        {juce::ToggleButton::textColourId, 0xff00ffff, "toggle text"},
        {juce::Slider::trackColourId, 0x7f000000, "slider track"},
    };
    // Exact equality, so changing any derivation factor, even slightly, fails its row.
    for (const auto& row : rows)
        EXPECT_EQ(theme.findColour(row.id), juce::Colour(row.argb)) << row.what;
}

TEST(ZelvarLightTypeface, DefaultSansSerifTextIsVisibleWhenCalibriIsMissing)
{
    // On Linux an uninstalled family draws nothing at all, so the theme must fall back to one that
    // exists; a caption in the default font proves that it did.
    const ScopedDefaultTheme scoped;
    auto image = blankImage(120, 30);
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(16.0f));
        g.drawText("VOL PLAY", image.getBounds(), juce::Justification::centred, false);
    }
    // More than 20 pixels brighter than one half must appear; a typeface that draws nothing leaves
    // the count at zero, whatever its name.
    EXPECT_GT(countPixels(image, image.getBounds(), [](juce::Colour c) { return c.getBrightness() > 0.5f; }),
              20);

    const auto name = ZelvarLightLookAndFeel::getThemeTypefaceName();
    // The name is checked only where Calibri is missing; where it is installed the theme may use
    // it, and only the pixel count above applies.
    if (!juce::Font::findAllTypefaceNames().contains("Calibri"))
    {
        EXPECT_NE(name, "Calibri");
    }
}

//==================================================================================================
class ZelvarLightDrawing : public ::testing::Test
{
protected:
    ScopedDefaultTheme scoped;
    // A reference into the fixture's scoped member, so each test draws with the instance that
    // scope holds, created anew for every test.
    ZelvarLightLookAndFeel& theme = scoped.theme;
};

TEST_F(ZelvarLightDrawing, ToggleButtonOffUnderMouseHasOrangeOutlineBrightenedFillAndCyanText)
{
    juce::ToggleButton button("t");
    button.setButtonText("PLAY");
    // The same 60 by 60 as the image, so the pixel coordinates below are in button space.
    button.setSize(60, 60);
    // A colour set on the toggle itself is ignored: toggles always look like the theme.
    button.setColour(juce::ToggleButton::textColourId, juce::Colours::red);

    auto image = blankImage(60, 60);
    juce::Graphics g(image);
    // Highlighted (mouse over) is true and down is false.
    theme.drawToggleButton(g, button, true, false);

    // Outline rectangle at 1 px, 2.0 thick under the mouse: pixels 0 and 1 are fully covered.
    EXPECT_EQ(image.getPixelAt(1, 30), juce::Colours::orange);
    EXPECT_EQ(image.getPixelAt(0, 30), juce::Colours::orange);
    // Pixel (5,5) lies inside the outline, in the fill, which under the mouse is the base colour
    // brightened by 0.2.
    EXPECT_EQ(image.getPixelAt(5, 5), base.brighter(0.2f));
    // The strip from x 10 to 50 and y 20 to 40 holds the centred caption; more than ten cyan
    // pixels there show the text uses the theme's colour.
    EXPECT_GT(countPixels(image, {10, 20, 40, 20}, isCyan), 10);
    // No strongly red pixel anywhere in the image, so the red set on the button was not used.
    EXPECT_EQ(countPixels(image, image.getBounds(),
                          [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 50; }),
              0);
}

TEST_F(ZelvarLightDrawing, ToggleButtonOnShowsWhiteToOrangeGradientAndBlackText)
{
    juce::ToggleButton button("t");
    button.setButtonText("PLAY");
    button.setSize(60, 60);
    // Set without notification, so no listeners run; only the drawn state matters here.
    button.setToggleState(true, juce::dontSendNotification);

    auto image = blankImage(60, 60);
    juce::Graphics g(image);
    theme.drawToggleButton(g, button, true, false);

    // When the toggle is on, its outline is orange brightened by 0.4.
    EXPECT_EQ(image.getPixelAt(1, 30), juce::Colours::orange.brighter(0.4f));
    // Fill outside the inner rectangle stays the brightened button colour.
    EXPECT_EQ(image.getPixelAt(2, 30), base.brighter(0.2f));
    // Radial gradient from white at the centre to orange at the corner (distance 42.4).
    const juce::ColourGradient gradient(juce::Colours::white, 30.0f, 30.0f, juce::Colours::orange, 60.0f,
                                        60.0f, true);
    // Maps a point to the gradient's proportion, its distance from the centre over the 42.4 corner
    // distance. Pixel (5,5) is sampled at its centre (5.5,5.5), 34.6 from (30,30), giving
    // proportion 0.82, mostly orange.
    const auto at = [&gradient](float x, float y)
    { return gradient.getColourAtPosition(std::hypot(x - 30.0, y - 30.0) / std::hypot(30.0, 30.0)); };
    // A tolerance of 6 allows for rounding in the gradient's interpolation.
    EXPECT_TRUE(closeTo(image.getPixelAt(5, 5), at(5.5f, 5.5f), 6)) << image.getPixelAt(5, 5).toString();
    EXPECT_TRUE(closeTo(image.getPixelAt(52, 8), at(52.5f, 8.5f), 6)) << image.getPixelAt(52, 8).toString();
    // When on, the caption is no longer cyan.
    EXPECT_EQ(countPixels(image, image.getBounds(), isCyan), 0);
    // The caption region must instead hold more than ten nearly black pixels.
    EXPECT_GT(countPixels(image, {10, 20, 40, 20}, [](juce::Colour c) { return c.getBrightness() < 0.15f; }),
              10);
}

TEST_F(ZelvarLightDrawing, ToggleButtonAwayFromMouseKeepsThePlainButtonColour)
{
    juce::ToggleButton button("t");
    button.setSize(60, 60);

    auto image = blankImage(60, 60);
    juce::Graphics g(image);
    // Neither highlighted nor down.
    theme.drawToggleButton(g, button, false, false);

    // Not highlighted, so the fill is the base colour unchanged, without the 0.2 brightening seen
    // under the mouse.
    EXPECT_EQ(image.getPixelAt(5, 5), base);
    // 1.4 thick at alpha 0.8: the line at x 1 covers 0.3 .. 1.7, so pixel 0 is partly orange.
    const auto edge = image.getPixelAt(0, 30);
    // Red strictly between 60 and 255 means the orange covers only part of pixel 0: it is neither
    // missing nor full.
    EXPECT_GT(edge.getRed(), 60);
    EXPECT_LT(edge.getRed(), 255);
}

TEST_F(ZelvarLightDrawing, RotarySliderSwitchesToThePointerStyleAboveTwelvePixelsRadius)
{
    struct Case
    {
        int size;
        bool largeStyle;
    };
    // 28 and 30 straddle the switch; the radius here is half the size minus 2, as the probe below
    // computes, giving 12 for 28 and 13 for 30.
    for (const auto& c : {Case{28, false}, Case{30, true}})
    {
        SCOPED_TRACE(c.size);
        juce::Slider slider;
        slider.setSize(c.size, c.size);
        // Distinct fill and outline colours let the pixel checks tell which parts each style
        // draws.
        slider.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::red);
        slider.setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colours::lime);

        auto image = blankImage(c.size, c.size);
        juce::Graphics g(image);
        // Pointing straight up.
        theme.drawRotarySlider(g, 0, 0, c.size, c.size, 0.5f, -2.5f, 2.5f, slider);

        // A position of 0.5, halfway between the angles -2.5 and 2.5, gives angle 0.
        const auto centre = c.size / 2;
        const auto limeOutline = countPixels(
            image, image.getBounds(), [](juce::Colour p) { return p.getGreen() > 120 && p.getRed() < 60; });
        // The small style's ring (radius 0.4 x 2r) passes under the centre; the large style leaves
        // the bottom open.
        const auto belowCentre = image.getPixelAt(centre, centre + (int)(0.8f * ((float)centre - 2.0f)));

        if (c.largeStyle)
        {
            // Only the large style draws in the outline colour, here more than 20 lime pixels.
            EXPECT_GT(limeOutline, 20);
            // Exactly black: the large style draws nothing at this point.
            EXPECT_EQ(belowCentre, juce::Colours::black);
        }
        else
        {
            EXPECT_EQ(limeOutline, 0);
            // Fill at alpha 0.7 over black.
            EXPECT_TRUE(closeTo(belowCentre, blended(juce::Colours::black, juce::Colours::red, 179), 20))
                << belowCentre.toString();
        }
        // Both styles draw the pointer upwards from the centre.
        EXPECT_GT(image.getPixelAt(centre, centre - 6).getRed(), 120);
    }
}

TEST_F(ZelvarLightDrawing, LinearThumbIsAFlatBarAcrossTheTrackOutlinedInSilver)
{
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize(200, 12);

    auto image = blankImage(200, 12);
    juce::Graphics g(image);
    // A slider position of 100 puts the thumb at the middle of the 200-pixel width; the min and
    // max positions are passed as zero.
    theme.drawLinearSliderThumb(g, 0, 0, 200, 12, 100.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);

    // r = 6: the bar spans x 94..106 and y 3..9, its outline 2 px thick centred on that edge.
    const auto knob = juce::Colours::cyan.withMultipliedSaturation(0.9f);
    // Inside the bar the fill is cyan with its saturation multiplied by 0.9.
    EXPECT_EQ(image.getPixelAt(100, 5), knob);
    EXPECT_EQ(image.getPixelAt(99, 6), knob);
    // Each point lies within the 2-pixel outline centred on an edge of the bar: the left edge at x
    // 94 covers pixels 93 and 94.
    for (const auto& p : {juce::Point<int>(93, 6), juce::Point<int>(94, 6), juce::Point<int>(106, 6),
                          juce::Point<int>(100, 2), juce::Point<int>(100, 9)})
        EXPECT_EQ(image.getPixelAt(p.x, p.y), juce::Colours::silver) << p.toString();
    // One pixel further out on every side stays black, so the outline is no wider than 2 pixels.
    for (const auto& p : {juce::Point<int>(92, 6), juce::Point<int>(107, 6), juce::Point<int>(100, 1),
                          juce::Point<int>(100, 10)})
        EXPECT_EQ(image.getPixelAt(p.x, p.y), juce::Colours::black) << p.toString();
}

TEST_F(ZelvarLightDrawing, ThumbRadiusFollowsTheSmallerHalfOfTheSlider)
{
    struct Case
    {
        int width, height, radius;
    };
    // For 200×12 the smaller half is 6 and for 4×100 it is 2; for 200×40 it would be 20, yet 7 is
    // expected, so a ceiling applies above that.
    for (const auto& c : {Case{200, 12, 6}, Case{4, 100, 2}, Case{200, 40, 7}})
    {
        juce::Slider slider;
        slider.setSize(c.width, c.height);
        // The 2 is subtracted here, from the method's result, before comparing with the table.
        EXPECT_EQ(theme.getSliderThumbRadius(slider) - 2, c.radius) << c.width << "x" << c.height;
    }
}

TEST_F(ZelvarLightDrawing, TickBoxFillDependsOnTickEnabledAndDown)
{
    struct Case
    {
        bool ticked, enabled, down;
        juce::Colour expected;
    };
    // Alphas 26 and 77 are 0.1 and 0.3 of 255: an unticked box is a faint wash of blue, stronger
    // when pressed; a disabled box uses light grey.
    const Case cases[] = {
        {true, true, false, juce::Colours::orange},
        {false, true, false, blended(juce::Colours::black, juce::Colours::blue, 26)},
        {false, true, true, blended(juce::Colours::black, juce::Colours::blue, 77)},
        // Ticked but disabled looks like unticked and disabled: no tick mark at all.
        {true, false, false, blended(juce::Colours::black, juce::Colours::lightgrey, 26)},
    };
    for (const auto& c : cases)
    {
        juce::Component component;
        auto image = blankImage(90, 90);
        juce::Graphics g(image);
        theme.drawTickBox(g, component, 0.0f, 0.0f, 90.0f, 90.0f, c.ticked, c.enabled, false, c.down);
        // The box spans 0..60 x 20..80 after scaling by 10.
        EXPECT_TRUE(closeTo(image.getPixelAt(30, 50), c.expected)) << c.ticked << c.enabled << c.down;
        // x 75 is beyond the box's right edge at 60, so nothing spills there.
        EXPECT_EQ(image.getPixelAt(75, 50), juce::Colours::black);
    }
}

TEST_F(ZelvarLightDrawing, TextButtonColourArrivesDesaturatedAndBrightensUnderTheMouse)
{
    juce::TextButton button("b");
    button.setSize(60, 30);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);

    // The snapshot paints the button through its own paint path with the colour stored on it,
    // which arrives with its saturation multiplied by 0.3.
    const auto plain = button.createComponentSnapshot(button.getLocalBounds());
    const auto pale = juce::Colours::red.withMultipliedSaturation(0.3f);
    EXPECT_EQ(plain.getPixelAt(30, 15), pale);

    struct Case
    {
        bool over, down;
        juce::Colour fill;
    };
    // Down counts only together with over: down alone keeps the pale fill, over brightens it by
    // 0.2, and over with down brightens it by 0.4.
    for (const auto& c : {Case{true, false, pale.brighter(0.2f)}, Case{true, true, pale.brighter(0.4f)},
                          Case{false, true, pale}})
    {
        auto image = blankImage(60, 30);
        juce::Graphics g(image);
        // Red is passed in directly as the background, yet the fill is still desaturated, so this
        // method applies the 0.3 factor itself.
        theme.drawButtonBackground(g, button, juce::Colours::red, c.over, c.down);
        EXPECT_EQ(image.getPixelAt(30, 15), c.fill) << c.over << c.down;
    }
}

TEST_F(ZelvarLightDrawing, SliderTextBoxIsTransparentOnlyForBarStyles)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        bool bar;
    };
    for (const auto& c : {Case{juce::Slider::LinearBar, true}, Case{juce::Slider::LinearBarVertical, true},
                          Case{juce::Slider::Rotary, false}, Case{juce::Slider::LinearHorizontal, false}})
    {
        juce::Slider slider;
        slider.setSliderStyle(c.style);
        slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::navy);
        // The caller owns the returned label, which unique_ptr deletes after each case.
        std::unique_ptr<juce::Label> label(theme.createSliderTextBox(slider));

        // Bar styles get a transparent label so the bar shows through; the other styles keep the
        // slider's own text box colour, navy here.
        EXPECT_EQ(label->findColour(juce::Label::backgroundColourId),
                  c.bar ? juce::Colours::transparentBlack : juce::Colours::navy);
        // 178 is about 0.7 of 255.
        EXPECT_EQ(label->findColour(juce::TextEditor::backgroundColourId).getAlpha(), c.bar ? 178 : 255);
        EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::cyan);
        EXPECT_EQ(label->getFont().getHeight(), 10.0f);
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
    }
}

TEST_F(ZelvarLightDrawing, FrontTabIsOverlaidWithYellowAndEveryTabIs120Wide)
{
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    // Attached so that the tab buttons the bar creates draw and size with this theme.
    bar.setLookAndFeel(&theme);
    bar.addTab("one", juce::Colours::grey, -1);
    bar.addTab("two", juce::Colours::grey, -1);
    bar.setBounds(0, 0, 400, 30);
    // Index 0 becomes the front tab, and no change message is sent.
    bar.setCurrentTabIndex(0, false);

    for (int i = 0; i < 2; ++i)
    {
        auto* button = bar.getTabButton(i);
        // 120 whatever the tab's text, at a depth of 30.
        EXPECT_EQ(theme.getTabButtonBestWidth(*button, 30), 120);

        const auto area = button->getActiveArea();
        auto image = blankImage(button->getWidth(), button->getHeight());
        juce::Graphics g(image);
        theme.drawTabButton(*button, g, false, false);

        // Sampled four pixels in from the left of the active area, at its vertical centre.
        const auto pixel = image.getPixelAt(area.getX() + 4, area.getCentreY());
        if (i == 0)
        {
            // The yellow overlay on the front tab lifts red well above blue over the grey tab
            // colour.
            EXPECT_GT(pixel.getRed(), pixel.getBlue() + 60) << "front tab " << pixel.toString();
        }
        else
        {
            // The back tab has no overlay, so its red stays below its blue.
            EXPECT_LT(pixel.getRed(), pixel.getBlue()) << "back tab " << pixel.toString();
        }
    }
    // Detaches the theme before the bar is destroyed, so the bar keeps no pointer to it.
    bar.setLookAndFeel(nullptr);
}

// The framework's alert drawing starts the icon beyond the box's top-left corner, so the box edges
// cut it off; the theme draws it whole, inside the box, left of the text.
TEST_F(ZelvarLightDrawing, AlertBoxIconLiesWhollyInsideTheBox)
{
    const PretendMonitor monitor;
    for (const auto type : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon})
    {
        SCOPED_TRACE((int)type);
        juce::AlertWindow alert("Save playlist", "The playlist could not be written to /nowhere/list.xml.",
                                type);
        alert.addButton("OK", 1);
        alert.setLookAndFeel(&theme);
        // A width over 100 shows the window was laid out with its text and button before the
        // snapshot.
        ASSERT_GT(alert.getWidth(), 100);
        const auto image = alert.createComponentSnapshot(alert.getLocalBounds());
        const auto ground = alert.findColour(juce::AlertWindow::backgroundColourId);

        // The icon's pixels: neither the ground, nor the text's white, nor the orange outline, in the
        // space left of the text (the window keeps 80 pixels for the icon).
        const auto isIcon = [ground](juce::Colour c)
        {
            // A saturation above 0.3 rules out the white text and grey tones, and the orange test
            // keeps the outline out.
            return !pixels::closeTo(c, ground, 12) && c.getSaturation() > 0.3f &&
                   !pixels::closeTo(c, juce::Colours::orange, 30);
        };
        juce::Rectangle<int> found;
        int count = 0;
        // Only the 80-pixel square at the top-left is scanned, the space the window keeps for the
        // icon.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (isIcon(image.getPixelAt(x, y)))
                {
                    // The first match starts the bounding box and each later match grows it by
                    // union.
                    found = count++ == 0 ? juce::Rectangle<int>(x, y, 1, 1)
                                         : found.getUnion(juce::Rectangle<int>(x, y, 1, 1));
                }
        // The theme's own icon rectangle for these bounds, rounded, gives the reference size.
        const auto expected = ZelvarLightLookAndFeel::getAlertIconArea(alert.getLocalBounds()).toNearestInt();
        // More than a third of the expected area must be icon-coloured, so a clipped fragment
        // fails.
        EXPECT_GT(count, expected.getWidth() * expected.getHeight() / 3) << "the icon is drawn whole";
        // At least 4 pixels in from the left and top, so the box's edges do not cut the icon.
        EXPECT_GE(found.getX(), 4);
        EXPECT_GE(found.getY(), 4);
        // Width and height must be within 3 pixels of the expected rectangle.
        EXPECT_NEAR(found.getWidth(), expected.getWidth(), 3);
        EXPECT_NEAR(found.getHeight(), expected.getHeight(), 3);
        const auto folder = pixels::evidenceFolder();
        folder.createDirectory();
        // One image is saved per icon type, for inspection.
        pixels::savePng(image, folder.getChildFile(type == juce::MessageBoxIconType::WarningIcon
                                                       ? "alert-warning.png"
                                                       : "alert-info.png"));
        // Detaches the theme before the alert window is destroyed at the end of the loop body.
        alert.setLookAndFeel(nullptr);
    }
}
