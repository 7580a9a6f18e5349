#pragma once

#include "engine/ReelboxEngine.h"
#include "plugin/ReelboxProcessor.h"

#include <atomic>
#include <functional>
#include <thread>

// A host's audio thread for tests that change the player from another thread meanwhile: it renders
// blocks without pause from construction until stop(), sending the note-on messages that
// mapTransportNotes binds (note 60 next track, 62 previous track, 64 loop) every so many blocks.
// It plays an engine with what the host tells each block, or a processor through processBlock.
class AudioThreadDriver
{
public:
    struct Schedule
    {
        int nextTrackEvery;
        int previousTrackEvery;
        int toggleLoopEvery;
        // 0: never; otherwise the thread yields after every that many blocks, so that the other
        // threads of a small machine get their turn.
        int yieldEvery = 0;
    };

    AudioThreadDriver(ReelboxEngine& engine, ReelboxEngine::HostBlock host, int blockSize, Schedule schedule);
    AudioThreadDriver(ReelboxProcessor& processor, int blockSize, Schedule schedule);
    ~AudioThreadDriver();

    // Binds the notes the driver sends to the transport actions they stand for.
    static void mapTransportNotes(ReelboxEngine& engine);

    // Ends the thread and waits for it.
    void stop();

    int getBlocksRendered() const { return blocksRendered.load(); }
    // Blocks whose left channel was not silent.
    int getAudibleBlocks() const { return audibleBlocks.load(); }

private:
    using Render = std::function<void(juce::AudioBuffer<float>&, juce::MidiBuffer&)>;
    void run(const Render& render, int blockSize, Schedule schedule);

    std::atomic<bool> running{true};
    std::atomic<int> blocksRendered{0};
    std::atomic<int> audibleBlocks{0};
    std::thread thread;
};
