#include "editor/HoverTooltips.h"

HoverTooltips::HoverTooltips(juce::Component& editorToCover)
    : editor(editorToCover)
{
    editor.addMouseListener(this, true);
}

HoverTooltips::~HoverTooltips()
{
    editor.removeMouseListener(this);
}

juce::TooltipWindow& HoverTooltips::getWindow()
{
    if (window == nullptr)
        window = std::make_unique<juce::TooltipWindow>(&editor);
    return *window;
}

void HoverTooltips::mouseEnter(const juce::MouseEvent&)
{
    getWindow();
}

void HoverTooltips::mouseExit(const juce::MouseEvent& e)
{
    // Moving from one child to another leaves the first while the pointer is still over the editor.
    if (editor.getScreenBounds().contains(e.getScreenPosition()))
        return;
    // The event may come from the tooltip window itself, which must outlive its own dispatch.
    juce::MessageManager::callAsync(
        [self = juce::WeakReference<HoverTooltips>(this)]
        {
            if (self != nullptr && !self->editor.isMouseOver(true))
                self->window.reset();
        });
}
