#include "media/PlaylistFile.h"

#include "common/AtomicFileWriter.h"
#include "common/SafeXmlParser.h"
#include "media/TextPlaylistFile.h"

namespace
{
const char* const rootTag = "playlist";
const char* const fileTag = "file";
const char* const nameAttribute = "name";
} // namespace

bool PlaylistFile::save(const juce::File& file, const juce::StringArray& paths)
{
    if (file.hasFileExtension("m3u8"))
        return TextPlaylistFile::saveM3u8(file, paths);

    juce::XmlElement root(rootTag);
    for (const auto& path : paths)
        root.createNewChildElement(fileTag)->setAttribute(nameAttribute, path);

    // The default format is the one the file has always had: declaration with encoding "UTF-8",
    // no document type. Written through a temporary file that then replaces the target.
    return AtomicFileWriter::writeXml(root, file);
}

bool PlaylistFile::load(const juce::File& file, juce::StringArray& paths, juce::StringArray* skipped,
                        const TextPlaylistFile::StopCheck& shouldStop)
{
    paths.clear();
    if (TextPlaylistFile::isTextPlaylist(file))
    {
        TextPlaylistFile::Contents contents;
        const auto ok = TextPlaylistFile::load(file, contents, shouldStop);
        paths = contents.paths;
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
        paths.add(juce::File::isAbsolutePath(name)
                      ? name
                      : file.getParentDirectory().getChildFile(name).getFullPathName());
    }
    return true;
}
