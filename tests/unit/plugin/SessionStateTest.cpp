/*
 * Tests how the processor's playlist and player settings travel in the host's state chunk. Each
 * test builds chunk text from `oldRoot` plus a `<playlist>` child, applies it through `restore`
 * (setStateInformation, then `waitForRestore`), and reads the result back through `chunkText`. The
 * tests cover exact bytes, defaults and clamping for old or damaged chunks, byte-identical round
 * trips, attributes written only when they differ from their defaults, and points kept in data.xml
 * winning over those a project carries. `ProcessorRig` supplies the processor, numbered track
 * files and block rendering, so the tests can also check what is heard.
 */
#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"
#include "common/StateChunk.h"
#include "engine/FolderScanJob.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The playlist and the player's settings in the host's state chunk: the exact bytes, old projects,
// the round trip, points that travel with a project and files that are missing when it opens.
namespace
{
using Heard = PlayerRig::Heard;

// Frames XML text into the chunk form setStateInformation takes; it is the counterpart of
// `StateChunk::textOf` used by `chunkText`.
juce::MemoryBlock chunkWithText(const juce::String& xmlText)
{
    return StateChunk::wrap(xmlText);
}

// The text a host would save at this moment, with the chunk's framing removed, so tests can
// compare whole strings.
juce::String chunkText(ReelboxProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return StateChunk::textOf(block);
}

// A restore is not finished when setStateInformation returns; waiting here lets the checks that
// follow see the applied list and settings.
void restore(ReelboxProcessor& processor, const juce::String& xmlText)
{
    const auto block = chunkWithText(xmlText);
    processor.setStateInformation(block.getData(), (int)block.getSize());
    ASSERT_TRUE(processor.getEngine().waitForRestore());
}

// Paths in list order, including entries whose files are missing, since those stay in the list.
juce::StringArray pathsOf(const ReelboxProcessor& processor)
{
    juce::StringArray paths;
    for (int i = 0; i < processor.getNumEntries(); ++i)
        paths.add(processor.getEntry(i)->getPath());
    return paths;
}

// `points` is pasted verbatim after the name, so callers supply cue/p1/p2 and any extra attribute
// such as a stop mark or an unknown one.
juce::String fileElement(const juce::File& file, const char* points)
{
    return "<file name=\"" + file.getFullPathName() + "\" " + points + "/>";
}

// The root attributes a fresh processor writes, left unterminated so callers append either "/>" or
// a `<playlist>` child; gain 1 and delay 0.5 are the parameters' starting values.
const juce::String oldRoot = "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\"";

// A processor that differs from a restored old project in everything the chunk holds.
void makeEverythingDiffer(ProcessorRig& rig)
{
    // Every field below is moved off its default and an entry is added, so each value checked
    // after a restore can only have come from the chunk or the restore's own default.
    rig.addTrack(7, 4410);
    rig.processor.outputGain = 2.0f;
    rig.processor.looping = true;
    rig.processor.followHost = true;
    rig.processor.getEngine().setResamplingQuality(ResamplingQuality::veryHigh);
    rig.processor.setCrossfadeSeconds(4.0f);
    rig.processor.setLoudnessTarget(true, -20.0f);
    rig.processor.stopped = false;
}
} // namespace

TEST(SessionState, ExactBytesOfAFreshInstance)
{
    ReelboxProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation(block);

    // A fresh instance has no entries: current is -1 and the playlist element closes itself.
    const juce::String expected = oldRoot + "><playlist current=\"-1\" volume=\"1\" looping=\"0\" "
                                            "quality=\"high\" followHost=\"0\"/></MYPLUGINSETTINGS>";
    // Eight header bytes, then the text, then one zero byte; text of length L gives a chunk of L +
    // 9 bytes.
    ASSERT_EQ(block.getSize(), (size_t)(8 + expected.length() + 1));
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());
    // The first little-endian word is a fixed tag; the second is the text length without the
    // trailing zero.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), (juce::uint32)expected.length());
    // `expected.length()` counts characters, which equals the byte count here only because the
    // text is ASCII.
    EXPECT_EQ(juce::String::fromUTF8((const char*)bytes + 8, expected.length()), expected);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
}

