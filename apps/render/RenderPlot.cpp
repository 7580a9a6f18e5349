/*
 * Turns a finished render into a PNG picture. forRender converts the renderer's result into track
 * marks and gap spans, and readWaveform reads the written WAV back into one min/max range per
 * pixel column. draw then paints spans, waveform, track markers and time axis in that order, so
 * each later layer sits on top of the earlier ones. write runs reading, drawing, PNG encoding and
 * the file write in sequence and returns the first failure. Every x position comes from
 * xForSample, which scales a sample index against totalSamples.
 */
#include "render/RenderPlot.h"

#include "common/AtomicFileWriter.h"
#include "common/RegularFileInputStream.h"
#include "render/TrackFileCheck.h"

namespace
{
constexpr float titleFontHeight = 20.0f;
constexpr float labelFontHeight = 15.0f;

// Rounds to whole seconds and shows hours only from one hour on: 3725.4 s gives "1:02:05", 125.6 s
// gives "2:06".
juce::String clockText(double seconds)
{
    const auto whole = (int)std::lround(seconds);
    if (whole >= 3600)
        return juce::String::formatted("%d:%02d:%02d", whole / 3600, (whole / 60) % 60, whole % 60);
    return juce::String::formatted("%d:%02d", whole / 60, whole % 60);
}

// The tick step that puts at most about 16 labels on the axis.
double tickStep(double totalSeconds)
{
    // The first step that leaves 16 or fewer ticks wins: a 100 s render tries 1, 2 and 5 (100, 50,
    // 20 ticks) and takes 10. Renders longer than 16 × 7200 s fall through to whole hours rounded
    // up.
    const double steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    for (const auto step : steps)
        if (totalSeconds / step <= 16.0)
            return step;
    return std::ceil(totalSeconds / 16.0 / 3600.0) * 3600.0;
}

juce::Font font(float height)
{
    return juce::Font(height);
}
} // namespace

// totalSamples is at least 1, so an empty render still gives xForSample and readWaveform a nonzero
// divisor.
RenderPlot::RenderPlot(double rate, juce::int64 total)
    : sampleRate(rate)
    , totalSamples(juce::jmax((juce::int64)1, total))
{
}

RenderPlot RenderPlot::forRender(const PlaylistRenderer::Result& result, const RenderOptions& options)
{
    RenderPlot plot(options.sampleRate, result.samplesWritten);
    const auto gapSamples = (juce::int64)std::llround(options.gapSeconds * options.sampleRate);
    // True when the output reached the --max-duration length, i.e. the last written track was
    // stopped by the limit rather than ending with its gap.
    const bool cutShort =
        options.maxSeconds.has_value() &&
        result.samplesWritten >= (juce::int64)std::llround(*options.maxSeconds * options.sampleRate);

    for (size_t i = 0; i < result.tracks.size(); ++i)
    {
        const auto& track = result.tracks[i];
        // Tracks with a negative start are left out of the picture; the next track having one also
        // makes this track count as the last below.
        if (track.startSample < 0)
            continue;
        const auto title = track.title.isNotEmpty() ? track.title : juce::File(track.path).getFileName();
        // The number is the track's position in the whole list, so it still matches the list when
        // earlier tracks were skipped.
        plot.addTrack({track.startSample, juce::String((int)i + 1) + "  " + title});

        // The engine waits the gap after each track: it is the end of the track's stretch.
        const bool last = i + 1 == result.tracks.size() || result.tracks[i + 1].startSample < 0;
        if (options.loop || gapSamples <= 0 || (last && cutShort))
            continue;
        const auto end = track.startSample + track.numSamples;
        // The gap is the final gapSamples of the track's stretch, clipped to its start: a track at
        // 100000 with 150000 samples and a 24000-sample gap gets a span from 226000 to 250000.
        plot.addSpan({juce::jmax(track.startSample, end - gapSamples), end, SpanKind::gap});
    }
    return plot;
}

juce::String RenderPlot::checkTarget(const juce::File& pngFile)
{
    // Checks run in this order so the message names the first thing that stops the write: missing
    // folder, a folder in the file's place, then no write access.
    const auto folder = pngFile.getParentDirectory();
    if (!folder.isDirectory())
        return "plot folder does not exist: " + folder.getFullPathName();
    if (pngFile.isDirectory())
        return "plot is a folder: " + pngFile.getFullPathName();
    if (!folder.hasWriteAccess())
        return "cannot write to the plot folder: " + folder.getFullPathName();
    return {};
}

