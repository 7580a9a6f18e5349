#include "WindowTestSupport.h"

#include "ReelboxVersion.h"
#include "lookandfeel/ZelvarLightLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

using windowtest::EditorRig;
using Command = ReelboxEditor::Command;

namespace
{
struct LayoutCase
{
    int width;
    int height;
};

void restoreEditorSize(ReelboxProcessor& processor, int width, int height)
{
    juce::XmlElement state("MYPLUGINSETTINGS");
    state.setAttribute("uiWidth", width);
    state.setAttribute("uiHeight", height);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(state, chunk);
    processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
}

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

std::string sizeName(const ::testing::TestParamInfo<LayoutCase>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

juce::String describe(juce::Component& part)
{
    return part.getName() + " at " + part.getBounds().toString();
}

class EditorLayout : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

// What the layout promises at any size the corner allows, checked by the parts' bounds only: the
// parts tile the window (none covers another), each lies inside it, and the table shows whole rows.
// The about panel, the scan window and the tooltip float over the rest while they are shown.
TEST_P(EditorLayout, PartsTileTheWindowAndTheTableShowsWholeRows)
{
    const auto [w, h] = GetParam();
    EditorRig rig;
    rig.editor.reset();
    restoreEditorSize(rig.processor, w, h);
    rig.open();
    auto& editor = *rig.editor;
    const auto window = editor.getLocalBounds();
    ASSERT_EQ(window, juce::Rectangle<int>(w, h));

    auto& table = editor.getPlaylistTable();
    auto& waveform = editor.getWaveformView();
    auto& panel = editor.getTransportPanel();
    auto& corner = editor.getResizeCorner();
    std::vector<juce::Component*> parts{&table, &waveform, &editor.getCountdownDisplay(), &panel};
    for (int i = 0; i < Command::numCommands; ++i)
        parts.push_back(&editor.getCommandButton((Command)i));

    for (auto* part : parts)
    {
        SCOPED_TRACE(describe(*part).toStdString());
        EXPECT_TRUE(part->isVisible());
        EXPECT_FALSE(part->getBounds().isEmpty());
        // The transport panel runs past the right edge; what it shows must not.
        if (part != &panel)
        {
            EXPECT_TRUE(window.contains(part->getBounds()));
        }
        for (auto* other : parts)
        {
            if (other != part)
            {
                EXPECT_FALSE(part->getBounds().intersects(other->getBounds())) << describe(*other);
            }
        }
    }

    for (auto* child : panel.getChildren())
    {
        if (!child->isVisible())
            continue;
        const auto inWindow = child->getBounds() + panel.getPosition();
        SCOPED_TRACE(child->getName().toStdString() + " at " + inWindow.toString().toStdString());
        EXPECT_TRUE(window.contains(inWindow));
    }

    // The corner lies over the transport panel's bottom right and over no other part.
    EXPECT_TRUE(window.contains(corner.getBounds()));
    for (auto* part : parts)
    {
        if (part != &panel)
        {
            EXPECT_FALSE(corner.getBounds().intersects(part->getBounds())) << describe(*part);
        }
    }

    // Whole rows below the header, never a half one at the bottom, and the table takes the room
    // above the waveform (what it leaves there is less than two rows).
    const auto rowsHeight = table.getHeight() - table.getHeaderHeight() - 2 * table.getOutlineThickness();
    EXPECT_GT(rowsHeight, 0);
    EXPECT_EQ(rowsHeight % table.getRowHeight(), 0) << table.getHeight();
    EXPECT_LT(waveform.getY() - table.getBottom(), 2 * table.getRowHeight());

    // The columns fit across the table: no horizontal scrolling to reach the LUFS column.
    EXPECT_LE(table.getHeader().getTotalWidth(), table.getVisibleContentWidth());
}

// From the smallest size a corner drag allows, through the default and an uneven one, to the largest
// a drag allows when no screen is larger.
INSTANTIATE_TEST_SUITE_P(Sizes, EditorLayout,
                         ::testing::Values(LayoutCase{700, 400}, LayoutCase{800, 500}, LayoutCase{1234, 567},
                                           LayoutCase{2560, 1600}),
                         sizeName);

TEST(EditorWindow, ARestoredHeightTooSmallForARowLeavesTheTableEmptyNeverInverted)
{
    EditorRig rig;
    rig.editor.reset();
    restoreEditorSize(rig.processor, 1500, 300);
    rig.open();
    // The stored size is taken as it is, even outside the corner's limits.
    ASSERT_EQ(rig.editor->getBounds(), juce::Rectangle<int>(0, 0, 1500, 300));
    EXPECT_EQ(rig.editor->getPlaylistTable().getHeight(), 0);
}

// TARGET and XFADE, knobs and captions, lie inside the transport panel where the window shows it and
// overlap none of the panel's other parts, at the smallest and the largest window.
class MixKnobLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MixKnobLayout, KnobsLieInsideTheVisiblePanelAndOverlapNothing)
{
    const auto [w, h] = GetParam();
    EditorRig rig;
    rig.editor.reset();
    restoreEditorSize(rig.processor, w, h);
    rig.open();
    auto& editor = *rig.editor;
    ASSERT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, w, h));
    auto& panel = editor.getTransportPanel();
    const auto visiblePanel = panel.getBounds().getIntersection(editor.getLocalBounds());

    std::vector<juce::Component*> knobParts;
    for (const auto* name : {"targetSlider", "targetLabel", "crossfadeSlider", "crossfadeLabel"})
    {
        juce::Component* part = nullptr;
        for (auto* c : panel.getChildren())
            if (c->getName() == name)
                part = c;
        ASSERT_NE(part, nullptr) << name;
        ASSERT_TRUE(part->isVisible()) << name;
        knobParts.push_back(part);
    }
    for (auto* part : knobParts)
    {
        SCOPED_TRACE(part->getName().toStdString());
        EXPECT_TRUE(visiblePanel.contains(part->getBounds() + panel.getPosition()))
            << part->getBounds().toString();
        EXPECT_GE(part->getWidth(), 40);
        for (auto* other : panel.getChildren())
        {
            if (other != part && other->isVisible())
            {
                EXPECT_FALSE(part->getBounds().intersects(other->getBounds()))
                    << other->getName() << " at " << other->getBounds().toString();
            }
        }
        // Nor under the window's own parts (the resize corner, the waveform).
        const auto inEditor = part->getBounds() + panel.getPosition();
        EXPECT_FALSE(inEditor.intersects(editor.getResizeCorner().getBounds()));
        EXPECT_FALSE(inEditor.intersects(editor.getWaveformView().getBounds()));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MixKnobLayout,
                         ::testing::Values(LayoutCase{700, 400}, LayoutCase{2560, 1600}), sizeName);

