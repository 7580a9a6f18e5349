#include "render/PlaylistRenderer.h"

#include "plugin/ReplayProcessor.h"

std::atomic<bool> PlaylistRenderer::interrupted{false};

namespace
{
PlaylistRenderer::Result failure(int exitCode, const juce::String& message)
{
    PlaylistRenderer::Result result;
    result.exitCode = exitCode;
    result.error = message;
    return result;
}

juce::String timeText(juce::int64 samples, double sampleRate)
{
    const auto seconds = (double)samples / sampleRate;
    const auto millis = (juce::int64)std::llround(seconds * 1000.0);
    return juce::String::formatted("%02d:%02d.%03d", (int)(millis / 60000), (int)((millis / 1000) % 60),
                                   (int)(millis % 1000));
}

// Adds the inputs in order; the playlist file case accepts exactly one input.
juce::String addInputs(ReplayProcessor& processor, const juce::StringArray& inputs,
                       std::vector<PlaylistRenderer::Skipped>& skipped)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (inputs.size() == 1 && inputs[0].endsWithIgnoreCase(".xml"))
    {
        const auto playlist = cwd.getChildFile(inputs[0]);
        if (!playlist.existsAsFile())
            return "playlist not found: " + playlist.getFullPathName();
        if (!processor.loadPlaylist(playlist))
            return "not a playlist (expected <playlist><file name=\"...\"/></playlist>): " +
                   playlist.getFullPathName();
        return {};
    }

    for (const auto& input : inputs)
    {
        const auto file = cwd.getChildFile(input);
        if (file.isDirectory())
        {
            processor.addDirectory(file);
            continue;
        }
        const auto before = processor.getNumEntries();
        processor.addFile(file);
        if (processor.getNumEntries() == before)
            skipped.push_back({file.getFullPathName(), "not a WAV or AIFF file name"});
    }
    return {};
}

juce::String checkOutputFolder(const juce::File& output)
{
    const auto folder = output.getParentDirectory();
    if (!folder.isDirectory())
        return "output folder does not exist: " + folder.getFullPathName();
    if (output.isDirectory())
        return "output is a folder: " + output.getFullPathName();
    if (!folder.hasWriteAccess())
        return "cannot write to the output folder: " + folder.getFullPathName();
    return {};
}
} // namespace

PlaylistRenderer::PlaylistRenderer(const RenderOptions& renderOptions)
    : options(renderOptions)
{
}