int RenderPlot::xForSample(juce::int64 sample) const
{
    // Samples outside the output are clamped, so anything past the end lands on plotRight; half of
    // totalSamples gives 10 + 790 = 800.
    const auto fraction = (double)juce::jlimit((juce::int64)0, totalSamples, sample) / (double)totalSamples;
    return plotLeft + (int)std::lround(fraction * (plotRight - plotLeft));
}

juce::Result RenderPlot::readWaveform(const juce::File& wavFile, const StopQuery& shouldStop)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(RegularFileInputStream::open(wavFile).release(), true));
    if (reader == nullptr)
        return juce::Result::fail("cannot read " + wavFile.getFullPathName());

    const auto columns = plotRight - plotLeft;
    peaks.assign((size_t)columns, {});
    // seen lets a column's first range replace the zero default instead of being unioned with it,
    // which would pull every column's range out to include 0.
    std::vector<bool> seen((size_t)columns, false);
    // Reads no more than totalSamples, so a file longer than the render cannot map to a column
    // past the last one.
    const auto length = juce::jmin(reader->lengthInSamples, totalSamples);
    constexpr int chunk = 1 << 16;
    juce::AudioBuffer<float> buffer((int)reader->numChannels, chunk);

    for (juce::int64 first = 0; first < length; first += chunk)
    {
        // A long render's picture takes seconds to read: a stop is not kept waiting for it.
        if (shouldStop && shouldStop())
            return juce::Result::fail("stopped");
        const auto count = (int)juce::jmin((juce::int64)chunk, length - first);
        if (!reader->read(&buffer, 0, count, first, true, true))
            return juce::Result::fail("cannot read " + wavFile.getFullPathName());

        for (int done = 0; done < count;)
        {
            // With 1580 columns and 3160000 samples each column holds 2000 samples: sample 5000 is
            // in column 2, which ends at 6000, so the run is 1000.
            const auto column = (int)((first + done) * columns / totalSamples);
            const auto columnEnd = (juce::int64)(column + 1) * totalSamples / columns;
            // The samples of this chunk that fall into this column: at least one.
            const auto run =
                (int)juce::jlimit((juce::int64)1, (juce::int64)(count - done), columnEnd - (first + done));
            // Channels are merged into one range, so the picture shows the widest swing of any
            // channel.
            auto found = juce::FloatVectorOperations::findMinAndMax(buffer.getReadPointer(0, done), run);
            for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
                found = found.getUnionWith(
                    juce::FloatVectorOperations::findMinAndMax(buffer.getReadPointer(channel, done), run));
            auto& peak = peaks[(size_t)column];
            peak = seen[(size_t)column] ? peak.getUnionWith(found) : found;
            seen[(size_t)column] = true;
            done += run;
        }
    }
    return juce::Result::ok();
}

juce::Image RenderPlot::draw() const
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(backgroundArgb));
    drawSpans(g);
    drawWaveform(g);
    drawTracks(g);
    drawTimeAxis(g);
    return image;
}

void RenderPlot::drawSpans(juce::Graphics& g) const
{
    g.setFont(font(labelFontHeight));
    for (const auto& span : spans)
    {
        const auto left = xForSample(span.startSample);
        // A span always gets at least one pixel, so very short gaps stay visible.
        const auto right = juce::jmax(left + 1, xForSample(span.endSample));
        const bool gap = span.kind == SpanKind::gap;
        g.setColour(juce::Colour(gap ? gapArgb : crossfadeArgb));
        g.fillRect(left, waveTop, right - left, waveBottom - waveTop);

        const auto label = (gap ? "gap " : "crossfade ") +
                           TrackFileCheck::seconds((double)(span.endSample - span.startSample) / sampleRate) +
                           " s";
        // The length label is drawn only when it fits inside the shaded span with 6 pixels to
        // spare.
        if (g.getCurrentFont().getStringWidth(label) + 6 <= right - left)
        {
            g.setColour(juce::Colour(textArgb).withAlpha(0.8f));
            g.drawText(label, left, waveBottom - 22, right - left, 20, juce::Justification::centred, false);
        }
    }
}