struct OpeningSizeCase
{
    LayoutCase stored;
    LayoutCase opened;
};

void PrintTo(const OpeningSizeCase& c, std::ostream* os)
{
    *os << "stored " << c.stored.width << " x " << c.stored.height;
}

class EditorOpeningSize : public ::testing::TestWithParam<OpeningSizeCase>
{
};

TEST_P(EditorOpeningSize, ASideOfZeroOrLessOpensAtTheSmallestDraggableSize)
{
    const auto& [stored, opened] = GetParam();
    EditorRig rig;
    rig.editor.reset();
    restoreEditorSize(rig.processor, stored.width, stored.height);
    rig.open();

    EXPECT_EQ(rig.editor->getWidth(), opened.width);
    EXPECT_EQ(rig.editor->getHeight(), opened.height);
}

INSTANTIATE_TEST_SUITE_P(
    DamagedChunks, EditorOpeningSize,
    ::testing::Values(OpeningSizeCase{{0, -5}, {700, 400}}, OpeningSizeCase{{0, 0}, {700, 400}},
                      OpeningSizeCase{{-300, 450}, {700, 450}}, OpeningSizeCase{{900, 0}, {900, 400}},
                      // Usable sizes, inside the drag limits or not, are kept.
                      OpeningSizeCase{{1000, 420}, {1000, 420}}, OpeningSizeCase{{300, 200}, {300, 200}}));

TEST(EditorWindow, OpensAtTheProcessorsDefaultSizeWithTheMinimumSizeFiguresOfTheLayout)
{
    EditorRig rig;
    EXPECT_EQ(rig.editor->getBounds(), juce::Rectangle<int>(0, 0, 800, 500));

    rig.editor->setSize(700, 400);
    const auto table = rig.editor->getPlaylistTable().getBounds();
    // Three whole rows under the header; the waveform keeps its top and leaves the countdown room
    // above the transport panel.
    EXPECT_EQ(table.getHeight(), 84);
    EXPECT_EQ(table.getBottom(), 122);
    EXPECT_EQ(rig.editor->getWaveformView().getY(), 132);
    EXPECT_EQ(rig.editor->getWaveformView().getBottom(), 260);
    EXPECT_EQ(rig.editor->getCountdownDisplay().getBounds(), juce::Rectangle<int>(8, 264, 684, 48));
    EXPECT_EQ(rig.editor->getTransportPanel().getY(), 316);
    EXPECT_EQ(rig.editor->getTransportPanel().getBottom(), 396);
}

