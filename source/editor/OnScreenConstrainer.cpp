/*
 * Limits the editor's size during a resize so that the window holding it stays within its
 * display's user area. checkBounds finds the window, frame included, and the display it is on. It
 * shrinks the requested size to what largestEditorSize allows, then lets the base constrainer
 * apply its own limits.
 */
#include "editor/OnScreenConstrainer.h"

OnScreenConstrainer::OnScreenConstrainer(juce::Component& editorToFit)
    : editor(editorToFit)
{
}

juce::Point<int> OnScreenConstrainer::largestEditorSize(juce::Rectangle<int> userArea,
                                                        juce::Rectangle<int> windowOnScreen,
                                                        juce::Point<int> editorSize,
                                                        juce::Point<int> smallest)
{
    // With the user area's right at 1920, the window's right at 1800 and an editor 1000 wide, this
    // gives 1120. A window already past the edge at 2000 gives 920, which is still held at
    // smallest.
    return {juce::jmax(smallest.x, editorSize.x + userArea.getRight() - windowOnScreen.getRight()),
            juce::jmax(smallest.y, editorSize.y + userArea.getBottom() - windowOnScreen.getBottom())};
}

void OnScreenConstrainer::checkBounds(juce::Rectangle<int>& bounds,
                                      const juce::Rectangle<int>& previousBounds,
                                      const juce::Rectangle<int>& limits, bool isStretchingTop,
                                      bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::Rectangle<int> window, userArea;
    if (findWindow(window, userArea))
    {
        const auto largest = largestEditorSize(userArea, window, {editor.getWidth(), editor.getHeight()},
                                               {getMinimumWidth(), getMinimumHeight()});
        // This only shrinks: a request under the largest size passes unchanged.
        bounds.setSize(juce::jmin(bounds.getWidth(), largest.x), juce::jmin(bounds.getHeight(), largest.y));
    }
    // The base constrainer runs after the screen limit, so its minimum and maximum sizes still
    // apply.
    juce::ComponentBoundsConstrainer::checkBounds(bounds, previousBounds, limits, isStretchingTop,
                                                  isStretchingLeft, isStretchingBottom, isStretchingRight);
}

bool OnScreenConstrainer::findWindow(juce::Rectangle<int>& windowOnScreen,
                                     juce::Rectangle<int>& userArea) const
{
    auto* top = editor.getTopLevelComponent();
    auto* peer = top->getPeer();
    if (peer == nullptr)
        return false;
    windowOnScreen = top->getScreenBounds();
    // Without the frame, the window's border would be left out of the room counted.
    if (const auto frame = peer->getFrameSizeIfPresent())
        windowOnScreen = frame->addedTo(windowOnScreen);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(windowOnScreen);
    if (display == nullptr)
        return false;
    userArea = display->userArea;
    return true;
}
