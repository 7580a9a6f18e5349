// A host in a process of its own that edits a file's points and then idles until it is killed: the
// road of a user whose host crashes a moment after editing. The test that starts it gives it the
// sandboxed HOME, kills it with SIGKILL and reads data.xml.
//
// Usage: reelbox-point-editing-host <audio file> <file written once every edit is made>

#include "plugin/ReelboxProcessor.h"
#include "support/PointEditScript.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// A few edits a second, as a hand makes them, with the message loop (and the processor's timer)
// running between them; then the marker file says they are made.
class EditingHand : private juce::Timer
{
public:
    EditingHand(ReelboxProcessor& processorToEdit, juce::File marker)
        : processor(processorToEdit)
        , editsMade(std::move(marker))
    {
        startTimer(150);
    }

private:
    void timerCallback() override
    {
        if (next == pointEditScript::edits.size())
        {
            stopTimer();
            editsMade.replaceWithText("edits made");
            return;
        }
        pointEditScript::apply(pointEditScript::edits[next++], *processor.getEntry(0));
        processor.wakeLoader();
    }

    ReelboxProcessor& processor;
    const juce::File editsMade;
    size_t next = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: reelbox-point-editing-host <audio file> <edits-made file>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    auto* messages = juce::MessageManager::getInstance();

    ReelboxProcessor processor;
    processor.addFile(juce::File(juce::String::fromUTF8(argv[1])));
    auto* entry = processor.getEntry(0);
    if (entry == nullptr || !entry->isReadable())
    {
        std::fprintf(stderr, "reelbox-point-editing-host: cannot read %s\n", argv[1]);
        return 1;
    }

    const EditingHand hand(processor, juce::File(juce::String::fromUTF8(argv[2])));
    // Runs until killed: a crashed host never reaches the processor's destructor.
    messages->runDispatchLoop();
    return 0;
}
