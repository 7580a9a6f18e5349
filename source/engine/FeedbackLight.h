#pragma once

#include "engine/TransportAction.h"

// The states a controller's lights can show, each through the binding of the action that toggles
// it (MIDI feedback). The order is the order in which one block's feedback messages go out.
enum FeedbackLight
{
    // Playing.
    playLight = 0,
    // Looping.
    loopLight = 1,
    // The current track's stop mark.
    stopMarkLight = 2,
    // HOST: following the host's transport.
    followHostLight = 3,
    // PREVIEW: the preview output plays.
    previewLight = 4,
    // A new state takes the next value here, with its action in actionOfLight and its state in
    // ReelboxEngine::captureFeedbackFrame.
    numFeedbackLights = 5
};

// The action whose learned binding carries a light.
constexpr int actionOfLight(int light) noexcept
{
    switch (light)
    {
        case playLight:
            return TogglePlay;
        case loopLight:
            return ToggleLoop;
        case stopMarkLight:
            return ToggleStopMark;
        case followHostLight:
            return ToggleFollowHost;
        case previewLight:
            return TogglePreview;
        default:
            return -1;
    }
}
