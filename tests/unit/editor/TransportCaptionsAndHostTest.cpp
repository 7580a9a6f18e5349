#include "EditorTestSupport.h"

#include "editor/TransportPanel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using editortest::countPixels;

namespace
{
template <typename Type>
Type& child(TransportPanel& panel, const juce::String& name)
{
    auto* found = dynamic_cast<Type*>(editortest::findChildNamed(panel, name));
    if (found == nullptr)
        throw std::runtime_error(("no child " + name).toStdString());
    return *found;
}

// What a click does to a toggle before the listener hears of it.
void click(TransportPanel& panel, juce::Button& button)
{
    // HOST takes its clicks itself (a right-click opens its menu).
    if (auto* host = dynamic_cast<HostModeButton*>(&button))
    {
        host->clicked(juce::ModifierKeys());
        return;
    }
    if (button.getClickingTogglesState())
        button.setToggleState(!button.getToggleState(), juce::dontSendNotification);
    panel.buttonClicked(&button);
}
} // namespace

// The captions over VOL, TARGET and XFADE show their text whole: as many rows of ink as the same
// text drawn with room to spare, at the smallest and a wide panel.
TEST(KnobCaptions, AreNotCut)
{
    const editortest::ScopedDefaultTheme theme;
    editortest::ProcessorWithTracks tracks;
    auto& processor = tracks.processor;
    const juce::Colour navy(0xff102030);
    const auto inkRows = [navy](const juce::Image& image, juce::Rectangle<int> area)
    {
        int rows = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            rows += pixels::countPixels(image, area.withY(y).withHeight(1),
                                        [navy](juce::Colour c) { return !pixels::closeTo(c, navy, 24); }) > 0
                        ? 1
                        : 0;
        return rows;
    };
    for (const auto width : {704, 2564})
    {
        TransportPanel panel(processor);
        panel.setSize(width, 80);
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
        for (const auto* name : {"new label", "targetLabel", "crossfadeLabel"})
        {
            SCOPED_TRACE(juce::String(name) + " at " + juce::String(width));
            auto& caption = child<juce::Label>(panel, name);
            const auto textArea = caption.getBorderSize().subtractedFrom(caption.getLocalBounds());
            EXPECT_GE((float)textArea.getHeight(), caption.getFont().getHeight());
            EXPECT_TRUE(panel.getLocalBounds().contains(caption.getBounds()))
                << caption.getBounds().toString();

            auto roomy = juce::Image(juce::Image::ARGB, caption.getWidth(), 60, true);
            {
                juce::Graphics g(roomy);
                g.fillAll(navy);
                g.setColour(caption.findColour(juce::Label::textColourId));
                g.setFont(caption.getFont());
                g.drawText(caption.getText(), roomy.getBounds(), juce::Justification::centred, false);
            }
            const auto whole = inkRows(roomy, roomy.getBounds());
            ASSERT_GT(whole, 8);
            EXPECT_EQ(inkRows(image, caption.getBounds()), whole);
        }
    }
}

// The standalone has no host transport: HOST is disabled there, says why, never lights up and does
// nothing when clicked. In a plug-in it works as ever.
TEST(HostButton, IsDisabledInTheStandaloneOnly)
{
    const editortest::ScopedDefaultTheme theme;
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType wrapper;
        bool enabled;
        const char* tooltip;
    };
    const Case cases[] = {
        {"standalone", juce::AudioProcessor::wrapperType_Standalone, false,
         TransportPanel::standaloneHostTooltip},
        {"VST3", juce::AudioProcessor::wrapperType_VST3, true, "Follow host transport. Right-click"},
        {"LV2", juce::AudioProcessor::wrapperType_LV2, true, "Follow host transport. Right-click"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::AudioProcessor::setTypeOfNextNewPlugin(c.wrapper);
        ReelboxProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        TransportPanel panel(processor);
        panel.setSize(804, 80);
        auto& host = child<juce::Button>(panel, "hostButton");
        EXPECT_EQ(host.isEnabled(), c.enabled);
        EXPECT_TRUE(host.getTooltip().startsWith(c.tooltip)) << host.getTooltip();

        click(panel, host);
        EXPECT_EQ(processor.followHost.load(), c.enabled);
        // A project saved by a plug-in with HOST on, opened in the standalone: still not lit.
        processor.followHost = true;
        panel.refresh();
        EXPECT_EQ(host.getToggleState(), c.enabled);

        // The caption is drawn faded when disabled: none of its pixels has the text's full colour.
        processor.followHost = false;
        panel.refresh();
        const auto image = panel.createComponentSnapshot(host.getBounds());
        const auto text = host.findColour(juce::ToggleButton::textColourId);
        const auto fullColour = countPixels(image, image.getBounds(),
                                            [text](juce::Colour p) { return pixels::closeTo(p, text, 10); });
        if (c.enabled)
            EXPECT_GT(fullColour, 20);
        else
            EXPECT_EQ(fullColour, 0);
    }
}
