/*
 * Checks that SafeXmlParser refuses documents with document types, entity declarations, processing
 * instructions or deep nesting, yet parses plain files, entities and the words of declarations in
 * comments, text, attributes and CDATA. deeplyNested and stateChunk build inputs: the first opens
 * elements and closes none, the second frames XML as StateChunk::unwrap reads it, with the magic,
 * a stored byte length, the UTF-8 text and a zero byte. The file tests cover byte caps, UTF-16 and
 * paths that are not readable files. The last test gives both hostile documents to the settings
 * store, the MIDI learn map, the playlist file and the processor's state, and expects their
 * defaults.
 */
#include "common/SafeXmlParser.h"
#include "common/StateChunk.h"
#include "engine/MidiLearnMap.h"
#include "media/PlaylistFile.h"
#include "media/SettingsStore.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using hostilexml::endlessExternalFile;
using hostilexml::selfReferencingEntity;

// The result is malformed on its own; a caller that wants a well-formed document appends the
// closing tags itself.
juce::String deeplyNested(int depth)
{
    juce::String text;
    // Each level adds the three bytes of "<a>", so 200000 levels reserve 600000 bytes once instead
    // of growing as they are appended.
    text.preallocateBytes((size_t)depth * 3);
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    return text;
}

// storedLength overrides the length written. It builds chunks that claim more bytes than they hold
// or, once cast to int, a negative count.
juce::MemoryBlock stateChunk(const juce::String& text, std::optional<juce::uint32> storedLength = {})
{
    juce::MemoryOutputStream out;
    out.writeInt((int)StateChunk::magic);
    // By default the stored length is the UTF-8 byte count, not the character count, and it leaves
    // out the zero byte written after the text.
    out.writeInt((int)storedLength.value_or((juce::uint32)text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte(0);
    return out.getMemoryBlock();
}

TEST(SafeXmlParser, RefusesDocumentsThatWouldCrashOrExhaustJucesParser)
{
    // The lower-case doctype declares one harmless entity and is still refused: any declaration
    // is, not only one that expands.
    for (const auto& text : {juce::String(selfReferencingEntity), juce::String(endlessExternalFile),
                             juce::String("<!doctype r [<!ENTITY a 'x'>]><r/>"), deeplyNested(200000)})
    {
        SCOPED_TRACE(text.substring(0, 60).toStdString());
        EXPECT_EQ(SafeXmlParser::parseText(text), nullptr);
    }
}

TEST(SafeXmlParser, ParsesOurFilesAndWhatTheirReadersMustAccept)
{
    struct Case
    {
        const char* text;
        const char* attributeValue; // of the root's attribute "a"
    };
    // The first case has the shape of the plug-in's own stores. The others need predefined and
    // numeric entities decoded, markup-like text in comments and CDATA skipped, single quotes, and
    // a raw ">" in an attribute, which XML allows.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<data a=\"1\">\n  <x/>\n</data>\n", "1"},
        {"<r a=\"x &gt; y &amp; z\"><!-- <b><b><b> --><![CDATA[<c><c>]]></r>", "x > y & z"},
        {"<r a='single &#x41;'><b><c/></b></r>", "single A"},
        {"<r a=\"a > b\"/>", "a > b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto xml = SafeXmlParser::parseText(c.text);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getStringAttribute("a"), c.attributeValue);
    }

    // Nesting up to the limit is fine; our own files nest two levels.
    juce::String closing;
    for (int i = 0; i < 60; ++i)
        closing << "</a>";
    // Sixty levels of <a> around an empty <b/>, each one closed.
    EXPECT_NE(SafeXmlParser::parseText(deeplyNested(60) + "<b/>" + closing), nullptr);
}

// The words of a declaration are not markup where they are text: a store that holds them (a track
// called "<!DOCTYPE>", a note in a comment) must load, while a real declaration anywhere is refused.
TEST(SafeXmlParser, RefusesDeclarationsButNotTheirWordsInText)
{
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    struct Case
    {
        const char* name;
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        {"DOCTYPE in a comment", declaration + "<!-- <!DOCTYPE data [<!ENTITY x 'y'>] -->\n<data/>", true},
        {"ENTITY in a comment inside the root", "<data><!-- <!ENTITY x SYSTEM '/dev/zero'> --><a/></data>",
         true},
        {"DOCTYPE in a text node", "<data>about &lt;!DOCTYPE&gt; and <!-- --> ENTITY words</data>", true},
        {"the words in a text node", "<data>!DOCTYPE !ENTITY DOCTYPE ENTITY</data>", true},
        {"DOCTYPE in an attribute value",
         "<data><k name=\"/music/&lt;!DOCTYPE r&gt;.wav\" cue=\"1\"/></data>", true},
        {"a raw \"<\" in an attribute value, which XML forbids",
         "<data><k name='/music/<!ENTITY>.wav'/></data>", false},
        {"ENTITY word in an attribute value", "<data><k name='/music/!ENTITY x.wav'/></data>", true},
        {"DOCTYPE in a CDATA section", "<data><![CDATA[<!DOCTYPE r [<!ENTITY x 'y'>]>]]></data>", true},
        {"a document type after the declaration", declaration + "<!DOCTYPE data><data/>", false},
        {"a document type in lower case", "<!doctype data><data/>", false},
        {"an entity declaration inside the root", "<data><!ENTITY x 'y'><a/></data>", false},
        {"a document type after a comment", "<!-- note --><!DOCTYPE data [<!ENTITY x 'y'>]><data/>", false},
        {"a processing instruction after the declaration", declaration + "<?php echo 1; ?><data/>", false},
        {"a processing instruction inside the root", "<data><?pi x?><a/></data>", false},
        {"a second declaration", declaration + declaration + "<data/>", false},
    };
    // Each failure names its case and prints its text, so it can be found among the fifteen.
    for (const auto& c : cases)
        EXPECT_EQ(SafeXmlParser::parseText(c.text) != nullptr, c.accepted) << c.name << ": " << c.text;
}

TEST(SafeXmlParser, FilesAreBoundedAndMayBeUtf16)
{
    fixtures::TempFolder folder;
    const auto utf16 = folder.file("utf16.xml");
    {
        juce::FileOutputStream out(utf16);
        // The two true arguments write UTF-16 with a byte order mark, which parseFile must detect
        // to read the accented value back.
        out.writeText(juce::String(juce::CharPointer_UTF8("<r a=\"\xc3\xa9t\xc3\xa9\"/>")), true, true,
                      nullptr);
    }
    const auto xml = SafeXmlParser::parseFile(utf16);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("a"), juce::String(juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9")));

    // The cap counts bytes on the disk, not characters.
    const auto capped = folder.file("capped.xml");
    ASSERT_TRUE(capped.replaceWithText("<r a=\"x\"/>"));
    // The cap is inclusive: a file exactly the cap's size parses, and a cap one byte smaller
    // refuses it.
    EXPECT_NE(SafeXmlParser::parseFile(capped, capped.getSize()), nullptr);
    EXPECT_EQ(SafeXmlParser::parseFile(capped, capped.getSize() - 1), nullptr);

    EXPECT_EQ(SafeXmlParser::parseFile(folder.file("missing.xml")), nullptr);
    EXPECT_EQ(SafeXmlParser::parseFile(folder.folder), nullptr);
    // A device never ends: it must not be read at all.
    EXPECT_EQ(SafeXmlParser::parseFile(juce::File("/dev/zero")), nullptr);
}

TEST(StateChunk, FollowsTheFrameworksBinaryWrapperAndParsesSafely)
{
    const juce::String text("<MYPLUGINSETTINGS gain=\"0.5\"/>");
    const auto whole = stateChunk(text);

    const auto parsed = StateChunk::unwrap(whole.getData(), (int)whole.getSize());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getStringAttribute("gain"), "0.5");

    // A stored length beyond the chunk stops at the chunk's end.
    const auto tooLong = stateChunk(text, 100000);
    const auto cut = StateChunk::unwrap(tooLong.getData(), (int)tooLong.getSize());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getStringAttribute("gain"), "0.5");

    // Read back as an int, 0xfffffffb is -5. A negative length is refused, where a too-long one is
    // cut at the chunk's end.
    const auto negative = stateChunk(text, 0xfffffffbu);
    EXPECT_EQ(StateChunk::unwrap(negative.getData(), (int)negative.getSize()), nullptr);
    // Eight bytes hold only the magic and the length, with no text after them.
    EXPECT_EQ(StateChunk::unwrap(whole.getData(), 8), nullptr);
    auto wrongMagic = whole;
    // Flipping one bit of the first byte breaks the magic.
    static_cast<char*>(wrongMagic.getData())[0] ^= 1;
    EXPECT_EQ(StateChunk::unwrap(wrongMagic.getData(), (int)wrongMagic.getSize()), nullptr);
    EXPECT_EQ(StateChunk::unwrap(nullptr, 100), nullptr);

    // A correctly framed chunk still has its text go through the safe parser.
    const auto hostile = stateChunk(selfReferencingEntity);
    EXPECT_EQ(StateChunk::unwrap(hostile.getData(), (int)hostile.getSize()), nullptr);
}

// Every reader of outside XML goes through the parser (the editor's ConfigFile is checked with the
// editor): a hostile file leaves defaults, as a broken
// one does, and nothing crashes or hangs.
TEST(SafeXmlParser, EveryReaderOfOurFilesSurvivesHostileDocuments)
{
    for (const auto* hostile : {selfReferencingEntity, endlessExternalFile})
    {
        SCOPED_TRACE(hostile);
        fixtures::TempFolder folder;

        const auto storeFile = folder.file("data.xml");
        ASSERT_TRUE(storeFile.replaceWithText(hostile));
        SettingsStore store;
        store.load(storeFile);
        EXPECT_EQ(store.getRoot().getTagName(), "data");
        EXPECT_EQ(store.getRoot().getNumChildElements(), 0);

        const auto mapFile = folder.file("midi.map");
        ASSERT_TRUE(mapFile.replaceWithText(hostile));
        const MidiLearnMap map(mapFile);
        EXPECT_EQ(map.getMessageKey(0), "");

        const auto listFile = folder.file("list.xml");
        ASSERT_TRUE(listFile.replaceWithText(hostile));
        juce::StringArray paths;
        EXPECT_FALSE(PlaylistFile::load(listFile, paths));

        ReelboxProcessor processor;
        // Renaming the root and its attribute to the processor's tag and uiWidth makes the hostile
        // document reach the code that reads the width.
        const auto chunk =
            stateChunk(juce::String(hostile).replace("<r", "<MYPLUGINSETTINGS").replace(" a=", " uiWidth="));
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
        // The width stays at 800 because the chunk is refused.
        EXPECT_EQ(processor.uiWidth, 800);
    }
}
} // namespace
