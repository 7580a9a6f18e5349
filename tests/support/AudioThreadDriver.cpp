/*
 * Plays the part of a host audio thread. Each constructor folds either an engine render with a
 * fixed HostBlock, or a processor's processBlock, into one Render callable. That callable runs on
 * a std::thread started in the initializer list. run() builds each block's MIDI from the Schedule,
 * renders, and counts blocks in atomics that other threads read. stop() clears running and joins,
 * and the destructor calls it, so the engine or processor must outlive the driver.
 */
#include "support/AudioThreadDriver.h"

// thread is declared after the atomics, so they are initialised before the thread starts and calls
// run().
AudioThreadDriver::AudioThreadDriver(ReelboxEngine& engine, ReelboxEngine::HostBlock host, int blockSize,
                                     Schedule schedule)
    : thread(
          [this, &engine, host, blockSize, schedule]
          {
              // The engine is held by reference and host is copied, so every block gets the same
              // HostBlock.
              run([&engine, host](juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
                  { engine.render(buffer, midi, host); },
                  blockSize, schedule);
          })
{
}

AudioThreadDriver::AudioThreadDriver(ReelboxProcessor& processor, int blockSize, Schedule schedule)
    : thread(
          [this, &processor, blockSize, schedule]
          {
              run([&processor](juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
                  { processor.processBlock(buffer, midi); },
                  blockSize, schedule);
          })
{
}

AudioThreadDriver::~AudioThreadDriver()
{
    stop();
}

void AudioThreadDriver::mapTransportNotes(ReelboxEngine& engine)
{
    auto& map = engine.getMidiMap();
    // These byte strings are the note-on messages run() sends: channel 1, notes 60, 62 and 64,
    // velocity 100.
    map.setMessageKey(NextTrack, "90 3c 64");
    map.setMessageKey(PreviousTrack, "90 3e 64");
    map.setMessageKey(ToggleLoop, "90 40 64");
}

void AudioThreadDriver::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void AudioThreadDriver::run(const Render& render, int blockSize, Schedule schedule)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // Block 0 sends all three notes, since 0 is a multiple of every period. With nextTrackEvery 5,
    // next-track goes out at blocks 0, 5, 10 and so on.
    for (int block = 0; running.load(); ++block)
    {
        midi.clear();
        if (block % schedule.nextTrackEvery == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        if (block % schedule.previousTrackEvery == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 62, (juce::uint8)100), 0);
        if (block % schedule.toggleLoopEvery == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8)100), 0);
        render(buffer, midi);
        // Set only after render returns, so a reader never counts a block still being rendered.
        blocksRendered = block + 1;
        // Only channel 0 is measured, over the whole block.
        if (buffer.getMagnitude(0, blockSize) > 0.0f)
            ++audibleBlocks;
        if (schedule.yieldEvery > 0 && block % schedule.yieldEvery == 0)
            std::this_thread::yield();
    }
}
