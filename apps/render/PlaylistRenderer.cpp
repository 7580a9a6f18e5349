/*
 * Renders a playlist offline through the engine into a WAV file, in phases that run() calls in a
 * fixed order: target checks, input collection, track preparation, engine setup, block rendering
 * and replacement of the output. Each phase that can fail records an exit code and message in the
 * Result through fail() and returns false, so run() can return that Result at once. Stopping goes
 * through two static atomics that requestStop sets and that the phases poll. During rendering,
 * followEvents reads each block's track events to skip tracks that cannot be opened and to find
 * the frame where the list ends.
 */
#include "render/PlaylistRenderer.h"

#include "common/CheckedFileOutput.h"
#include "common/PcmSampleWriter.h"
#include "engine/FadeFit.h"
#include "engine/LoudnessGain.h"
#include "engine/ReelboxEngine.h"
#include "engine/TrackJoin.h"
#include "render/ClipMeter.h"
#include "render/InputCollector.h"
#include "render/NonNumberWarning.h"
#include "render/OutputTarget.h"
#include "render/RenderMarker.h"
#include "render/RenderPlot.h"
#include "render/TimelineRange.h"
#include "render/TrackFileCheck.h"

// 0 means no stop was asked for; any other value is the signal number, which stopped() turns into
// exit code 128 + signal, so SIGINT (2) gives 130.
std::atomic<int> PlaylistRenderer::stopSignal{0};
std::atomic<bool> PlaylistRenderer::stopRequested{false};

namespace
{
// Returns the same Result so that run() can end with `return fail(...)` in one statement; the
// phases that return bool call it only for its effect on the Result.
PlaylistRenderer::Result& fail(PlaylistRenderer::Result& result, int exitCode, const juce::String& message)
{
    result.exitCode = exitCode;
    result.error = message;
    return result;
}

// Reads the signal when called, so the message and the 128 + signal code match whichever signal
// was stored last.
PlaylistRenderer::Result& stopped(PlaylistRenderer::Result& result)
{
    const auto signal = PlaylistRenderer::stopSignal.load();
    return fail(result, 128 + signal,
                "stopped by " + PlaylistRenderer::signalName(signal) + "; no output written");
}

// A cue stored for a longer version of the file (data.xml knows files by path) starts the track at
// its end.
juce::String cueWarning(const PlaylistEntry& entry)
{
    // No warning when the cue is unset (0 or below) or lies before the end; a cue of 200 s on a
    // 180 s file warns.
    if (entry.getCue() <= 0.0f || (double)entry.getCue() < (double)entry.getLength())
        return {};
    return "its stored cue point at " + TrackFileCheck::seconds((double)entry.getCue()) +
           " s lies past its end at " + TrackFileCheck::seconds((double)entry.getLength()) +
           " s: it plays nothing";
}

// Fades that last longer together than the track plays from its cue are shortened to meet.
juce::String fadeWarning(const PlaylistEntry& entry)
{
    // The cue is clamped at 0 and so is the result: a 10 s file cued at 4 s plays 6 s. With fades
    // of 5 s and 4 s, FadeFit decides whether they fit in those 6 s, and the warning quotes the
    // lengths FadeFit::fit gives. A track that plays nothing gets no fade warning here, since
    // cueWarning already covers it.
    const auto playable =
        juce::jmax(0.0, (double)entry.getLength() - juce::jmax(0.0, (double)entry.getCue()));
    if (playable <= 0.0 || FadeFit::fits((double)entry.getFadeIn(), (double)entry.getFadeOut(), playable))
        return {};
    const auto fitted = FadeFit::fit((double)entry.getFadeIn(), (double)entry.getFadeOut(), playable);
    return "its fades (" + TrackFileCheck::seconds((double)entry.getFadeIn()) + " s in, " +
           TrackFileCheck::seconds((double)entry.getFadeOut()) + " s out) are longer than the " +
           TrackFileCheck::seconds(playable) + " s it plays: they are shortened to " +
           TrackFileCheck::seconds(fitted.in) + " s and " + TrackFileCheck::seconds(fitted.out) + " s";
}

// A stored loop whose B lies at or before its A has no length: it plays as no loop.
juce::String loopWarning(const PlaylistEntry& entry)
{
    // A loop end of 0 or below means no loop is stored; only a stored end at or before its start
    // warns, for example A at 30 s and B at 20 s.
    if (entry.getLoopEnd() <= 0.0f || entry.getLoopStart() < entry.getLoopEnd())
        return {};
    return "its stored loop from " + TrackFileCheck::seconds((double)entry.getLoopStart()) + " s to " +
           TrackFileCheck::seconds((double)entry.getLoopEnd()) + " s has no length: it plays as no loop";
}
} // namespace