TEST(SessionState, ExactBytesOfATwoEntryPlaylist)
{
    ProcessorRig rig(512);
    rig.addTrack(0, 4410).setCue(1.5f);
    auto& second = rig.addTrack(1, 44100);
    second.setLoopStart(0.25f);
    second.setLoopEnd(0.75f);
    rig.processor.selectTrack(1);
    rig.processor.outputGain = 0.5f;
    rig.processor.looping = true;
    rig.processor.getEngine().setResamplingQuality(ResamplingQuality::veryHigh);
    rig.processor.followHost = true;

    const auto a = rig.trackFile(0).getFullPathName();
    const auto b = rig.trackFile(1).getFullPathName();
    // The attribute order is fixed: name, cue, p1, p2. The loop start and end are written as p1
    // and p2, and veryHigh is spelled "very-high".
    EXPECT_EQ(chunkText(rig.processor),
              oldRoot +
                  "><playlist current=\"1\" volume=\"0.5\" looping=\"1\" quality=\"very-high\" "
                  "followHost=\"1\"><file name=\"" +
                  a + "\" cue=\"1.5\" p1=\"0\" p2=\"0\"/><file name=\"" + b +
                  "\" cue=\"0\" p1=\"0.25\" p2=\"0.75\"/></playlist></MYPLUGINSETTINGS>");
}

TEST(SessionState, OldAndOddChunksRestoreToTheirOwnPlaylist)
{
    fixtures::TempFolder temp;
    const auto missing = temp.file("gone/missing.wav");
    struct Case
    {
        const char* name;
        juce::String body; // what follows the root's attributes
        juce::StringArray paths;
        int current;
        float volume;
        bool looping;
        ResamplingQuality quality;
        bool followHost;
        float cue; // of the first entry, if any
    };
    // A chunk without a readable quality restores to standard, although a fresh instance writes
    // "high".
    const auto standard = ResamplingQuality::standard;
    const Case cases[] = {
        {"no child: every project saved so far", "/>", {}, -1, 1.0f, false, standard, false, 0.0f},
        {"empty child", "><playlist/></MYPLUGINSETTINGS>", {}, -1, 1.0f, false, standard, false, 0.0f},
        {"child with a missing file",
         "><playlist current=\"0\" volume=\"0.5\" looping=\"1\" quality=\"high\" followHost=\"1\">" +
             fileElement(missing, "cue=\"2.5\" p1=\"1\" p2=\"2\"") + "</playlist></MYPLUGINSETTINGS>",
         {missing.getFullPathName()},
         0,
         0.5f,
         true,
         ResamplingQuality::high,
         true,
         2.5f},
        {"bad numbers",
         "><playlist current=\"7\" volume=\"loud\" looping=\"yes\" quality=\"best\" followHost=\"-3\">" +
             fileElement(missing, "cue=\"-4\" p1=\"nan\" p2=\"1e99\"") + "</playlist></MYPLUGINSETTINGS>",
         {missing.getFullPathName()},
         -1,
         0.0f,
         false,
         standard,
         true,
         0.0f},
        {"huge volume is kept within VOL's range",
         "><playlist volume=\"1000\"/></MYPLUGINSETTINGS>",
         {},
         -1,
         3.0f,
         false,
         standard,
         false,
         0.0f},
        {"unknown attributes and elements are ignored",
         "><playlist fade=\"2\" colour=\"blue\" current=\"0\"><other/>" +
             fileElement(missing, "cue=\"1\" colour=\"red\"") +
             "<file/><File name=\"/x.wav\"/></playlist><playlist current=\"5\"/></MYPLUGINSETTINGS>",
         {missing.getFullPathName()},
         0,
         1.0f,
         false,
         standard,
         false,
         1.0f},
    };

    // Each case gets a new rig, so nothing one case restores can leak into the next.
    for (const auto& c : cases)
    {
        ProcessorRig rig(512);
        makeEverythingDiffer(rig);
        restore(rig.processor, oldRoot + c.body);

        EXPECT_EQ(pathsOf(rig.processor), c.paths) << c.name;
        // Case "bad numbers" expects -1: a current of 7 in a one-entry list leaves no track
        // selected.
        EXPECT_EQ(rig.processor.getCurrentIndex(), c.current) << c.name;
        // "loud" reads as 0 and 1000 is cut to 3, the top of VOL's range.
        EXPECT_FLOAT_EQ(rig.processor.outputGain.load(), c.volume) << c.name;
        EXPECT_EQ(rig.processor.looping.load(), c.looping) << c.name;
        EXPECT_EQ(rig.processor.getEngine().getResamplingQuality(), c.quality) << c.name;
        // followHost="-3" restores as on, while looping="yes" restores as off.
        EXPECT_EQ(rig.processor.followHost.load(), c.followHost) << c.name;
        // None of these chunks has a crossfade or a loudness target: both are off after it.
        EXPECT_EQ(rig.processor.getCrossfadeSeconds(), 0.0f) << c.name;
        EXPECT_FALSE(rig.processor.isLoudnessTargetEnabled()) << c.name;
        // makeEverythingDiffer cleared `stopped`, so this shows that the restore itself stops
        // playback.
        EXPECT_TRUE(rig.processor.stopped.load()) << c.name;
        if (rig.processor.getNumEntries() > 0)
        {
            EXPECT_FLOAT_EQ(rig.processor.getEntry(0)->getCue(), c.cue) << c.name;
            // A missing file still yields an entry, but that entry cannot be read.
            EXPECT_FALSE(rig.processor.getEntry(0)->isReadable()) << c.name;
        }
        // And it plays nothing: a restored project starts stopped.
        const auto timeline = rig.renderBlocks(2);
        EXPECT_TRUE(
            std::all_of(timeline.begin(), timeline.end(), [](const Heard& h) { return h.isSilence(); }))
            << c.name;
    }
}

