#pragma once

#include "render/PlaylistRenderer.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// A picture of a rendered file for a person to look at: its waveform over time, a line and the
// title where each track starts, the gaps (and crossfades) shaded, and a time axis. Drawn at
// 1600 x 400 pixels with JUCE's image classes, in the plug-in's colours.
//
// The waveform is read back from the written file, so the picture shows what is in it, whatever
// processing happened on the way.
//
// Threads: any; one object per picture.
class RenderPlot
{
public:
    enum class SpanKind
    {
        gap,
        crossfade
    };

    struct Span
    {
        juce::int64 startSample = 0;
        juce::int64 endSample = 0;
        SpanKind kind = SpanKind::gap;
    };

    struct TrackMark
    {
        juce::int64 startSample = 0;
        juce::String title;
    };

    // Geometry, so that a reader of the picture knows where to look.
    static constexpr int width = 1600;
    static constexpr int height = 400;
    static constexpr int plotLeft = 10;
    static constexpr int plotRight = width - 10;
    static constexpr int titleRowHeight = 28;
    static constexpr int waveTop = 2 * titleRowHeight + 8;
    static constexpr int waveBottom = height - 44;

    static constexpr juce::uint32 backgroundArgb = 0xff102030; // the plug-in window's base colour
    static constexpr juce::uint32 waveformArgb = 0xffadd8e6;   // the waveform view's light blue
    static constexpr juce::uint32 markerArgb = 0xffffa500;     // the orange of the plug-in's accents
    static constexpr juce::uint32 gapArgb = 0xff2c4560;
    static constexpr juce::uint32 crossfadeArgb = 0xff5a3a68;
    static constexpr juce::uint32 textArgb = 0xffffffff;

    RenderPlot(double sampleRate, juce::int64 totalSamples);

    void addTrack(const TrackMark& track) { tracks.push_back(track); }
    void addSpan(const Span& span) { spans.push_back(span); }

    // The tracks and gaps of a finished render, the gaps being the engine's gap after each track
    // (none in loop mode; none after a track cut short by --max-duration).
    static RenderPlot forRender(const PlaylistRenderer::Result& result, const RenderOptions& options);

    // Why the picture could not be written there, before anything is rendered; empty when it can.
    static juce::String checkTarget(const juce::File& pngFile);

    // The x coordinate of a sample of the output.
    int xForSample(juce::int64 sample) const;

    // Asked between chunks of the file; true abandons the picture.
    using StopQuery = std::function<bool()>;

    // Reads the peaks of the written file, one pair per pixel column.
    juce::Result readWaveform(const juce::File& wavFile, const StopQuery& shouldStop = {});

    juce::Image draw() const;

    // Reads the waveform from the file, draws and writes the PNG (replaced whole, or left as it was:
    // also when stopped).
    juce::Result write(const juce::File& wavFile, const juce::File& pngFile,
                       const StopQuery& shouldStop = {});

private:
    void drawSpans(juce::Graphics& g) const;
    void drawWaveform(juce::Graphics& g) const;
    void drawTracks(juce::Graphics& g) const;
    void drawTimeAxis(juce::Graphics& g) const;

    const double sampleRate;
    const juce::int64 totalSamples;
    std::vector<TrackMark> tracks;
    std::vector<Span> spans;
    std::vector<juce::Range<float>> peaks; // per column, from the lowest to the highest sample
};