void RenderPlot::drawWaveform(juce::Graphics& g) const
{
    const auto middle = (waveTop + waveBottom) / 2;
    const auto halfHeight = (float)(waveBottom - waveTop) / 2.0f;
    g.setColour(juce::Colour(waveformArgb).withAlpha(0.35f));
    g.drawHorizontalLine(middle, (float)plotLeft, (float)plotRight);

    g.setColour(juce::Colour(waveformArgb));
    for (size_t column = 0; column < peaks.size(); ++column)
    {
        const auto range = peaks[column];
        // A zero range is either a column that got no samples or digital silence; both leave only
        // the centre line.
        if (range.getStart() == 0.0f && range.getEnd() == 0.0f)
            continue;
        // y grows downward, so the highest sample gives the top edge. Values are clamped to ±1 so
        // that clipped audio stays inside the wave area.
        const auto top = (float)middle - juce::jlimit(-1.0f, 1.0f, range.getEnd()) * halfHeight;
        const auto bottom = (float)middle - juce::jlimit(-1.0f, 1.0f, range.getStart()) * halfHeight;
        // A quiet column still shows as one pixel.
        g.fillRect(juce::Rectangle<float>((float)(plotLeft + (int)column), std::floor(top), 1.0f,
                                          juce::jmax(1.0f, std::ceil(bottom) - std::floor(top))));
    }
}

void RenderPlot::drawTracks(juce::Graphics& g) const
{
    g.setFont(font(titleFontHeight));
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto x = xForSample(tracks[i].startSample);
        g.setColour(juce::Colour(markerArgb));
        // The marker runs from the image top through both title rows down to the axis.
        g.fillRect(x, 0, 2, waveBottom);

        // Titles take two rows in turn, so that each has the room up to the next-but-one start.
        const auto row = (int)(i % 2);
        const auto nextInRow = i + 2 < tracks.size() ? xForSample(tracks[i + 2].startSample) : width;
        const auto textWidth = juce::jmin(nextInRow, width) - x - 12;
        if (textWidth < 12)
            continue;
        g.setColour(juce::Colour(textArgb));
        g.drawText(tracks[i].title, x + 6, row * titleRowHeight + 4, textWidth, titleRowHeight - 4,
                   juce::Justification::centredLeft, true);
    }
}

void RenderPlot::drawTimeAxis(juce::Graphics& g) const
{
    const auto totalSeconds = (double)totalSamples / sampleRate;
    const auto step = tickStep(totalSeconds);
    g.setColour(juce::Colours::lightgrey);
    g.drawHorizontalLine(waveBottom, (float)plotLeft, (float)plotRight);
    g.setFont(font(labelFontHeight));

    // The small tolerance keeps the final tick when the total is an exact multiple of the step but
    // the sum of steps drifts by rounding.
    for (double seconds = 0.0; seconds <= totalSeconds + 1.0e-9; seconds += step)
    {
        const auto x = xForSample((juce::int64)std::llround(seconds * sampleRate));
        g.fillRect(x, waveBottom, 1, 6);
        const auto label = clockText(seconds);
        const auto labelWidth = g.getCurrentFont().getStringWidth(label) + 4;
        // Labels are centred on their tick but pushed inside the image at either edge.
        const auto left = juce::jlimit(0, width - labelWidth, x - labelWidth / 2);
        g.drawText(label, left, waveBottom + 8, labelWidth, 20, juce::Justification::centred, false);
    }
}

juce::Result RenderPlot::write(const juce::File& wavFile, const juce::File& pngFile,
                               const StopQuery& shouldStop)
{
    // A failed or stopped read returns before anything is encoded, so the PNG file is not touched.
    if (auto read = readWaveform(wavFile, shouldStop); read.failed())
        return read;

    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(draw(), bytes))
        return juce::Result::fail("cannot encode the plot");
    if (!AtomicFileWriter::write(pngFile, bytes.getData(), bytes.getDataSize()))
        return juce::Result::fail("cannot write " + pngFile.getFullPathName());
    return juce::Result::ok();
}
