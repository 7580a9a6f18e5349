/*
 * Builds OSC datagrams with liblo and keeps no state between calls. Each reply is a lo_message
 * filled with its arguments; finish then serialises it under the reply's address path into a
 * MemoryBlock and frees both the liblo buffer and the message. changes compares two player views
 * group by group and emits one datagram for each group that differs. stopped turns a stopped event
 * into a single reason string.
 */
#include "remote/OscStateReport.h"

#include "remote/OscAddresses.h"

#include <lo/lo.h>

#include <cstdlib>

namespace OscStateReport
{
namespace
{
// Serialises and frees the message.
juce::MemoryBlock finish(lo_message message, OscAddresses::Reply reply)
{
    // lo_message_serialise returns the buffer and writes its length into size; a null result
    // leaves the block empty, so the caller gets an empty datagram.
    std::size_t size = 0;
    void* bytes = lo_message_serialise(message, OscAddresses::pathOf(reply), nullptr, &size);
    juce::MemoryBlock block;
    if (bytes != nullptr)
        block.append(bytes, size);
    // std::free ignores null, so this line runs on both paths; the message is freed only after
    // serialisation has finished with it.
    std::free(bytes);
    lo_message_free(message);
    return block;
}

juce::MemoryBlock oneInt(OscAddresses::Reply reply, int value)
{
    auto message = lo_message_new();
    lo_message_add_int32(message, value);
    return finish(message, reply);
}
} // namespace

std::vector<juce::MemoryBlock> changes(const OscPlayerView* before, const OscPlayerView& now)
{
    std::vector<juce::MemoryBlock> messages;
    // Row and title travel in one message, so a change to either resends both; a null before sends
    // every group once.
    if (before == nullptr || before->row != now.row || before->title != now.title)
    {
        auto message = lo_message_new();
        lo_message_add_int32(message, now.row);
        lo_message_add_string(message, now.title.toRawUTF8());
        messages.push_back(finish(message, OscAddresses::trackReply));
    }
    if (before == nullptr || before->playing != now.playing)
        messages.push_back(oneInt(OscAddresses::playingReply, now.playing ? 1 : 0));
    if (before == nullptr || before->looping != now.looping)
        messages.push_back(oneInt(OscAddresses::loopingReply, now.looping ? 1 : 0));
    // While playing, the position goes out on every call even when it is unchanged; when stopped,
    // it goes out only when position or left moved.
    if (before == nullptr || now.playing || before->position != now.position || before->left != now.left)
    {
        auto message = lo_message_new();
        lo_message_add_float(message, now.position);
        lo_message_add_float(message, now.left);
        messages.push_back(finish(message, OscAddresses::positionReply));
    }
    return messages;
}

bool stopped(const TrackEvent& event, juce::MemoryBlock& message)
{
    if (event.kind != TrackEvent::Kind::stopped)
        return false;
    // Any reason other than stopMark or fadedOut is reported as "end".
    const char* reason = event.reason == TrackEvent::Reason::stopMark   ? "stopmark"
                         : event.reason == TrackEvent::Reason::fadedOut ? "fadeout"
                                                                        : "end";
    auto osc = lo_message_new();
    lo_message_add_string(osc, reason);
    message = finish(osc, OscAddresses::stoppedReply);
    return true;
}
} // namespace OscStateReport
