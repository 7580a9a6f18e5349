// Loudness matching: measured in the background, cached in data.xml, applied as a per-track gain
// from a track's start, with the true peak held at or below -1 dBTP. Checked on the rendered
// output, measured with libebur128.
#include "common/PluginFolder.h"
#include "engine/LoudnessAnalyzer.h"
#include "engine/LoudnessGain.h"
#include "media/LoudnessMeter.h"
#include "media/ReelboxFormats.h"
#include "support/EngineRig.h"
#include "support/PluginSandbox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Generators index samples at this rate, so sample i of a written file lies i / rate seconds into
// it.
constexpr double rate = EngineRig::fileRate;
constexpr int blockSize = 512;
// Serves both as the engine's target and as the loudness the rendered output is checked against.
constexpr float target = -16.0f;

// A 1 kHz tone at the amplitude, with bursts of `burst` amplitude for 5 ms every second (0 = none).
fixtures::SampleGenerator toneWithBursts(float amplitude, float burst)
{
    // The channel argument is ignored, so both channels carry the same tone.
    return [=](int, juce::int64 i)
    {
        // The burst covers the first 0.005 * rate samples of each second; at a rate of 48000 that
        // is samples 0 to 239 of every 48000. A burst of 0 never takes this branch.
        const auto inBurst = burst > 0.0f && (i % (juce::int64)rate) < (juce::int64)(0.005 * rate);
        return (inBurst ? burst : amplitude) *
               (float)std::sin(juce::MathConstants<double>::twoPi * 1000.0 * (double)i / rate);
    };
}

PlaylistEntry& addFile(EngineRig& rig, const juce::String& name, const fixtures::SampleGenerator& generator,
                       double seconds = 4.0)
{
    const auto file = rig.folder.file(name);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
    // return void.
    EXPECT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(seconds * rate), generator, 32));
    rig.engine.getPlaylist().addFile(file);
    // The entry just added is the last one in the playlist; the reference stays usable only while
    // the playlist keeps that entry.
    return *rig.engine.getPlaylist().get(rig.engine.getPlaylist().size() - 1);
}

// Plays the current track through to its end and measures what was heard.
LoudnessMeter::Result playAndMeasure(EngineRig& rig, double seconds)
{
    std::vector<float> interleaved;
    // Renders whole blocks only: at a rate of 48000, 4 seconds is 192000 / 512 = 375 blocks, and
    // any remainder of a block is never rendered.
    for (int b = 0; b < (int)(seconds * rate) / blockSize; ++b)
    {
        const auto& block = rig.render();
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // Stored as L R L R pairs, so half the vector's size is the frame count passed to the
            // meter.
            interleaved.push_back(block.getSample(0, i));
            interleaved.push_back(block.getSample(1, i));
        }
    }
    return LoudnessMeter::measureStereo(interleaved.data(), interleaved.size() / 2, rate);
}
} // namespace

TEST(Loudness, TwoFilesTwelveDecibelsApartPlayAtTheTarget)
{
    // 10^(-12/20) is about 0.251, so the quiet tone's amplitude is about 0.100 and it sits 12 dB
    // below the loud one.
    const std::pair<const char*, float> files[] = {{"loud", 0.4f},
                                                   {"quiet", 0.4f * std::pow(10.0f, -12.0f / 20.0f)}};
    float measuredApart[2] = {};
    for (size_t f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(files[f].first);
        // A fresh rig for each file, so the track that is played is the only one in the playlist.
        EngineRig rig(blockSize);
        auto& entry =
            addFile(rig, files[f].first + juce::String(".wav"), toneWithBursts(files[f].second, 0.0f));
        // Measured in the background, as in the plug-in.
        ASSERT_TRUE(rig.engine.waitForLoudness());
        ASSERT_TRUE(entry.isLoudnessMeasured());
        measuredApart[f] = entry.getLoudness();

        // Set only after the measurement, so playback starts from a measured entry and the gain
        // applies from the track's start.
        rig.engine.setLoudnessTarget(true, target);
        rig.engine.togglePlay();
        const auto heard = playAndMeasure(rig, 4.0);
        ASSERT_TRUE(heard.measured);
        EXPECT_NEAR(heard.integratedLufs, target, 0.5);
        // The 0.01 dB allowance leaves room for rounding in the meter at the ceiling.
        EXPECT_LE(heard.truePeakDb, LoudnessGain::ceilingDbtp + 0.01f);
    }
    // The measured loudness must track the 12 dB amplitude step, independent of the gain applied
    // on playback.
    EXPECT_NEAR(measuredApart[0] - measuredApart[1], 12.0f, 0.1f);
}

