// The X11 declarations JUCE loads at run time, and the size-hint flags of Xutil.h.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/HostWindowLimits.h"

HostWindowLimits::HostWindowLimits(juce::Component& editorToFollow,
                                   const juce::ComponentBoundsConstrainer& editorLimits,
                                   juce::Component& resizeCorner)
    : editor(editorToFollow)
    , limits(editorLimits)
    , corner(resizeCorner)
{
    editor.addComponentListener(this);
    corner.addMouseListener(this, false);
    followWindow();
}

HostWindowLimits::~HostWindowLimits()
{
    if (window != nullptr)
        window->removeComponentListener(this);
    corner.removeMouseListener(this);
    editor.removeComponentListener(this);
}

void HostWindowLimits::componentParentHierarchyChanged(juce::Component&)
{
    followWindow();
}

void HostWindowLimits::componentMovedOrResized(juce::Component& component, bool, bool)
{
    // The wrapper has just given its window new bounds, and with them hints that hold only the size.
    if (&component != window)
        return;
    if (cornerResizing)
        publish(editor.getWidth(), editor.getHeight());
    else
        publishLimits();
}

void HostWindowLimits::mouseDown(const juce::MouseEvent&)
{
    stopTimer();
    cornerResizing = true;
}

void HostWindowLimits::mouseUp(const juce::MouseEvent&)
{
    // The host applies the last size asked for after the button is up.
    startTimer(500);
}

void HostWindowLimits::timerCallback()
{
    stopTimer();
    cornerResizing = false;
    publishLimits();
    // A host reads the hints again only when the editor asks for a size, and JUCE's wrapper asks only
    // when the editor's size changes: a change by one pixel and back makes it ask for the same size.
    const auto size = editor.getLocalBounds();
    editor.setSize(size.getWidth(), size.getHeight() + 1);
    editor.setSize(size.getWidth(), size.getHeight());
}

void HostWindowLimits::componentBeingDeleted(juce::Component& component)
{
    if (&component == window)
        window = nullptr;
}

void HostWindowLimits::followWindow()
{
    auto* top = editor.getTopLevelComponent();
    auto* newWindow = top != &editor ? top : nullptr;
    if (newWindow == window)
        return;
    if (window != nullptr)
        window->removeComponentListener(this);
    window = newWindow;
    if (window != nullptr)
        window->addComponentListener(this);
    publishLimits();
}

void HostWindowLimits::publish(int minimumWidth, int minimumHeight)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;

    // The limits are the editor's; the window holds it with the host's scale applied.
    const auto scale = peer->getPlatformScaleFactor();
    auto inWindowPixels = [&](int width, int height)
    {
        const auto area = window->getLocalArea(&editor, juce::Rectangle<int>(width, height));
        return juce::Point<int>(juce::roundToInt(area.getWidth() * scale),
                                juce::roundToInt(area.getHeight() * scale));
    };
    const auto minimum = inWindowPixels(minimumWidth, minimumHeight);
    const auto maximum = inWindowPixels(limits.getMaximumWidth(), limits.getMaximumHeight());

    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (auto* hints = x11->xAllocSizeHints())
    {
        // JUCE's own hint, the window's size, stays; it is also the size the host should prefer.
        const auto size = peer->getBounds();
        hints->flags = USSize | PBaseSize | PMinSize | PMaxSize;
        hints->width = hints->base_width = juce::roundToInt(size.getWidth() * scale);
        hints->height = hints->base_height = juce::roundToInt(size.getHeight() * scale);
        hints->min_width = juce::jmax(1, minimum.x);
        hints->min_height = juce::jmax(1, minimum.y);
        hints->max_width = juce::jmax(hints->min_width, maximum.x);
        hints->max_height = juce::jmax(hints->min_height, maximum.y);
        x11->xSetWMNormalHints(display, (::Window)(juce::pointer_sized_uint)peer->getNativeHandle(), hints);
        x11->xFree(hints);
        x11->xFlush(display);
    }
#endif
}
