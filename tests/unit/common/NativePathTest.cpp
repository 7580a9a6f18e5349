/*
 * Checks that NativePath::fromNative turns a path's bytes into a juce::String and that toNative
 * gives back exactly those bytes. Valid UTF-8 reads as its characters. As the table shows, each
 * byte outside a valid sequence comes back as the one code unit 0xDC00 plus that byte. This covers
 * overlong forms, encoded surrogates and values beyond the Unicode range.
 */
#include "common/NativePath.h"

#include <gtest/gtest.h>

#include <string>

TEST(NativePath, EveryNameComesBackAsItsOwnBytes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        juce::String text; // what a juce::String holds for them
    };
    const Case cases[] = {
        {"ASCII", "/music/a.wav", "/music/a.wav"},
        {"UTF-8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5",
         juce::String::fromUTF8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5")},
        {"Latin-1", "caf\xe9.wav", juce::String("caf") + juce::String::charToString(0xdce9) + ".wav"},
        {"a lone continuation byte", "\x80", juce::String::charToString(0xdc80)},
        {"a cut sequence at the end", "a\xe2\x82",
         juce::String("a") + juce::String::charToString(0xdce2) + juce::String::charToString(0xdc82)},
        {"an overlong slash", "\xc0\xaf",
         juce::String::charToString(0xdcc0) + juce::String::charToString(0xdcaf)},
        {"an encoded surrogate", "\xed\xb3\xa9",
         juce::String::charToString(0xdced) + juce::String::charToString(0xdcb3) +
             juce::String::charToString(0xdca9)},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80",
         juce::String::charToString(0xdcf4) + juce::String::charToString(0xdc90) +
             juce::String::charToString(0xdc80) + juce::String::charToString(0xdc80)},
    };
    for (const auto& c : cases)
    {
        const auto text = NativePath::fromNative(c.bytes);
        EXPECT_EQ(text, c.text) << c.name;
        // The resulting text must itself be valid UTF-8, even when it came from bytes that were
        // not.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.toRawUTF8(), (int)text.getNumBytesAsUTF8()))
            << c.name;
        EXPECT_EQ(NativePath::toNative(text), c.bytes) << c.name;
    }
}