TEST(Loudness, AFileWhosePeakWouldPassMinusOneDbtpIsHeldBelowIt)
{
    EngineRig rig(blockSize);
    // About -40 LUFS, but bursts 34 dB louder: the full +24 dB would take them far past 0 dBFS.
    auto& entry = addFile(rig, "bursts.wav", toneWithBursts(0.01f, 0.5f));
    // Measures synchronously, so the entry's values are there on the next line without waiting on
    // the background analyzer.
    rig.engine.measureLoudnessNow();
    ASSERT_TRUE(entry.isLoudnessMeasured());
    // target - loudness is the full raise, and adding the true peak gives the peak that raise
    // would reach; above 0 it would pass 0 dBTP and so the -1 dBTP ceiling as well.
    ASSERT_GT(target - entry.getLoudness() + entry.getTruePeak(), 0.0f) << "the case must need holding";

    rig.engine.setLoudnessTarget(true, target);
    rig.engine.togglePlay();
    const auto heard = playAndMeasure(rig, 4.0);
    ASSERT_TRUE(heard.measured);
    EXPECT_LE(heard.truePeakDb, LoudnessGain::ceilingDbtp + 0.01f);
    // Within 0.1 dB under the ceiling: the gain is cut only as far as the peak needs.
    EXPECT_GT(heard.truePeakDb, LoudnessGain::ceilingDbtp - 0.1f) << "held at the ceiling, not below it";
    // Because the raise is cut short, the output stays more than 1 LU quieter than the target.
    EXPECT_LT(heard.integratedLufs, target - 1.0f);
}

TEST(Loudness, UnmeasuredPlaysAtUnityAndAMeasurementAppliesFromTheNextStart)
{
    EngineRig rig(blockSize);
    // The target is on before any measurement, so the first start of the track has no loudness and
    // must play at unity.
    rig.engine.setLoudnessTarget(true, target);
    const auto tone = toneWithBursts(0.1f, 0.0f);
    auto& entry = addFile(rig, "a.wav", tone, 2.0);
    addFile(rig, "b.wav", tone, 2.0);
    rig.engine.togglePlay();

    juce::int64 played = 0;
    // Renders one block and counts channel-0 samples from fromFrame on that differ from gain times
    // the tone by more than 1e-6; played keeps the tone's sample index running across blocks, so
    // it has to match the track's position.
    auto expectPlayed = [&rig, &tone, &played](float gain, int fromFrame)
    {
        const auto& block = rig.render();
        int mismatches = 0;
        for (int i = fromFrame; i < block.getNumSamples(); ++i)
            if (std::abs(block.getSample(0, i) - gain * tone(0, played + i)) > 1.0e-6f)
                ++mismatches;
        played += block.getNumSamples();
        return mismatches;
    };

    for (int b = 0; b < 10; ++b)
        ASSERT_EQ(expectPlayed(1.0f, 0), 0) << "not measured: unity, block " << b;

    // Measured while the track is already playing.
    rig.engine.measureLoudnessNow();
    ASSERT_TRUE(entry.isLoudnessMeasured());
    // The expected gain comes from the same LoudnessGain function the engine is checked against;
    // above 1.2 makes it distinct from unity in every non-zero sample.
    const auto gain = LoudnessGain::linearFor(entry.getLoudness(), entry.getTruePeak(), target);
    ASSERT_GT(gain, 1.2f);
    for (int b = 0; b < 10; ++b)
        ASSERT_EQ(expectPlayed(1.0f, 0), 0) << "no jump in level mid-track, block " << b;

    // The next start of the track (chosen again after another one) plays at the gain, once its
    // 5 ms ramp in is over.
    rig.engine.getPlaylist().select(1);
    // Four blocks of the other track, so the return to a.wav is a new start.
    for (int b = 0; b < 4; ++b)
        rig.render();
    rig.engine.getPlaylist().select(0);
    // The track starts again from its first sample, so the tone's index restarts at 0.
    played = 0;
    // Skips the first 300 frames, which covers a 5 ms ramp at rates up to 60000 (0.005 * 60000 =
    // 300).
    EXPECT_EQ(expectPlayed(gain, 300), 0);
    for (int b = 0; b < 10; ++b)
        ASSERT_EQ(expectPlayed(gain, 0), 0) << "block " << b;
}

