#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "common/NumberText.h"
#include "editor/TransportPanel.h"

#include <cmath>
#include <cstring>

namespace
{
// "mm:ss:mmm", with a minus in front for negative times and as many minute digits as needed.
bool isPlayTime(const juce::String& text)
{
    const auto body = text.startsWithChar('-') ? text.substring(1) : text;
    const auto parts = juce::StringArray::fromTokens(body, ":", "");
    return parts.size() == 3 && parts[0].length() >= 2 && parts[1].length() == 2 && parts[2].length() == 3 &&
           parts[0].containsOnly("0123456789") && parts[1].containsOnly("0123456789") &&
           parts[2].containsOnly("0123456789") && parts[1].getIntValue() < 60;
}
} // namespace

// Numbers as our files hold them (every time is a float widened to double), arbitrary doubles, and
// arbitrary text where a number is expected.
int fuzzNumberText(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t offset = 0; offset + sizeof(double) <= size; offset += sizeof(double))
    {
        double value;
        std::memcpy(&value, data + offset, sizeof(value));
        const auto parsed = NumberText::parse(NumberText::format(value));
        if (!std::isfinite(parsed))
            fuzzsandbox::fail("a number read back is not finite");

        float time;
        std::memcpy(&time, data + offset, sizeof(time));
        if (std::isfinite(time))
        {
            // A float written as text reads back as the same float.
            const auto back = (float)NumberText::parse(NumberText::format((double)time));
            if (back != time)
                fuzzsandbox::fail("a float does not survive being written and read");
        }
        if (!isPlayTime(TransportPanel::formatPlayTime(time)))
            fuzzsandbox::fail("a play time is not shown as minutes, seconds and milliseconds");
    }

    const auto text = juce::String::fromUTF8((const char*)data, (int)juce::jmin(size, (std::size_t)4096));
    if (!std::isfinite(NumberText::parse(text)))
        fuzzsandbox::fail("text read as a number that is not finite");
    return 0;
}