TEST(EditorWindow, CornerDragsAreLimitedAndTheSizeIsKeptForTheNextWindow)
{
    EditorRig rig;
    auto& constrainer = rig.editor->getSizeConstrainer();
    // Up to the largest screen, and at least 2560 x 1600 (no screen here).
    EXPECT_EQ(constrainer.getMinimumWidth(), 700);
    EXPECT_EQ(constrainer.getMaximumWidth(), 2560);
    EXPECT_EQ(constrainer.getMinimumHeight(), 400);
    EXPECT_EQ(constrainer.getMaximumHeight(), 1600);

    // What the resize corner does with a drag far beyond the limits.
    constrainer.setBoundsForComponent(rig.editor.get(), {0, 0, 3000, 300}, false, false, true, true);
    EXPECT_EQ(rig.editor->getBounds(), juce::Rectangle<int>(0, 0, 2560, 400));
    constrainer.setBoundsForComponent(rig.editor.get(), {0, 0, 1200, 2000}, false, false, true, true);
    EXPECT_EQ(rig.editor->getBounds(), juce::Rectangle<int>(0, 0, 1200, 1600));
    // And back down to the minimum.
    constrainer.setBoundsForComponent(rig.editor.get(), {0, 0, 100, 100}, false, false, true, true);
    EXPECT_EQ(rig.editor->getBounds(), juce::Rectangle<int>(0, 0, 700, 400));

    constrainer.setBoundsForComponent(rig.editor.get(), {0, 0, 1200, 400}, false, false, true, true);
    rig.editor.reset();
    EXPECT_EQ(rig.processor.uiWidth, 1200);
    EXPECT_EQ(rig.processor.uiHeight, 400);
    rig.open();
    EXPECT_EQ(rig.editor->getBounds(), juce::Rectangle<int>(0, 0, 1200, 400));
}

