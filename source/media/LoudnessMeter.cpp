#include "media/LoudnessMeter.h"

#include "common/FiniteSample.h"
#include "media/AudioFileGuard.h"

#include <ebur128.h>

#include <future>
#include <memory>
#include <vector>

namespace
{
struct StateDeleter
{
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

State createState(double sampleRate)
{
    if (!(sampleRate > 0.0) || sampleRate > 2822400.0)
        return nullptr;
    return State(ebur128_init(2, (unsigned long)sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
}

LoudnessMeter::Result finish(ebur128_state* state)
{
    LoudnessMeter::Result result;
    double loudness = 0.0;
    if (ebur128_loudness_global(state, &loudness) != EBUR128_SUCCESS)
        return result;

    double peak = 0.0;
    for (unsigned int channel = 0; channel < 2; ++channel)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak(state, channel, &channelPeak) != EBUR128_SUCCESS)
            return result;
        peak = std::max(peak, channelPeak);
    }
    // A silent file is -inf LUFS (and -inf dBTP): measured, with nothing to match.
    result.integratedLufs = (float)loudness;
    result.truePeakDb =
        peak > 0.0 ? (float)(20.0 * std::log10(peak)) : -std::numeric_limits<float>::infinity();
    result.measured = true;
    return result;
}
} // namespace

LoudnessMeter::Result LoudnessMeter::measureFile(juce::AudioFormatManager& formats, const juce::File& file,
                                                 const std::atomic<bool>* cancel)
{
    auto reader = AudioFileGuard::createCheckedReader(formats, file);
    if (reader == nullptr)
        return {};
    auto state = createState(reader->sampleRate);
    if (state == nullptr)
        return {};

    // The next chunk is decoded on a helper thread while this one is measured: a compressed file's
    // decoder and the meter's true-peak filter take about as long as each other. The reader is used
    // by one thread at a time (the future's get() hands it back).
    constexpr int chunkFrames = 65536;
    const auto length = reader->lengthInSamples;
    juce::AudioBuffer<float> current(2, chunkFrames), next(2, chunkFrames);
    auto decode = [&reader, length](juce::AudioBuffer<float>& into, juce::int64 position)
    {
        // Both channels requested: a mono file comes back on both, as the engine decodes it.
        reader->read(&into, 0, (int)juce::jmin((juce::int64)chunkFrames, length - position), position, true,
                     true);
    };

    std::vector<float> interleaved((size_t)(2 * chunkFrames));
    if (length > 0)
        decode(current, 0);
    for (juce::int64 position = 0; position < length; position += chunkFrames)
    {
        std::future<void> decoding;
        if (position + chunkFrames < length)
            decoding = std::async(std::launch::async, decode, std::ref(next), position + chunkFrames);

        const auto count = (int)juce::jmin((juce::int64)chunkFrames, length - position);
        const auto* left = current.getReadPointer(0);
        const auto* right = current.getReadPointer(1);
        // What is not a number plays as silence; the meter would make a loudness of NaN out of it.
        for (int i = 0; i < count; ++i)
        {
            interleaved[(size_t)(2 * i)] = FiniteSample::orSilence(left[i]);
            interleaved[(size_t)(2 * i + 1)] = FiniteSample::orSilence(right[i]);
        }
        const auto added = ebur128_add_frames_float(state.get(), interleaved.data(), (size_t)count);

        if (decoding.valid())
            decoding.get();
        if (added != EBUR128_SUCCESS || (cancel != nullptr && cancel->load()))
            return {};
        std::swap(current, next);
    }
    return finish(state.get());
}

LoudnessMeter::Result LoudnessMeter::measureStereo(const float* interleaved, size_t numFrames,
                                                   double sampleRate)
{
    auto state = createState(sampleRate);
    if (state == nullptr || ebur128_add_frames_float(state.get(), interleaved, numFrames) != EBUR128_SUCCESS)
        return {};
    return finish(state.get());
}