TEST(SessionState, EveryAttributeRoundTrips)
{
    // Every setting is moved off its default so the round trip has something to prove for each
    // attribute.
    ProcessorRig rig(512);
    auto& first = rig.addTrack(0, 44100);
    first.setCue(0.125f);
    first.setLoopStart(0.25f);
    first.setLoopEnd(0.5f);
    rig.addTrack(1, 44100).setCue(0.3f);
    const auto missing = rig.folder.file("not-here.flac");
    rig.processor.selectTrack(1);
    rig.processor.outputGain = 0.3f;
    rig.processor.looping = true;
    rig.processor.followHost = true;
    rig.processor.getEngine().setResamplingQuality(ResamplingQuality::standard);
    rig.processor.uiWidth = 1000;
    // 2.0 lies outside the delay's usual value, which is stored unclamped, so the exact value must
    // survive.
    rig.processor.setParameterValue(ReelboxProcessor::delayParameterIndex, 2.0f);
    // A third entry whose file is missing goes along unchanged.
    auto text =
        chunkText(rig.processor)
            .replace("</playlist>", fileElement(missing, "cue=\"9\" p1=\"1\" p2=\"3\"") + "</playlist>");

    // A fresh target must write back byte for byte what it read, including the missing file's
    // points it could never check against a length.
    ReelboxProcessor target;
    restore(target, text);
    EXPECT_EQ(chunkText(target), text);
    ASSERT_EQ(target.getNumEntries(), 3);
    EXPECT_EQ(target.getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(target.getEntry(0)->getLoopEnd(), 0.5f);
    EXPECT_FLOAT_EQ(target.getEntry(1)->getCue(), 0.3f);
    // p2="3" of the missing entry restores as a loop end of 3, with no file length to limit it.
    EXPECT_FLOAT_EQ(target.getEntry(2)->getLoopEnd(), 3.0f);
    EXPECT_FLOAT_EQ(target.outputGain.load(), 0.3f);
    EXPECT_TRUE(target.looping.load());
    EXPECT_TRUE(target.followHost.load());
    EXPECT_EQ(target.getEngine().getResamplingQuality(), ResamplingQuality::standard);
    EXPECT_EQ(target.uiWidth, 1000);
    EXPECT_FLOAT_EQ(target.getParameterValue(ReelboxProcessor::delayParameterIndex), 2.0f);
}

// A stop mark rides on its entry's element as stop="1", and only there: a project without marks has
// the bytes it always had, and an old project (none) clears the marks of the list it replaces.
TEST(SessionState, StopMarksTravelWithTheProjectAndAnOldChunkHasNone)
{
    // Three entries with marks on the first and last, so both a marked and an unmarked element sit
    // between others.
    ProcessorRig rig(512);
    for (int track = 0; track < 3; ++track)
        rig.addTrack(track, 4410);
    auto& playlist = rig.processor.getEngine().getPlaylist();
    playlist.setStopMark(0, true);
    playlist.setStopMark(2, true);
    auto element = [&rig](int track, const char* mark)
    {
        // The mark text goes after p2, so " stop=\"1\"" is the last attribute of a marked element.
        return fileElement(rig.trackFile(track),
                           (juce::String("cue=\"0\" p1=\"0\" p2=\"0\"") + mark).toRawUTF8());
    };
    const auto head = oldRoot + "><playlist current=\"-1\" volume=\"1\" looping=\"0\" quality=\"high\" "
                                "followHost=\"0\">";
    const auto marked = head + element(0, " stop=\"1\"") + element(1, "") + element(2, " stop=\"1\"") +
                        "</playlist></MYPLUGINSETTINGS>";
    const auto unmarked =
        head + element(0, "") + element(1, "") + element(2, "") + "</playlist></MYPLUGINSETTINGS>";
    // An exact compare, so the unmarked middle element must carry no stop attribute at all.
    ASSERT_EQ(chunkText(rig.processor), marked);

    auto marksOf = [](const ReelboxProcessor& processor)
    {
        std::vector<bool> marks;
        for (int i = 0; i < processor.getNumEntries(); ++i)
            marks.push_back(processor.getEntry(i)->hasStopMark());
        return marks;
    };
    // The same target takes both restores, so the second one must clear the marks the first one
    // set.
    ReelboxProcessor target;
    restore(target, marked);
    EXPECT_EQ(marksOf(target), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(chunkText(target), marked);

    restore(target, unmarked);
    EXPECT_EQ(marksOf(target), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(chunkText(target), unmarked);
}

// The crossfade and the loudness target ride on the same element, written only while they are on.
TEST(SessionState, CrossfadeAndLoudnessTargetTravelWithTheProject)
{
    // A source with no entries, so its playlist element ends in "/>"; the check accepts ">" too.
    ReelboxProcessor source;
    source.setCrossfadeSeconds(2.5f);
    source.setLoudnessTarget(true, -18.0f);
    const auto text = chunkText(source);
    // -18 is written without decimals, and the crossfade comes before the target.
    EXPECT_TRUE(text.contains(" crossfade=\"2.5\" target=\"-18\">") ||
                text.contains(" crossfade=\"2.5\" target=\"-18\"/>"))
        << text;

    ReelboxProcessor target;
    restore(target, text);
    EXPECT_FLOAT_EQ(target.getCrossfadeSeconds(), 2.5f);
    EXPECT_TRUE(target.isLoudnessTargetEnabled());
    EXPECT_FLOAT_EQ(target.getLoudnessTargetLufs(), -18.0f);
    EXPECT_EQ(chunkText(target), text);

    // Switched off, neither is written, and such a chunk switches them off again.
    source.setCrossfadeSeconds(0.0f);
    source.setLoudnessTarget(false, -18.0f);
    const auto offText = chunkText(source);
    EXPECT_FALSE(offText.contains("crossfade=") || offText.contains("target=")) << offText;
    restore(target, offText);
    // Exactly 0, so a switched-off crossfade is not merely small.
    EXPECT_EQ(target.getCrossfadeSeconds(), 0.0f);
    EXPECT_FALSE(target.isLoudnessTargetEnabled());
}

// FADE's time and the GO window travel with the project; at their defaults nothing is written, so
// older chunks keep their bytes, and an older chunk (or a damaged value) gives the defaults.
TEST(SessionState, ShowSettingsTravelWithTheProjectAndDefaultsWriteNothing)
{
    // Defaults are 3 seconds for FADE and 250 ms for the GO window; at these values neither
    // attribute appears.
    ReelboxProcessor source;
    const auto defaultsText = chunkText(source);
    EXPECT_FALSE(defaultsText.contains("fadeStop=") || defaultsText.contains("goWindow=")) << defaultsText;

    source.getEngine().getShowSettings().fadeToStopSeconds = 7.5f;
    // 0 ms differs from the 250 ms default, so it is written, and it is a valid window.
    source.getEngine().getShowSettings().goWindowMs = 0.0f;
    const auto text = chunkText(source);
    EXPECT_TRUE(text.contains(" fadeStop=\"7.5\" goWindow=\"0\"")) << text;

    ReelboxProcessor target;
    restore(target, text);
    EXPECT_FLOAT_EQ(target.getEngine().getShowSettings().fadeToStopSeconds.load(), 7.5f);
    EXPECT_FLOAT_EQ(target.getEngine().getShowSettings().goWindowMs.load(), 0.0f);
    EXPECT_EQ(chunkText(target), text);

    struct Case
    {
        const char* attributes;
        float fade, window;
    };
    // Out-of-range values are clamped to 0.1..30 s and 0..2000 ms, while unparsable text gives the
    // defaults.
    const Case cases[] = {
        {"", 3.0f, 250.0f},
        {" fadeStop=\"100\" goWindow=\"-5\"", 30.0f, 0.0f},
        {" fadeStop=\"0\" goWindow=\"1e9\"", 0.1f, 2000.0f},
        {" fadeStop=\"nan\" goWindow=\"soon\"", 3.0f, 250.0f},
    };
    for (const auto& c : cases)
    {
        // The same target is reused, so an absent attribute must reset to its default rather than
        // keep the earlier value.
        restore(target, oldRoot + "><playlist" + c.attributes + "/></MYPLUGINSETTINGS>");
        EXPECT_FLOAT_EQ(target.getEngine().getShowSettings().fadeToStopSeconds.load(), c.fade)
            << c.attributes;
        EXPECT_FLOAT_EQ(target.getEngine().getShowSettings().goWindowMs.load(), c.window) << c.attributes;
    }
}

TEST(SessionState, ChunkWrittenBeforeTheRestoreIsAppliedIsTheRestoredOne)
{
    fixtures::TempFolder temp;
    const auto text = oldRoot +
                      "><playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"high\" "
                      "followHost=\"0\">" +
                      fileElement(temp.file("a.wav"), "cue=\"1\" p1=\"0\" p2=\"0\"") +
                      "</playlist></MYPLUGINSETTINGS>";
    ReelboxProcessor processor;
    const auto block = chunkWithText(text);
    // A host that saves right after it restored (nothing has run the message loop in between).
    processor.setStateInformation(block.getData(), (int)block.getSize());
    // Even before the restore is applied, the saved chunk is already the pending one, not the
    // empty list.
    EXPECT_EQ(chunkText(processor), text);
    ASSERT_TRUE(processor.getEngine().waitForRestore());
    EXPECT_EQ(chunkText(processor), text);
}

// Two track files, one with points already stored for this user and one without any.
TEST(SessionState, StoredPointsWinAndCarriedOnesFillTheGaps)
{
    ProcessorRig rig(512);
    const auto known = rig.trackFile(0);
    const auto stranger = rig.trackFile(1);
    ASSERT_TRUE(rig.writeTrack(0, 44100));
    ASSERT_TRUE(rig.writeTrack(1, 44100));
    {
        // This user set the known file's cue before.
        auto& store = rig.processor.getSettingsStore();
        // A stored cue of 0.75 differs from the 0.1 the chunk carries, so the value read back
        // shows which one won.
        store.store(SettingsStore::keyForPath(known.getFullPathName()), known.getFullPathName(),
                    {0.75f, 0, 0});
    }

    restore(rig.processor, oldRoot + "><playlist>" + fileElement(known, "cue=\"0.1\" p1=\"0\" p2=\"0\"") +
                               fileElement(stranger, "cue=\"0.2\" p1=\"0.3\" p2=\"0.4\"") +
                               "</playlist></MYPLUGINSETTINGS>");
    ASSERT_EQ(rig.processor.getNumEntries(), 2);
    // The stored 0.75 replaced the carried 0.1, while the stranger, with nothing stored, took all
    // its points from the chunk.
    EXPECT_FLOAT_EQ(rig.processor.getEntry(0)->getCue(), 0.75f);
    EXPECT_FLOAT_EQ(rig.processor.getEntry(1)->getCue(), 0.2f);
    EXPECT_FLOAT_EQ(rig.processor.getEntry(1)->getLoopEnd(), 0.4f);

    // The carried points reach data.xml, so that this user keeps them in every other project.
    const auto dataFile = PluginFolder::getSettingsStoreFile();
    // Saved explicitly so the store's contents can be read without destroying the processor.
    ASSERT_TRUE(rig.processor.getSettingsStore().save(dataFile));
    const auto saved = SafeXmlParser::parseFile(dataFile);
    ASSERT_NE(saved, nullptr);
    const auto* element = saved->getChildByName(SettingsStore::keyForPath(stranger.getFullPathName()));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getStringAttribute("name"), stranger.getFullPathName());
    // The float is written at full double precision: 0.2f is held as 0.20000000298023223877, not
    // as "0.2".
    EXPECT_EQ(element->getStringAttribute("cue"), "0.20000000298023223877");
    EXPECT_EQ(element->getStringAttribute("p1"), "0.30000001192092895508");
    EXPECT_EQ(element->getStringAttribute("p2"), "0.40000000596046447754");
}

TEST(SessionState, MissingFileIsKeptSavedBackAndPlaysOnceItAppears)
{
    ProcessorRig rig(512);
    // Track 3's file is never written before the restore, so the entry starts out missing.
    const auto file = rig.trackFile(3);
    const auto text = oldRoot +
                      "><playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"standard\" "
                      "followHost=\"0\">" +
                      fileElement(file, "cue=\"0.5\" p1=\"0\" p2=\"0\"") + "</playlist></MYPLUGINSETTINGS>";
    restore(rig.processor, text);
    ASSERT_EQ(rig.processor.getNumEntries(), 1);
    EXPECT_FALSE(rig.processor.getEntry(0)->isReadable());
    // An unreadable entry still saves back exactly as it came in.
    EXPECT_EQ(chunkText(rig.processor), text);

    rig.processor.getEngine().togglePlay();
    // Play was toggled on a missing file, so these blocks are silent.
    const auto before = rig.renderBlocks(2);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](const Heard& h) { return h.isSilence(); }));

    // Once the file exists, the next blocks play it with no further call to the processor.
    ASSERT_TRUE(rig.writeTrack(3, 44100));
    const auto after = rig.renderBlocks(2);
    ASSERT_FALSE(after.empty());
    // A cue of 0.5 s at 44100 Hz starts the track at sample 22050.
    EXPECT_TRUE(isRun(after, 0, after.size(), 3, 22050)) << "plays from the carried cue";
    // Finding the file changes nothing in the saved chunk.
    EXPECT_EQ(chunkText(rig.processor), text);
}