TEST(EditorWindow, ChildrenAreStackedWithTheAboutPanelOnTop)
{
    EditorRig rig;
    auto& editor = *rig.editor;
    std::vector<juce::Component*> expected{&editor.getWaveformView()};
    for (int i = 0; i < Command::numCommands; ++i)
        expected.push_back(&editor.getCommandButton((Command)i));
    expected.push_back(&editor.getPlaylistTable());
    expected.push_back(&editor.getDamagedStoreNotice());
    expected.push_back(&editor.getTransportPanel());
    expected.push_back(&editor.getCountdownDisplay());
    expected.push_back(&editor.getOscButton());
    expected.push_back(&editor.getRestoreProgress());
    expected.push_back(&editor.getResizeCorner());
    expected.push_back(&editor.getScanProgressWindow());
    expected.push_back(&editor.getAboutPanel());
    expected.push_back(&editor.getTooltipWindow());

    const auto& children = editor.getChildren();
    ASSERT_EQ((size_t)children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(children[(int)i], expected[i]) << "child " << i;

    EXPECT_FALSE(editor.getAboutPanel().isVisible());
    EXPECT_FALSE(editor.getScanProgressWindow().isVisible());
    EXPECT_FALSE(editor.getDamagedStoreNotice().isVisible());
    EXPECT_FALSE(editor.getRestoreProgress().isVisible());
    EXPECT_TRUE(editor.getPlaylistTable().isVisible());
}

TEST(EditorWindow, CommandButtonsCarryTheirTextsAndTooltips)
{
    EditorRig rig;
    const std::vector<std::pair<const char*, const char*>> expected{
        {"+PATH", "Add all supported files recursively from a direcroty."},
        {"+FILE", "Add one supported file."},
        {"DELETE", "Delete one entry."},
        {"CLEAR", "Clear all entries."},
        {"LOAD", "Load playlist."},
        {"SAVE", "Save playlist."},
        {"ABOUT", ""},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto& button = rig.editor->getCommandButton((Command)i);
        EXPECT_EQ(button.getButtonText(), expected[i].first);
        EXPECT_EQ(button.getTooltip(), expected[i].second);
        EXPECT_TRUE(button.isEnabled());
    }
}

TEST(EditorWindow, TableHasItsSettingsAndFourColumns)
{
    EditorRig rig;
    auto& table = rig.editor->getPlaylistTable();
    EXPECT_EQ(table.getName(), "playlist");
    EXPECT_EQ(table.getModel(), &rig.editor->getPlaylistTableModel());
    EXPECT_EQ(table.getOutlineThickness(), 2);
    EXPECT_EQ(table.getHeaderHeight(), 20);
    EXPECT_EQ(table.getRowHeight(), 20);

    const auto& header = table.getHeader();
    ASSERT_EQ(header.getNumColumns(true), 4);
    EXPECT_EQ(header.getColumnName(1), "file");
    EXPECT_EQ(header.getColumnName(2), "title");
    EXPECT_EQ(header.getColumnName(3), "artist");
    EXPECT_EQ(header.getColumnName(4), "LUFS");
    EXPECT_EQ(header.getColumnIdOfIndex(0, true), 1);
    EXPECT_EQ(header.getColumnIdOfIndex(2, true), 3);
    EXPECT_EQ(header.getColumnIdOfIndex(3, true), 4);
}

TEST(EditorWindow, PaintsItsGroundInTheThemesEditorBackground)
{
    EditorRig rig;
    const auto image = rig.editor->createComponentSnapshot(rig.editor->getLocalBounds());
    // Between SAVE and ABOUT nothing covers the editor's own ground.
    EXPECT_EQ(image.getPixelAt(550, 20), juce::Colour(ZelvarLightLookAndFeel::baseColourArgb));
    // The theme is the framework's default while the editor exists, and only then.
    EXPECT_NE(dynamic_cast<ZelvarLightLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    rig.editor.reset();
    EXPECT_EQ(dynamic_cast<ZelvarLightLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST(EditorWindow, AboutShowsThePanelOverEverythingAndOkHidesIt)
{
    EditorRig rig;
    auto& panel = rig.editor->getAboutPanel();
    rig.click(Command::aboutCommand);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.getTitleLabel().getText(), "Reelbox " REELBOX_VERSION_STRING);
    EXPECT_EQ(panel.getOkButton().getButtonText(), "OK");
    EXPECT_EQ(panel.getOkButton().getBounds(),
              juce::Rectangle<int>(panel.getWidth() - 160, panel.getHeight() - 80, 128, 64));

    // The title sits in the upper half, centred, white on the panel's grey.
    const auto title = panel.getTitleLabel().getBounds();
    EXPECT_LE(title.getBottom(), panel.getHeight() / 2);
    EXPECT_EQ(title.getCentreX(), panel.getWidth() / 2);
    EXPECT_EQ(panel.getTitleLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(panel.getTitleLabel().findColour(juce::Label::textColourId), juce::Colours::white);

    const auto image = rig.editor->createComponentSnapshot(rig.editor->getLocalBounds());
    const auto ground = juce::Colour(ZelvarLightLookAndFeel::baseColourArgb);
    const auto grey = ground.overlaidWith(juce::Colour(AboutPanel::backgroundArgb));
    // Inside the panel, away from the title and the button: the grey over the editor's ground.
    const auto inside = image.getPixelAt(8 + 30, 8 + panel.getHeight() - 30);
    EXPECT_NEAR(inside.getRed(), grey.getRed(), 2);
    EXPECT_NEAR(inside.getBlue(), grey.getBlue(), 2);
    // The coral outline along the panel's left edge.
    const auto outline = image.getPixelAt(8 + 1, 8 + panel.getHeight() / 2);
    EXPECT_NEAR(outline.getRed(), 0xff, 2);
    EXPECT_NEAR(outline.getGreen(), 0x7f, 2);
    EXPECT_NEAR(outline.getBlue(), 0x50, 2);

    panel.buttonClicked(&panel.getOkButton());
    EXPECT_FALSE(panel.isVisible());
}

TEST(EditorWindow, IsWhatTheProcessorCreatesOnceThePlugInInstallsItAtTheStoredSize)
{
    ReelboxEditor::installAsProcessorEditor();
    ReelboxProcessor processor;
    processor.uiWidth = 1000;
    processor.uiHeight = 420;
    ASSERT_TRUE(processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(dynamic_cast<ReelboxEditor*>(editor.get()), nullptr);
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 420);
    editor.reset();
    ReelboxProcessor::setEditorFactory(nullptr);
}
