/*
 * Checks ConfigFile: string settings kept as attributes of a <config> element in a .config file
 * beside the settings store. The file is written only when the object is destroyed, beginning with
 * an XML declaration, and read back by the next instance. A malformed, empty or hostile file gives
 * empty settings, and the next close replaces it. The editor test checks that the chooser's folder
 * is kept when the editor is closed and reopened.
 */
#include "WindowTestSupport.h"

#include "common/PluginFolder.h"
#include "editor/ConfigFile.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

TEST(ConfigFile, LivesBesideTheSettingsStoreAndRoundTripsItsSettings)
{
    const auto file = PluginFolder::getSettingsStoreFile().getSiblingFile(".config");
    file.deleteFile();
    {
        ConfigFile config("Reelbox");
        EXPECT_EQ(config.getFile(), file);
        EXPECT_EQ(config.get("LastUsedPath"), "");
        config.set("LastUsedPath", "/music/a folder");
        config.set("LastUsedFile", juce::String::fromUTF8("/music/\xc3\xa9t\xc3\xa9"));
        // Setting a key again replaces its value, so only two attributes are read back.
        config.set("LastUsedPath", "/music/replaced");
        // Nothing is written before destruction.
        EXPECT_FALSE(file.exists());
    }
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    ConfigFile reread("Reelbox");
    EXPECT_EQ(reread.getElement().getTagName(), "config");
    EXPECT_EQ(reread.get("LastUsedPath"), "/music/replaced");
    EXPECT_EQ(reread.get("LastUsedFile"), juce::String::fromUTF8("/music/\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(reread.getElement().getNumAttributes(), 2);
}

TEST(ConfigFile, AMalformedOrEmptyFileGivesEmptySettingsAndIsReplacedOnClose)
{
    const auto file = PluginFolder::getSettingsStoreFile().getSiblingFile(".config");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // The cases are a cut-off attribute, an empty file, plain text, a declaration with no root and
    // stray bytes.
    for (const auto* content :
         {"<config LastUsedPath=\"/x", "", "not xml at all", "<?xml version=\"1.0\"?>", "\xff\xfe<<"})
    {
        ASSERT_TRUE(file.replaceWithText(content));
        {
            ConfigFile config("Reelbox");
            EXPECT_EQ(config.get("LastUsedPath"), "") << content;
            EXPECT_EQ(config.getElement().getNumAttributes(), 0) << content;
            config.set("LastUsedFile", "/after");
        }
        EXPECT_EQ(ConfigFile("Reelbox").get("LastUsedFile"), "/after") << content;
    }
}

TEST(ConfigFile, TheEditorRemembersTheChoosersFoldersAcrossWindows)
{
    windowtest::EditorRig rig;
    const auto track = rig.writeTrack("sub/one.wav");
    rig.click(ReelboxEditor::addFileCommand);
    rig.dialogs->answerFile(track);
    rig.editor.reset();

    rig.open();
    // LastUsedFile holds the folder of the chosen file, not the file itself, and the next chooser
    // starts there.
    EXPECT_EQ(rig.editor->getConfig().get("LastUsedFile"), track.getParentDirectory().getFullPathName());
    rig.click(ReelboxEditor::addFileCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start, track.getParentDirectory());
}

// The file goes through the safe parser: a hostile document leaves the defaults, as a broken one
// does, and nothing crashes or hangs.
TEST(ConfigFile, HostileDocumentsLeaveTheDefaults)
{
    for (const auto* hostile : {hostilexml::selfReferencingEntity, hostilexml::endlessExternalFile})
    {
        SCOPED_TRACE(hostile);
        const auto configFile = PluginFolder::getConfigFile();
        configFile.getParentDirectory().createDirectory();
        ASSERT_TRUE(configFile.replaceWithText(hostile));
        // When the file is refused, every key reads as empty.
        EXPECT_EQ(ConfigFile("Reelbox").get("a"), "");
    }
}
