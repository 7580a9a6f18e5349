#include "media/PlaylistFile.h"

#include "common/AtomicFileWriter.h"
#include "common/NumberText.h"
#include "common/SafeXmlParser.h"
#include "media/TextPlaylistFile.h"

namespace
{
const char* const rootTag = "playlist";
const char* const fileTag = "file";
const char* const nameAttribute = "name";
const char* const stopAttribute = "stop";
} // namespace

bool PlaylistFile::saveItems(const juce::File& file, const std::vector<Item>& items)
{
    if (file.hasFileExtension("m3u8"))
    {
        juce::StringArray paths;
        for (const auto& item : items)
            paths.add(item.path);
        return TextPlaylistFile::saveM3u8(file, paths);
    }

    juce::XmlElement root(rootTag);
    for (const auto& item : items)
    {
        auto* child = root.createNewChildElement(fileTag);
        child->setAttribute(nameAttribute, item.path);
        if (item.stopMark)
            child->setAttribute(stopAttribute, "1");
    }

    // The default format is the one the file has always had: declaration with encoding "UTF-8",
    // no document type. Written through a temporary file that then replaces the target.
    return AtomicFileWriter::writeXml(root, file);
}

bool PlaylistFile::save(const juce::File& file, const juce::StringArray& paths)
{
    std::vector<Item> items;
    items.reserve((size_t)paths.size());
    for (const auto& path : paths)
        items.push_back({path, false});
    return saveItems(file, items);
}

bool PlaylistFile::loadItems(const juce::File& file, std::vector<Item>& items, juce::StringArray* skipped,
                             const TextPlaylistFile::StopCheck& shouldStop)
{
    items.clear();
    if (TextPlaylistFile::isTextPlaylist(file))
    {
        TextPlaylistFile::Contents contents;
        const auto ok = TextPlaylistFile::load(file, contents, shouldStop);
        for (const auto& path : contents.paths)
            items.push_back({path, false});
        if (skipped != nullptr)
            skipped->addArray(contents.skipped);
        return ok;
    }

    // Parsed from the text alone: a document read with its file as input source may pull other
    // files into its entities through a document type.
    const auto root = SafeXmlParser::parseFile(file);
    // Tag names are compared exactly: XmlElement::hasTagName ignores case.
    if (root == nullptr || root->getTagName() != rootTag)
        return false;

    for (const auto* child : root->getChildIterator())
    {
        if (child->getTagName() != fileTag)
            continue;

        const auto name = child->getStringAttribute(nameAttribute);
        if (name.isEmpty())
            continue;

        // A relative name would otherwise resolve against whatever the host's working folder is.
        const auto path = juce::File::isAbsolutePath(name)
                              ? name
                              : file.getParentDirectory().getChildFile(name).getFullPathName();
        // Read as the state chunk reads its flags: a number, where anything but 0 marks.
        items.push_back({path, NumberText::parseInt(child->getStringAttribute(stopAttribute)) != 0});
    }
    return true;
}

bool PlaylistFile::load(const juce::File& file, juce::StringArray& paths, juce::StringArray* skipped,
                        const TextPlaylistFile::StopCheck& shouldStop)
{
    paths.clear();
    std::vector<Item> items;
    const auto ok = loadItems(file, items, skipped, shouldStop);
    for (const auto& item : items)
        paths.add(item.path);
    return ok;
}