TEST(Loudness, CachedInDataXmlKeyedByTheFilesSizeAndTime)
{
    // Starts from an empty plug-in folder, so the first engine cannot find a cached value and must
    // measure.
    ASSERT_TRUE(sandbox::resetPluginFolder());
    fixtures::TempFolder folder;
    const auto file = folder.file("cached.wav");
    auto writeTone = [&file](float amplitude, double seconds)
    {
        return fixtures::writeAudioFile(file, rate, 2, (juce::int64)(seconds * rate),
                                        toneWithBursts(amplitude, 0.0f), 32);
    };
    ASSERT_TRUE(writeTone(0.2f, 2.0));

    // Each call builds a new engine holding only this file; without waiting, only a value read
    // from data.xml can be there, and NaN means the entry is unmeasured.
    auto measuredByNewEngine = [&file](bool waitForAnalyzer)
    {
        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        if (waitForAnalyzer)
        {
            EXPECT_TRUE(engine.waitForLoudness());
        }
        const auto* entry = engine.getPlaylist().get(0);
        return entry->isLoudnessMeasured() ? entry->getLoudness() : std::nanf("");
    };

    const auto measured = measuredByNewEngine(true);
    ASSERT_FALSE(std::isnan(measured));

    // The bytes of data.xml: the file's element carries the measurement and the file's size.
    const auto xml = juce::parseXML(PluginFolder::getSettingsStoreFile());
    ASSERT_NE(xml, nullptr);
    // The file's element is named by SettingsStore::keyForPath of its full path.
    const auto* element = xml->getChildByName(SettingsStore::keyForPath(file.getFullPathName()));
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(element->getStringAttribute("lufs").getFloatValue(), measured, 1.0e-4f);
    EXPECT_TRUE(element->hasAttribute("truepeak"));
    EXPECT_EQ(element->getStringAttribute("size").getLargeIntValue(), file.getSize());
    EXPECT_EQ(element->getStringAttribute("mtime").getLargeIntValue(),
              file.getLastModificationTime().toMilliseconds());
    // The measurement's attributes come after the name, leaving the first attribute as it was.
    EXPECT_EQ(element->getAttributeName(0), "name") << "the points come first, as older versions wrote them";

    // No wait: the value is known as soon as the file is added, because size and time still match
    // the cache.
    EXPECT_FLOAT_EQ(measuredByNewEngine(false), measured) << "known at once from the cache";

    // Touched: same bytes, another time. Then rewritten louder at another size.
    ASSERT_TRUE(file.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::hours(1)));
    EXPECT_TRUE(std::isnan(measuredByNewEngine(false))) << "a changed time is measured again";
    // Measured again from the same bytes, so the value is the same.
    EXPECT_FLOAT_EQ(measuredByNewEngine(true), measured);
    // Twice the amplitude and a longer file: 20 * log10(2) is about 6.02 dB louder, and the size
    // no longer matches.
    ASSERT_TRUE(writeTone(0.4f, 3.0));
    EXPECT_TRUE(std::isnan(measuredByNewEngine(false))) << "a changed size is measured again";
    EXPECT_NEAR(measuredByNewEngine(true), measured + 6.02f, 0.1f);
}

TEST(Loudness, TheAnalyzerMeasuresAPrioritizedRequestBeforeTheOnesWaiting)
{
    fixtures::TempFolder folder;
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    std::vector<juce::File> files;
    for (int i = 0; i < 4; ++i)
    {
        files.push_back(folder.file("f" + juce::String(i) + ".wav"));
        ASSERT_TRUE(fixtures::writeAudioFile(files.back(), rate, 2, (juce::int64)(8 * rate),
                                             toneWithBursts(0.1f, 0.0f), 16));
    }

    LoudnessAnalyzer analyzer(formats);
    for (int i = 0; i < 4; ++i)
        analyzer.request((juce::uint64)(100 + i), files[(size_t)i].getFullPathName());
    // Moves request 103 ahead of the others that are still waiting.
    analyzer.prioritize(103);
    ASSERT_TRUE(analyzer.waitUntilIdle(30000));

    std::vector<juce::uint64> order;
    for (const auto& done : analyzer.takeFinished())
    {
        EXPECT_TRUE(done.result.measured);
        // Each result carries the size of the file it measured, checked here against the file of
        // the same index.
        EXPECT_EQ(done.fileSize, files[(size_t)(done.entryId - 100)].getSize());
        order.push_back(done.entryId);
    }
    ASSERT_EQ(order.size(), 4u);
    // The first request may already be under way; the prioritized one comes before the others.
    const auto position = [&order](juce::uint64 id)
    { return std::find(order.begin(), order.end(), id) - order.begin(); };
    // 100 is left out because it may have started before prioritize was called.
    EXPECT_LT(position(103), position(101));
    EXPECT_LT(position(103), position(102));
}
