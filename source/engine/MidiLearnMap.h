#pragma once

#include "common/ReaderEpoch.h"
#include "engine/MidiBindingHead.h"
#include "engine/TransportAction.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

// The four MIDI bindings of the transport actions and the learn state, stored in midi.map.
//
// Threads: handleMessage() runs on the audio thread; learn(), setLearning(), save(), update() and
// the key accessors run on the message thread; isLearning() and getLearnTarget() from any thread.
//
// The audio thread never waits for the message thread and never allocates:
// - Matching reads an immutable binding table that the message thread publishes with one pointer
//   swap. A replaced table is freed on the message thread only once the audio thread has left the
//   handleMessage() call in which it could have loaded it (epoch), so a bound message always finds
//   a whole table and is never dropped.
// - Learning cannot build a table, so the audio thread writes the message into the target's
//   mailbox, fixed storage that only it writes. Its own matching prefers a mailbox key newer than
//   what the published table has folded in, so a learned key works from the next message on; the
//   message thread folds mailbox keys into a new table in update() and in its other calls.
class MidiLearnMap
{
public:
    // Reads the given midi.map (the plug-in folder's one by default). With File() there is no file:
    // nothing is read or written.
    MidiLearnMap();
    explicit MidiLearnMap(const juce::File& mapFile);
    // Writes learned bindings back when they changed.
    ~MidiLearnMap();

    MidiLearnMap(const MidiLearnMap&) = delete;
    MidiLearnMap& operator=(const MidiLearnMap&) = delete;

    // Audio thread. Returns true and sets action when the message triggers a transport action.
    // The raw form lets the caller pass a MIDI buffer's bytes as they are: building a
    // juce::MidiMessage of a long SysEx allocates.
    bool handleMessage(const juce::uint8* data, int numBytes, int& action);
    bool handleMessage(const juce::MidiMessage& message, int& action);

    // Audio thread: the start of the key that matches for the binding now (a key learned since the
    // last fold included), for MIDI feedback; empty for an unbound binding and for any action that
    // MIDI cannot learn. Never called while handleMessage() runs (one reader of the epoch).
    MidiBindingHead getBindingHead(int bindingIndex) noexcept;

    // Message thread: arms the binding of the given action in learn mode (called after the
    // transport button has performed its action).
    void learn(int action);

    // Message thread: the LEARN toggle. Switching learn mode off writes midi.map when a binding
    // was learned since the last write.
    void setLearning(bool shouldLearn);
    bool isLearning() const { return learning.load(); }
    int getLearnTarget() const { return learnTarget.load(); }
    // Any thread: the size of the last message that came while a binding was armed but was longer
    // than maxKeyBytes, so the binding stays armed; 0 when none came since it was armed or since a
    // message was learned.
    int getRejectedLearnSize() const { return rejectedLearnSize.load(); }

    // Message thread. The key text of a binding: lower-case hex bytes separated by single spaces
    // ("90 3c 64").
    juce::String getMessageKey(int bindingIndex) const;
    void setMessageKey(int bindingIndex, const juce::String& key);

    // Message thread: writes midi.map atomically (temporary file, then rename). Returns whether it
    // succeeded.
    bool save();

    // Message thread, called periodically: folds learned keys into a new table and frees the
    // tables the audio thread can no longer be reading.
    void update();

    static juce::String keyForMessage(const juce::MidiMessage& message);

    // Long enough for the SysEx a controller's buttons send. The tables and mailboxes hold this many
    // bytes per binding in fixed storage; the audio thread keeps none of it on its stack.
    static constexpr int maxKeyBytes = 512;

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

        bool matches(const juce::uint8* bytes, int numBytes) const noexcept;
    };

    // Never changed once published.
    struct BindingTable
    {
        std::array<KeyBytes, numLearnableActions> keys;
        // Per binding, the mailbox sequence this table's key already accounts for (learned keys
        // up to it are folded in or were overridden by setMessageKey).
        std::array<std::uint32_t, numLearnableActions> foldedSequence{};
    };

    // The last key learned for one binding. Written by the audio thread only (a sequence lock: the
    // sequence is odd while it writes); the message thread copies it and retries on a torn read.
    // Everything is atomic, so neither side ever sees an unguarded access.
    struct Mailbox
    {
        std::array<std::atomic<juce::uint8>, maxKeyBytes> data{};
        std::atomic<int> size{0};
        std::atomic<std::uint32_t> sequence{0};

        // Audio thread.
        void store(const juce::uint8* bytes, int numBytes) noexcept;
        bool matches(const juce::uint8* bytes, int numBytes) const noexcept;
        // Message thread: a whole copy and the sequence it belongs to.
        std::uint32_t read(KeyBytes& key) const;
    };

    struct Retired
    {
        std::unique_ptr<const BindingTable> table;
        std::uint64_t stamp;
    };

    void load(BindingTable& table);
    // Message thread. Publishes a table with every mailbox key the published one lacks and, for
    // replacedBinding (if any), the replacement; const so that getMessageKey() can fold as well.
    void fold(int replacedBinding = -1, const KeyBytes* replacement = nullptr) const;
    void collectRetired() const;
    static KeyBytes parseKey(const juce::String& key);
    static juce::String formatKey(const KeyBytes& key);

    const juce::File file;
    // Written by the message thread (fold), read by the audio thread inside epoch.
    mutable std::atomic<BindingTable*> published{nullptr};
    // Written by the audio thread only.
    std::array<Mailbox, numLearnableActions> mailboxes;
    // Entered by the audio thread in handleMessage(); stamped by the message thread.
    ReaderEpoch epoch;
    // Message thread only: replaced tables, oldest first.
    mutable std::deque<Retired> retired;
    // Message thread only: key texts as loaded or set, kept for keys that are not in the key format.
    std::array<juce::String, numLearnableActions> storedTexts;
    // Written by both threads: armed by the message thread, cleared by the audio thread on learning.
    std::atomic<int> learnTarget{-1};
    // Message thread writes, audio thread reads.
    std::atomic<bool> learning{false};
    // Set by the audio thread, cleared by both.
    std::atomic<int> rejectedLearnSize{0};
    // Set when a binding changed since midi.map was last read or written (set by both threads,
    // cleared by the message thread).
    std::atomic<bool> unsavedChanges{false};
};