// The signal number is stored before the flag, so code that sees stopRequested set also finds
// stopSignal nonzero.
void PlaylistRenderer::requestStop(int signal)
{
    stopSignal = signal;
    stopRequested = true;
}

juce::String PlaylistRenderer::signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal " + juce::String(signal);
}

PlaylistRenderer::PlaylistRenderer(const RenderOptions& renderOptions)
    : options(renderOptions)
{
}

// Goes through the block's events in order and returns the frame of the first one that ends the
// render. A stop event always ends it. An ended event ends it only for the last track without
// --loop. A couldNotOpen event ends it only when no track follows.
std::optional<int> PlaylistRenderer::followEvents(ReelboxEngine& engine,
                                                  const std::vector<TrackEvent>& events, Result& result) const
{
    auto& playlist = engine.getPlaylist();
    // The playlist holds at least one track here, because collectInputs fails on an empty list.
    const auto lastIndex = playlist.size() - 1;
    for (const auto& event : events)
    {
        switch (event.kind)
        {
            case TrackEvent::Kind::movedOver:
            case TrackEvent::Kind::couldNotOpen:
            {
                const auto* entry = playlist.get(event.index);
                const auto path = entry != nullptr ? entry->getPath() : juce::String();
                // The file is checked again so that the skip note can give the reason when the
                // check finds it unplayable.
                const auto check = TrackFileCheck::check(juce::File(path), engine.getFormatManager());
                result.skipped.push_back(
                    {path, "could not be opened when its turn came" +
                               (check.playable ? juce::String() : " (" + check.problem + ")")});
                // The engine moves over a track it moved into by itself; one the render started on
                // waits for its file, so the render moves on.
                if (event.kind == TrackEvent::Kind::couldNotOpen)
                {
                    // When the last track cannot be opened, nothing is left to play, so the render
                    // ends on this frame.
                    if (event.index >= lastIndex)
                        return event.frame;
                    // Selecting the next track hands it to the engine; the render then goes on
                    // with it in the following blocks.
                    playlist.select(event.index + 1);
                }
                break;
            }
            case TrackEvent::Kind::stopped:
                if (event.reason == TrackEvent::Reason::stopMark)
                    result.stoppedAtMark = event.index + 1;
                // A stop event of any reason ends the render on its frame.
                return event.frame;
            case TrackEvent::Kind::ended:
                // After the last track the engine starts it again, on the next frame.
                if (event.index == lastIndex && !options.loop)
                    return event.frame;
                break;
            case TrackEvent::Kind::started:
            case TrackEvent::Kind::loudnessMeasured:
                break;
        }
    }
    // No event in this block ends the render.
    return std::nullopt;
}