TEST(SessionState, ARestoreDropsWhatAScanWasStillAdding)
{
    ProcessorRig rig(512);
    // Fifty short mono files give the scan plenty of entries to hold.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(fixtures::writeAudioFile(rig.folder.file("scan/t" + juce::String(i) + ".wav"), 8000.0, 1,
                                             80, fixtures::constant(0.1f), 16));
    rig.addTrack(0, 441);

    auto& job = FolderScanJob::addInBackground(rig.processor.getEngine(), {rig.folder.file("scan")});
    // The worker has read the files, but the entries wait in the job until `appendReadEntries`
    // runs.
    ASSERT_TRUE(job.waitForWorker(20000));
    // Read, but not yet appended (that happens on the message thread, which nothing runs here).
    const auto restoredFile = rig.folder.file("restored.wav");
    restore(rig.processor, oldRoot + "><playlist>" +
                               fileElement(restoredFile, "cue=\"0\" p1=\"0\" p2=\"0\"") +
                               "</playlist></MYPLUGINSETTINGS>");

    // Appending after the restore must add nothing, so only the restored entry remains and the job
    // is done.
    job.appendReadEntries();
    EXPECT_EQ(pathsOf(rig.processor), juce::StringArray(restoredFile.getFullPathName()));
    EXPECT_FALSE(job.isBusy());
}