PlaylistRenderer::Result PlaylistRenderer::run(ProgressDisplay& progress)
{
    if (auto error = checkOutputFolder(options.output); error.isNotEmpty())
        return failure(2, error);

    Result result;
    ReplayProcessor processor;
    if (auto error = addInputs(processor, options.inputs, result.skipped); error.isNotEmpty())
        return failure(2, error);

    // An unreadable track would keep the engine silent on it for ever: take it out and say so.
    for (int i = processor.getNumEntries(); --i >= 0;)
    {
        auto* entry = processor.getEntry(i);
        if (entry->getSampleRate() <= 0.0f)
        {
            result.skipped.insert(result.skipped.begin(),
                                  {entry->getPath(), "cannot be read as WAV or AIFF"});
            processor.removeEntry(i);
        }
    }
    if (processor.getNumEntries() == 0)
        return failure(1, "no readable tracks to render");

    double expectedSeconds = 0.0;
    for (int i = 0; i < processor.getNumEntries(); ++i)
    {
        auto* entry = processor.getEntry(i);
        result.tracks.push_back({entry->getPath(), entry->getTitle(), entry->getArtist()});
        expectedSeconds +=
            juce::jmax(0.0, (double)entry->getLength() - (double)entry->getCue() + options.gapSeconds);
    }
    if (options.maxSeconds.has_value())
        expectedSeconds =
            options.loop ? *options.maxSeconds : juce::jmin(expectedSeconds, *options.maxSeconds);

    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(options.sampleRate, options.blockSize);
    processor.prepareToPlay(options.sampleRate, options.blockSize);
    processor.setParameterValue(ReplayProcessor::delayParameterIndex, (float)options.gapSeconds);
    // As the VOL knob: decibels to a linear gain of at most 3.
    processor.outputGain = juce::jmin(3.0f, juce::Decibels::decibelsToGain((float)options.gainDb, -100.0f));
    processor.looping = options.loop;
    processor.stopped = false;

    // Written next to the target and renamed over it at the end, so that a failure leaves nothing
    // half-written behind.
    juce::TemporaryFile temporary(options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
        if (!stream->openedOk())
            return failure(1, "cannot write " + options.output.getFullPathName() + ": " +
                                  stream->getStatus().getErrorMessage());
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), options.sampleRate, 2, options.bitsPerSample, {}, 0));
        if (writer == nullptr)
            return failure(1, "cannot create a WAV writer for " + juce::String(options.bitsPerSample) +
                                  "-bit output");
        stream.release();
    }

    const auto maxSamples = options.maxSeconds.has_value()
                                ? (juce::int64)std::llround(*options.maxSeconds * options.sampleRate)
                                : std::numeric_limits<juce::int64>::max();
    const auto lastIndex = processor.getNumEntries() - 1;

    juce::AudioBuffer<float> buffer(2, options.blockSize);
    juce::MidiBuffer midi;
    juce::int64 written = 0;
    int playing = 0;
    result.tracks[0].startSample = 0;
    progress.start(expectedSeconds);

    while (written < maxSamples)
    {
        if (interrupted.load())
            return failure(130, "interrupted; no output written");

        const auto* before = processor.getCurrentEntry();
        const bool hadSource = before != nullptr && before->getSource() != nullptr;

        buffer.clear();
        processor.processBlock(buffer, midi);

        const auto count = (int)juce::jmin((juce::int64)options.blockSize, maxSamples - written);
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, count))
            return failure(1, "write failed (disk full?): " + options.output.getFullPathName());
        written += count;

        auto* current = processor.getCurrentEntry();
        const auto index = processor.getCurrentIndex();
        if (index != playing)
        {
            result.tracks[(size_t)playing].numSamples = written - result.tracks[(size_t)playing].startSample;
            playing = index;
            result.tracks[(size_t)playing].startSample = written;
        }
        else if (current != nullptr && current->getSource() == nullptr && !options.loop)
        {
            // The last track reached its end plus the gap: the engine closed it and would start
            // it again.
            if (hadSource && index == lastIndex)
                break;

            // The file went away after it was added: the engine would wait on it for ever.
            if (!hadSource)
            {
                result.skipped.push_back({current->getPath(), "could not be opened when its turn came"});
                if (index == lastIndex)
                    break;
                processor.selectTrack(index + 1);
            }
        }

        progress.update((double)written / options.sampleRate, playing + 1, lastIndex + 1);
    }

    result.tracks[(size_t)playing].numSamples = written - result.tracks[(size_t)playing].startSample;
    writer.reset(); // flushes and completes the header

    if (!temporary.overwriteTargetFileWithTemporary())
        return failure(1, "cannot replace " + options.output.getFullPathName());

    progress.finish((double)written / options.sampleRate);
    result.samplesWritten = written;
    return result;
}

juce::String PlaylistRenderer::formatReport(const Result& result, double sampleRate, const juce::File& output)
{
    juce::String text;
    text << juce::String::formatted("%3s  %-9s  %-9s  %-28s  %s\n", "#", "start", "length", "title",
                                    "artist");
    int number = 0;
    for (const auto& track : result.tracks)
    {
        ++number;
        const auto title = track.title.isNotEmpty() ? track.title : juce::File(track.path).getFileName();
        if (track.startSample < 0)
        {
            text << juce::String::formatted("%3d  %-9s  %-9s  ", number, "-", "-")
                 << title.paddedRight(' ', 28) << "  " << track.artist << "  (not reached)\n";
            continue;
        }
        text << juce::String::formatted("%3d  ", number)
             << timeText(track.startSample, sampleRate).paddedRight(' ', 9) << "  "
             << timeText(track.numSamples, sampleRate).paddedRight(' ', 9) << "  "
             << title.paddedRight(' ', 28) << "  " << track.artist << "\n";
    }
    for (const auto& skipped : result.skipped)
        text << "skipped: " << skipped.path << " (" << skipped.reason << ")\n";
    text << "wrote " << timeText(result.samplesWritten, sampleRate) << " to " << output.getFullPathName()
         << "\n";
    return text;
}