// Returns exit code 2 for refused targets or inputs and 1 for nothing to render or a failed write.
// A stop gives 128 + signal. Every early return comes before the temporary is renamed, so the
// output is untouched.
PlaylistRenderer::Result PlaylistRenderer::run(ProgressDisplay& progress)
{
    Result result;
    // The target is checked before any input is read, so a bad output or plot path fails at once
    // with code 2.
    const auto target = OutputTarget::gather(options.output);
    if (auto error = checkTargets(target); error.isNotEmpty())
        return fail(result, 2, error);

    // The user's points are read, and the store is left exactly as it is. The renderer takes no
    // MIDI: midi.map is not even opened.
    ReelboxEngine engine(SettingsStore::Access::readOnly, ReelboxEngine::MidiMapFile::none);
    // A warning with an empty path is about the whole render and not about one file.
    if (engine.getSettingsStore().wasDamaged())
        result.warnings.push_back({{},
                                   "the plug-in's settings store does not parse; rendering without stored "
                                   "cue and loop points (the file is left as it is)"});

    progress.phase("reading the inputs");
    // collectInputs has already filled the Result with the error or stop, so its value is returned
    // as it is.
    if (!collectInputs(engine, result))
        return result;
    // After the inputs, which name an output that is one of them by a hard link as that input.
    if (auto error = OutputTarget::hardLinkRefusal(target, options.output); error.isNotEmpty())
        return fail(result, 2, error);
    if (options.normalizeLufs.has_value())
        progress.phase("measuring loudness");
    // Loudness measurement polls stopRequested and may return early, so the stop is checked right
    // after it, before the engine is prepared.
    const auto expectedSeconds = prepareTracks(engine, result);
    if (stopSignal.load() != 0)
        return stopped(result);
    prepareEngine(engine);
    const auto timelineStarts = TimelineRange::startsOf(engine, options);
    // Only as many start times are copied as both lists hold; tracks without one keep NaN.
    for (size_t i = 0; i < timelineStarts.size() && i < result.tracks.size(); ++i)
        result.tracks[i].timelineStartSeconds = timelineStarts[i];

    // Written next to the target and renamed over it at the end, so that a failure leaves nothing
    // half-written behind; hidden, so that one left by a kill is not played by the next scan.
    juce::TemporaryFile temporary(options.output, juce::TemporaryFile::useHiddenFile);
    // Declared after the temporary and before the writer: the writer writes the header into the
    // file as it goes, and the file is closed before the temporary is renamed or removed.
    CheckedFileOutput file(temporary.getFile());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    // On failure createWriter has set the error; the temporary is then removed when it goes out of
    // scope.
    if (!createWriter(file, writer, result))
        return result;

    ClipMeter clips;
    juce::int64 written = 0;
    progress.start(expectedSeconds);
    {
        // The block ends the sample writer's life before writer.reset() below destroys the
        // AudioFormatWriter it refers to.
        PcmSampleWriter samples(*writer, options.blockSize);
        if (!renderBlocks(engine, samples, clips, progress, result, written))
            return result;
    }

    writer.reset(); // completes the header
    // Closing the file is where a late write error such as a full disk shows up, so it is checked
    // before the output is replaced.
    if (file.finish().failed())
        return fail(result, 1, "write failed (disk full?): " + options.output.getFullPathName());

    if (!replaceOutput(temporary, result))
        return result;

    // The length comes from the samples written: 2,880,000 samples at 48000 Hz are 60 s.
    progress.finish((double)written / options.sampleRate);
    // Clipping and non-number samples are known only after every block has played, so these
    // warnings come last.
    addPlaybackWarnings(engine, clips, result);
    result.samplesWritten = written;
    return result;
}

void PlaylistRenderer::addPlaybackWarnings(ReelboxEngine& engine, const ClipMeter& clips,
                                           Result& result) const
{
    auto& playlist = engine.getPlaylist();
    // The loader counts the non-number samples per entry; NonNumberWarning gives an empty text
    // when there is nothing to report.
    for (int i = 0; i < playlist.size(); ++i)
        if (auto text = NonNumberWarning::text(playlist.get(i)->getNonFiniteSamples()); text.isNotEmpty())
            result.warnings.push_back({playlist.get(i)->getPath(), text});
    // The output gain is passed so the clipping warning can take the --gain setting into account.
    if (auto warning = clips.warning(options.gainDb); warning.isNotEmpty())
        result.warnings.push_back({{}, warning});
}

juce::String PlaylistRenderer::checkTargets(const OutputTarget::Facts& target) const
{
    // The output is checked first; the plot target is checked only when the output passes, so the
    // first problem found is the one reported.
    if (auto error = OutputTarget::refusal(target, options.output); error.isNotEmpty())
        return error;
    // A picture that cannot be written is known before a long render, not after it.
    if (options.plot.has_value())
        return RenderPlot::checkTarget(*options.plot);
    return {};
}

