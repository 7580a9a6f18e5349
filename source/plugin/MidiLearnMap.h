#pragma once

#include "plugin/TransportAction.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The four MIDI bindings of the transport actions and the learn state, stored in midi.map.
//
// Threads: handleMessage() runs on the audio thread; learn(), setLearning(), save() and the
// accessors run on the message thread. A binding's key is kept as raw message bytes in fixed
// storage so that storing a learned message never allocates; the bytes are guarded by bindingLock,
// which the audio thread only ever try-locks (a message that meets a busy lock is not learned; the
// target stays armed for the next one).
class MidiLearnMap
{
public:
    // Reads the given midi.map (the plug-in folder's one by default).
    MidiLearnMap();
    explicit MidiLearnMap(const juce::File& mapFile);
    // Writes learned bindings back when they changed.
    ~MidiLearnMap();

    // Audio thread. Returns true and sets action when the message triggers a transport action.
    bool handleMessage(const juce::MidiMessage& message, int& action);

    // Message thread: arms the binding of the given action in learn mode (called after the
    // transport button has performed its action).
    void learn(int action);

    // Message thread: the LEARN toggle. Switching learn mode off writes midi.map when a binding
    // was learned since the last write.
    void setLearning(bool shouldLearn);
    bool isLearning() const { return learning.load(); }
    int getLearnTarget() const { return learnTarget.load(); }

    // The key text of a binding: lower-case hex bytes separated by single spaces ("90 3c 64").
    juce::String getMessageKey(int bindingIndex) const;
    void setMessageKey(int bindingIndex, const juce::String& key);

    // Writes midi.map atomically (temporary file, then rename). Returns whether it succeeded.
    bool save();

    static juce::String keyForMessage(const juce::MidiMessage& message);

    static constexpr int maxKeyBytes = 16;

private:
    // A binding's key as raw message bytes, so that matching and learning on the audio thread
    // neither allocate nor format text.
    struct KeyBytes
    {
        std::array<juce::uint8, maxKeyBytes> data{};
        int size = 0;
        // False for an unbound binding and for a stored key text that is not in the key format
        // (such a key never matches, but its text is written back unchanged).
        bool valid = false;
    };

    void load();
    static KeyBytes parseKey(const juce::String& key);
    static juce::String formatKey(const KeyBytes& key);

    const juce::File file;
    // Guarded by bindingLock; the audio thread only try-locks it.
    std::array<KeyBytes, numTransportActions> keys;
    // Message thread: key texts as loaded, kept for keys that are not in the key format.
    std::array<juce::String, numTransportActions> storedTexts;
    mutable juce::SpinLock bindingLock;
    std::atomic<int> learnTarget{-1};
    std::atomic<bool> learning{false};
    // Set when a binding changed since midi.map was last read or written.
    std::atomic<bool> unsavedChanges{false};
};
