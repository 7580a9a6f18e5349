#include "playlist/SettingsStore.h"

#include "common/NumberText.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
std::string indexKey(const juce::String& key)
{
    return key.toLowerCase().toStdString();
}

// Element names are compared by us, ignoring ASCII case: hasTagName() asserts on case differences.
juce::XmlElement* findFirstChild(const juce::XmlElement& root, const juce::String& key)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(key))
            return child;
    return nullptr;
}

float readPoint(const juce::XmlElement& element, const char* attribute)
{
    return (float) NumberText::parse(element.getStringAttribute(attribute));
}

void writeAttributes(juce::XmlElement& element, const juce::String& path, const SettingsStore::Points& points)
{
    element.setAttribute("name", path);
    element.setAttribute("cue", NumberText::format((double) points.cue));
    element.setAttribute("p1", NumberText::format((double) points.loopStart));
    element.setAttribute("p2", NumberText::format((double) points.loopEnd));
}

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() == 0)
        return nullptr;
    return juce::XmlDocument(file).getDocumentElement();
}

// A store that exists but does not parse may still hold a user's points: keep its bytes.
void moveAsideIfDamaged(const juce::File& file)
{
    if (file.existsAsFile() && file.getSize() > 0 && juce::XmlDocument(file).getDocumentElement() == nullptr)
        file.moveFileTo(file.getSiblingFile(file.getFileName() + ".bad"));
}
} // namespace

SettingsStore::SettingsStore()
    : root(std::make_unique<juce::XmlElement>("data"))
{
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load(const juce::File& file)
{
    if (!file.existsAsFile())
        file.create();

    moveAsideIfDamaged(file);
    auto loaded = parseFile(file);
    root = loaded != nullptr ? std::move(loaded) : std::make_unique<juce::XmlElement>("data");

    index.clear();
    changedKeys.clear();
    createdKeys.clear();
    for (auto* child : root->getChildIterator())
        index.emplace(indexKey(child->getTagName()), child); // emplace keeps the first match
}

juce::XmlElement* SettingsStore::findElement(const juce::String& key) const
{
    const auto found = index.find(indexKey(key));
    return found != index.end() ? found->second : nullptr;
}

SettingsStore::Points SettingsStore::lookup(const juce::String& key)
{
    if (const auto* element = findElement(key))
        return {readPoint(*element, "cue"), readPoint(*element, "p1"), readPoint(*element, "p2")};

    auto* created = root->createNewChildElement(key);
    index.emplace(indexKey(key), created);
    createdKeys.addIfNotAlreadyThere(key.toLowerCase());
    return {};
}

void SettingsStore::store(const juce::String& key, const juce::String& path, const Points& points)
{
    auto* element = findElement(key);
    if (element == nullptr)
    {
        element = root->createNewChildElement(key);
        index.emplace(indexKey(key), element);
        createdKeys.addIfNotAlreadyThere(key.toLowerCase());
    }

    // Compared as values, not as text: an entry that only gives back what it read changes nothing.
    if (readPoint(*element, "cue") != points.cue || readPoint(*element, "p1") != points.loopStart
        || readPoint(*element, "p2") != points.loopEnd)
        changedKeys.addIfNotAlreadyThere(key.toLowerCase());

    writeAttributes(*element, path, points);
}

bool SettingsStore::save(const juce::File& file)
{
    // Another instance may have written the file since we loaded it: start from what is there now
    // and apply only our own changes on top.
    moveAsideIfDamaged(file);
    auto onDisk = parseFile(file);
    if (onDisk == nullptr)
        onDisk = std::make_unique<juce::XmlElement>(*root);
    else
    {
        for (const auto& key : changedKeys)
        {
            const auto* ours = findElement(key);
            if (ours == nullptr)
                continue;

            if (auto* theirs = findFirstChild(*onDisk, key))
            {
                for (int i = 0; i < ours->getNumAttributes(); ++i)
                    theirs->setAttribute(ours->getAttributeName(i), ours->getAttributeValue(i));
            }
            else
            {
                onDisk->addChildElement(new juce::XmlElement(*ours));
            }
        }

        for (const auto& key : createdKeys)
        {
            const auto* ours = findElement(key);
            if (ours != nullptr && findFirstChild(*onDisk, key) == nullptr)
                onDisk->addChildElement(new juce::XmlElement(*ours));
        }
    }

    if (!file.getParentDirectory().createDirectory())
        return false;
    return onDisk->writeTo(file, juce::XmlElement::TextFormat());
}

juce::String SettingsStore::keyForPath(const juce::String& path)
{
    // The digest covers as many bytes as the path has characters, so keys of paths with non-ASCII
    // characters leave out the last bytes of the encoding; stored settings depend on this rule.
    const auto numBytes = juce::jmin((size_t) path.length(), path.getNumBytesAsUTF8());
    return juce::MD5(path.toRawUTF8(), numBytes).toHexString();
}