bool PlaylistRenderer::collectInputs(ReelboxEngine& engine, Result& result) const
{
    // The collector gets the stop signal so that a long folder scan can break off.
    InputCollector inputs(engine, options.output, stopSignal);
    const auto inputError = inputs.collect(options.inputs);
    // Skip notes and warnings are copied before any failure is checked, so the report lists them
    // even when collection fails.
    for (const auto& note : inputs.skipped)
        result.skipped.push_back({note.path, note.text});
    for (const auto& note : inputs.warnings)
        result.warnings.push_back({note.path, note.text});
    // An input error (code 2) takes precedence over a stop, and a stop over an empty playlist
    // (code 1).
    if (inputError.isNotEmpty())
        fail(result, 2, inputError);
    else if (inputs.wasStopped())
        stopped(result);
    else if (engine.getPlaylist().size() == 0)
        fail(result, 1, "no readable tracks to render");
    else
        return true;
    return false;
}

// Fades and loudness are set on the entries here, before the first block. This also builds one
// report row per entry in playlist order, which later lets renderBlocks index tracks by playlist
// index. Stop marks are cleared when --through-marks is given.
double PlaylistRenderer::prepareTracks(ReelboxEngine& engine, Result& result) const
{
    auto& playlist = engine.getPlaylist();
    // Fades and loudness are the entries' own, set before the first block.
    if (options.normalizeLufs.has_value())
    {
        // The files are measured before the target is set; stopRequested lets the measurement stop
        // early on a signal.
        engine.measureLoudnessNow(&stopRequested);
        engine.setLoudnessTarget(true, (float)*options.normalizeLufs);
    }
    engine.setCrossfadeSeconds((float)options.crossfadeSeconds);

    double expectedSeconds = 0.0;
    bool marked = false;
    for (int i = 0; i < playlist.size(); ++i)
    {
        auto* entry = playlist.get(i);
        // The option only fills in an entry with no stored fade (0); a stored fade is kept.
        if (options.fadeInSeconds.has_value() && entry->getFadeIn() == 0.0f)
            entry->setFadeIn((float)*options.fadeInSeconds);
        if (options.fadeOutSeconds.has_value() && entry->getFadeOut() == 0.0f)
            entry->setFadeOut((float)*options.fadeOutSeconds);
        Track track{entry->getPath(), entry->getTitle(), entry->getArtist()};
        track.fileSampleRate = (double)entry->getSampleRate();
        track.loudness = entry->getLoudness();
        track.loudnessKind = LoudnessReading::classify(track.loudness, (double)entry->getLength());
        if (options.normalizeLufs.has_value())
            track.gainDb = LoudnessGain::decibelsFor(entry->getLoudness(), entry->getTruePeak(),
                                                     (float)*options.normalizeLufs);
        result.tracks.push_back(track);
        if (auto warning = cueWarning(*entry); warning.isNotEmpty())
            result.warnings.push_back({entry->getPath(), warning});
        if (auto warning = fadeWarning(*entry); warning.isNotEmpty())
            result.warnings.push_back({entry->getPath(), warning});
        // Loops play only with --loop, so a loop without length is reported only then.
        if (auto warning = loopWarning(*entry); options.loop && warning.isNotEmpty())
            result.warnings.push_back({entry->getPath(), warning});
        // Clearing every mark keeps the engine from stopping at one.
        if (options.throughMarks)
            entry->setStopMark(false);
        // The render ends where the first marked track ends.
        if (i > 0 && playlist.get(i - 1)->hasStopMark())
            marked = true;
        if (!marked)
            expectedSeconds += juce::jmax(0.0, playedSeconds(*entry));
        if (i > 0 && !marked)
        {
            const auto join = joinInto(*playlist.get(i - 1), *entry);
            // A gap adds time and an overlap takes it away: a 0.5 s gap adds 0.5 s, and a 3 s
            // crossfade takes away 3 s.
            expectedSeconds += join.gapSeconds - join.overlapSeconds;
            if (auto warning = joinWarning(join); warning.isNotEmpty())
                result.warnings.push_back({entry->getPath(), warning});
        }
    }
    // With --loop the list repeats, so the render runs for the full --max-duration; otherwise it
    // ends at whichever comes first.
    if (options.maxSeconds.has_value())
        expectedSeconds =
            options.loop ? *options.maxSeconds : juce::jmin(expectedSeconds, *options.maxSeconds);
    return expectedSeconds;
}

