#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <optional>

// Frame counts that SndfileAudioReader found by decoding whole files. The playlist entry, the track
// loader and the thumbnail each open a file in turn; with this they decode it to count once. A
// file is known by its path, size and modification time, so a file rewritten in place is counted
// anew.
//
// Threads: any but the audio thread (it locks).
class DecodedLengthCache
{
public:
    static DecodedLengthCache& shared();

    std::optional<juce::int64> find(const juce::File& file);
    void store(const juce::File& file, juce::int64 frames);

private:
    struct Key
    {
        juce::String path;
        juce::int64 size = 0;
        juce::int64 modified = 0;
        bool operator<(const Key& other) const;
    };
    static Key keyFor(const juce::File& file);

    // Far more files than a playlist holds; beyond it the cache starts over rather than grow.
    static constexpr size_t maxEntries = 8192;

    std::mutex lock;
    std::map<Key, juce::int64> frames;
};
