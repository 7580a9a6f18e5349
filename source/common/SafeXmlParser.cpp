#include "common/SafeXmlParser.h"

#include "common/RegularFileInputStream.h"

#include <cstring>

namespace
{
// JUCE's parser descends one call per nesting level: a document of nothing but "<a>" overflows
// the stack long before it reaches the size limit. Our files nest two levels deep.
constexpr int maxNestingDepth = 64;

// Steps `p` from the "<" of an opening tag past its ">"; `closesItself` tells "<.../>". True when a
// "<" comes first, in an attribute value or not.
bool openTagHasUnsafeMarkup(const char*& p, bool& closesItself)
{
    char previous = 0;
    for (++p; *p != 0 && *p != '>'; ++p)
    {
        if (*p == '<')
            return true;
        if (*p == '"' || *p == '\'')
        {
            // XML allows no "<" in an attribute value, and JUCE's parser may not agree with us on
            // where a broken value ends.
            const auto quote = *p;
            for (++p; *p != 0 && *p != quote; ++p)
                if (*p == '<')
                    return true;
            if (*p == 0)
                break;
        }
        previous = *p;
    }
    closesItself = previous == '/';
    if (*p != 0)
        ++p;
    return false;
}

// Follows the tags as JUCE's parser does and refuses what it cannot parse safely:
//  - nesting deeper than maxNestingDepth (an element opens at "<name" and closes at "</" or "/>");
//  - a "<" that starts neither a name, a closing tag, a comment nor a CDATA section: this refuses a
//    document type or entity declaration ("<!DOCTYPE", "<!ENTITY", in any case) wherever it is
//    markup, while the same words in a comment, a CDATA section or a value are left alone;
//  - a processing instruction anywhere but at the start: JUCE skips comments and processing
//    instructions wherever it skips blanks, even right after a "<", and can then loop for ever.
// Works on the raw bytes: every marker is ASCII, and stepping by characters could run past the end
// of text that ends inside a broken UTF-8 sequence.
bool hasUnsafeMarkup(const juce::String& text)
{
    const char* p = text.toRawUTF8();
    int depth = 0;

    const auto startsWith = [&p](const char* marker)
    { return std::strncmp(p, marker, std::strlen(marker)) == 0; };
    const auto skipPast = [&p](const char* terminator)
    {
        const auto* found = std::strstr(p, terminator);
        p = found != nullptr ? found + std::strlen(terminator) : p + std::strlen(p);
    };
    const auto isNameStart = [](char c)
    { return juce::CharacterFunctions::isLetterOrDigit((juce::juce_wchar)c) || c == '_' || c == ':'; };

    // The XML declaration, after blanks and a byte-order mark.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    if (startsWith("<?xml"))
        skipPast("?>");

    while (*p != 0)
    {
        if (*p != '<')
            ++p;
        else if (startsWith("<!--"))
            skipPast("-->");
        else if (startsWith("<![CDATA["))
            skipPast("]]>");
        else if (startsWith("</"))
        {
            // Never below zero: closing tags that close nothing must not pay for deeper nesting later.
            depth = juce::jmax(0, depth - 1);
            skipPast(">");
        }
        else if (!isNameStart(p[1]))
            return true;
        else
        {
            if (++depth > maxNestingDepth)
                return true;
            bool closesItself = false;
            if (openTagHasUnsafeMarkup(p, closesItself))
                return true;
            if (closesItself)
                depth = juce::jmax(0, depth - 1);
        }
    }
    return false;
}

// JUCE's parser steps past the end of the text after a character reference cut short ("&#x" at the
// end) and turns out-of-range references into characters no string may hold. XML allows "&" only in
// the five named references and in character references, and our writers produce nothing else.
bool hasBrokenReference(const juce::String& text)
{
    for (const char* p = std::strchr(text.toRawUTF8(), '&'); p != nullptr; p = std::strchr(p + 1, '&'))
    {
        const auto* q = p + 1;
        bool named = false;
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            named = named || juce::CharacterFunctions::compareIgnoreCaseUpTo(juce::CharPointer_ASCII(q),
                                                                             juce::CharPointer_ASCII(name),
                                                                             (int)std::strlen(name)) == 0;
        if (named)
            continue;
        if (*q++ != '#')
            return true;

        const bool hex = *q == 'x' || *q == 'X';
        if (hex)
            ++q;
        juce::int64 code = 0;
        int digits = 0;
        for (; *q != ';'; ++q)
        {
            const int digit =
                hex ? juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)(juce::uint8)*q)
                    : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
            if (digit < 0 || ++digits > 7)
                return true;
            code = code * (hex ? 16 : 10) + digit;
        }
        if (digits == 0 || code < 1 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return true;
    }
    return false;
}

// XML allows an attribute once per element; JUCE's parser keeps every copy, and whoever copies the
// attributes one by one onto another element ends up with the last copy while every reader sees the
// first. Only the first copy stays, which is the one readers see.
void dropRepeatedAttributes(juce::XmlElement& element)
{
    bool repeated = false;
    juce::StringArray names, values;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName(i);
        if (names.contains(name))
        {
            repeated = true;
            continue;
        }
        names.add(name);
        values.add(element.getAttributeValue(i));
    }

    if (repeated)
    {
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute(names[i], values[i]);
    }

    for (auto* child : element.getChildIterator())
        dropRepeatedAttributes(*child);
}
} // namespace

std::unique_ptr<juce::XmlElement> SafeXmlParser::parseFile(const juce::File& file, juce::int64 maxBytes)
{
    // Only a regular file, opened without waiting: a FIFO or a device in the file's place would
    // block the open or never end.
    juce::MemoryBlock bytes;
    if (!RegularFileInputStream::readAll(file, maxBytes, bytes))
        return nullptr;

    // As XmlDocument reads a file: UTF-16 by its byte-order mark, UTF-8 otherwise.
    return parseText(juce::String::createStringFromData(bytes.getData(), (int)bytes.getSize()));
}

std::unique_ptr<juce::XmlElement> SafeXmlParser::parseText(const juce::String& text)
{
    // JUCE's parser steps through the text by characters and reads past its end when the text ends
    // inside a broken UTF-8 sequence; JUCE's strings keep whatever bytes they were made from.
    const auto* bytes = text.toRawUTF8();
    if (!juce::CharPointer_UTF8::isValidString(bytes, (int)std::strlen(bytes)))
        return nullptr;

    if (hasUnsafeMarkup(text) || hasBrokenReference(text))
        return nullptr;

    // A document without an input source cannot reach any other file.
    juce::XmlDocument document(text);
    auto element = document.getDocumentElement();
    if (element != nullptr)
        dropRepeatedAttributes(*element);
    return element;
}