TrackJoin PlaylistRenderer::joinInto(const PlaylistEntry& before, const PlaylistEntry& entry) const
{
    // Both tracks are measured from their cues, since that is the part that can overlap.
    return TrackJoin::between(options.crossfadeSeconds, options.gapSeconds, playedSeconds(before),
                              playedSeconds(entry));
}

// An overlap longer than half of what either track plays is shortened, as the engine plays it.
juce::String PlaylistRenderer::joinWarning(const TrackJoin& join) const
{
    // Only a join that TrackJoin had to shorten is reported.
    if (!join.shortened)
        return {};
    const auto requested = TrackJoin::requestedOverlap(options.crossfadeSeconds, options.gapSeconds);
    // With fades the overlap is a crossfade; without them it comes from a negative gap.
    const auto what = join.fades
                          ? "the crossfade of " + TrackFileCheck::seconds(requested) + " s"
                          : "the overlap of " + TrackFileCheck::seconds(requested) + " s (a gap below 0)";
    return what +
           " from the track before is longer than half of what one of the two plays: it is shortened to " +
           TrackFileCheck::seconds(join.overlapSeconds) + " s";
}

double PlaylistRenderer::playedSeconds(const PlaylistEntry& entry)
{
    // A cue below 0 counts as 0. A cue past the end gives a negative result, which prepareTracks
    // clamps when it sums lengths.
    return (double)entry.getLength() - juce::jmax(0.0, (double)entry.getCue());
}

void PlaylistRenderer::prepareEngine(ReelboxEngine& engine) const
{
    auto& transport = engine.getTransport();
    // The resampling quality is set before prepare() is called.
    engine.setResamplingQuality(options.quality);
    engine.prepare(options.sampleRate, options.blockSize);
    engine.getGapSeconds() = (float)options.gapSeconds;
    // As the VOL knob: decibels to a linear gain of at most 3.
    transport.outputGain = juce::jmin(3.0f, juce::Decibels::decibelsToGain((float)options.gainDb, -100.0f));
    transport.looping = options.loop;
    transport.stopped = false;
}

// Opens a 2-channel WAV writer at the output rate and bit depth on the temporary file. The
// writer's metadata carries the render marker, so a later run can recognise this file as its own.
bool PlaylistRenderer::createWriter(CheckedFileOutput& file, std::unique_ptr<juce::AudioFormatWriter>& writer,
                                    Result& result) const
{
    if (!file.openedOk())
    {
        fail(result, 1,
             "cannot write " + options.output.getFullPathName() + ": " +
                 file.getOpenStatus().getErrorMessage());
        return false;
    }
    // The stream stays in the unique_ptr until the writer exists, so it is deleted when
    // createWriterFor fails.
    auto stream = file.createStream();
    juce::WavAudioFormat wav;
    writer.reset(wav.createWriterFor(stream.get(), options.sampleRate, 2, options.bitsPerSample,
                                     RenderMarker::metadata(), 0));
    if (writer == nullptr)
    {
        fail(result, 1,
             "cannot create a WAV writer for " + juce::String(options.bitsPerSample) + "-bit output");
        return false;
    }
    // Once the writer has been created, it owns the stream, so the pointer is released here and
    // not deleted.
    stream.release();
    return true;
}

