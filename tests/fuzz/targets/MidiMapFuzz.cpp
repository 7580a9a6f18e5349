#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "engine/MidiLearnMap.h"

// midi.map as found on disk, then MIDI from the host: the first two bytes give the length of the
// file's part; the rest is a list of operations, each a control byte followed, for a message, by
// its length and its bytes.
int fuzzMidiMap(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto fileBytes = juce::jmin(size - 2, (size_t)(data[0] | (data[1] << 8)));
    const auto file = fuzzsandbox::writeInput("midi/midi.map", data + 2, fileBytes);

    {
        MidiLearnMap map(file);
        const auto* next = data + 2 + fileBytes;
        const auto* end = data + size;
        while (next < end)
        {
            const auto control = *next++;
            switch (control % 4)
            {
                case 0:
                {
                    if (next == end)
                        break;
                    const auto declaredLength = (int)(*next++ % 20);
                    const int length = juce::jmin(declaredLength, (int)(end - next));
                    if (length == 0)
                        break;
                    const juce::MidiMessage message(next, length);
                    next += length;
                    int action = -1;
                    if (map.handleMessage(message, action) && (action < 0 || action >= numLearnableActions))
                        fuzzsandbox::fail("handleMessage reported an action that does not exist");
                    break;
                }
                case 1:
                    map.learn((int)(control >> 2) % 6 - 1);
                    break;
                case 2:
                    map.setLearning((control & 4) != 0);
                    break;
                default:
                    map.setMessageKey((control >> 2) % 4, map.getMessageKey((control >> 4) % 4));
                    break;
            }
        }

        // The bindings as they stand must survive a write and a read.
        map.setLearning(false);
        map.save();
        MidiLearnMap reloaded(file);
        for (int i = 0; i < numLearnableActions; ++i)
            if (reloaded.getMessageKey(i) != map.getMessageKey(i))
                fuzzsandbox::fail("a binding did not survive a save and a load");
    }
    return 0;
}