bool PlaylistRenderer::replaceOutput(juce::TemporaryFile& temporary, Result& result) const
{
    // The output may have changed during a long render: it is looked at again right before.
    const auto target = OutputTarget::gather(options.output);
    auto error = OutputTarget::refusal(target, options.output);
    // The hard-link check runs only when the basic check passes, so the first problem found is the
    // one reported.
    if (error.isEmpty())
        error = OutputTarget::hardLinkRefusal(target, options.output);
    if (error.isNotEmpty())
    {
        fail(result, 1, error);
        return false;
    }
    // The old file's mode and owner are copied onto the temporary before the rename; if that
    // fails, this is only a warning and the file is still replaced.
    if (auto warning = OutputTarget::keepAttributes(target, temporary.getFile()); warning.isNotEmpty())
        result.warnings.push_back({options.output.getFullPathName(), "replaced, but " + warning});
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        fail(result, 1, "cannot replace " + options.output.getFullPathName());
        return false;
    }
    return true;
}

// Each pass renders one block from silence and takes its track events. It then writes only the
// frames before the end or the limit. The report rows track which entry plays and where each one
// starts and ends, in output samples.
bool PlaylistRenderer::renderBlocks(ReelboxEngine& engine, PcmSampleWriter& writer, ClipMeter& clips,
                                    ProgressDisplay& progress, Result& result, juce::int64& written) const
{
    auto& playlist = engine.getPlaylist();
    // Offline: every block is exact, whatever the loader has prepared.
    TimelineRange range(options);
    range.prepare(engine);
    const ReelboxEngine::HostBlock host{(float)options.sampleRate, false,
                                        range.isActive() ? &range : nullptr};
    // With --max-duration 90 at 48000 Hz, the limit is 4,320,000 samples, and the timeline range
    // may shorten it further. Without a maximum, only the range or the end of the list stops the
    // render.
    const auto maxSamples = range.lengthWithin(
        options.maxSeconds.has_value() ? (juce::int64)std::llround(*options.maxSeconds * options.sampleRate)
                                       : std::numeric_limits<juce::int64>::max());
    const auto lastIndex = playlist.size() - 1;

    juce::AudioBuffer<float> buffer(2, options.blockSize);
    juce::MidiBuffer midi;
    std::vector<TrackEvent> events;
    events.reserve((size_t)TrackEventQueue::capacity);
    int playing = 0;
    // The first track starts at sample 0; tracks is not empty, because the playlist was not.
    result.tracks[0].startSample = 0;

    while (written < maxSamples)
    {
        if (stopSignal.load() != 0)
        {
            stopped(result);
            return false;
        }

        // Each block starts from silence.
        buffer.clear();
        // The range is moved to the next output sample before each block, so the engine plays the
        // timeline position that matches the output.
        range.moveTo(written);
        engine.render(buffer, midi, host);
        events.clear();
        engine.takeTrackEvents(events);
        // The list may be done inside the block: the render ends on that frame.
        const auto end = followEvents(engine, events, result);

        // With a block of 512 and 300 samples left, 300 are written. If the list ends at frame
        // 100, only 100 are written.
        auto count = (int)juce::jmin((juce::int64)options.blockSize, maxSamples - written);
        if (end.has_value())
            count = juce::jmin(count, *end);
        // Only the frames that are written are measured for clipping.
        clips.measure(buffer, count);
        if (!writer.write(buffer, count))
        {
            fail(result, 1, "write failed (disk full?): " + options.output.getFullPathName());
            return false;
        }
        // Only a start inside the written frames switches tracks. The track that was playing gets
        // its length from the new start: an event at frame 40 after 96,000 written samples starts
        // the new track at sample 96,040. Indexes outside the report rows are ignored.
        for (const auto& event : events)
            if (event.kind == TrackEvent::Kind::started && event.index != playing && event.frame < count &&
                juce::isPositiveAndBelow(event.index, (int)result.tracks.size()))
            {
                const auto start = written + event.frame;
                result.tracks[(size_t)playing].numSamples =
                    start - result.tracks[(size_t)playing].startSample;
                playing = event.index;
                result.tracks[(size_t)playing].startSample = start;
            }
        written += count;
        if (end.has_value())
            break;

        // Track numbers are shown from 1.
        progress.update((double)written / options.sampleRate, playing + 1, lastIndex + 1);
    }

    // The track still playing at the end gets its length here; tracks never reached keep
    // startSample -1.
    result.tracks[(size_t)playing].numSamples = written - result.tracks[(size_t)playing].startSample;
    return true;
}
