#include "editor/PlaylistFileCommands.h"

#include "engine/FolderScanJob.h"
#include "media/PlaylistFile.h"
#include "plugin/ReelboxProcessor.h"

PlaylistFileCommands::PlaylistFileCommands(ReelboxProcessor& processorToUse, ConfigFile& settingsToUse,
                                           EditorDialogs& dialogsToUse, ScanProgressWindow& scanProgressToUse,
                                           juce::Component& windowToUse)
    : processor(processorToUse)
    , settings(settingsToUse)
    , dialogs(dialogsToUse)
    , scanProgress(scanProgressToUse)
    , window(windowToUse)
{
}

void PlaylistFileCommands::playlistChanged()
{
    if (onPlaylistChanged != nullptr)
        onPlaylistChanged();
}

juce::File PlaylistFileCommands::getStartFolder(const juce::String& key) const
{
    // Only an absolute path is taken: anything else in a hand-edited file would be misread.
    const auto remembered = settings.get(key);
    if (juce::File::isAbsolutePath(remembered) && juce::File(remembered).exists())
        return juce::File(remembered);
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory);
}

void PlaylistFileCommands::rememberFolder(const juce::String& key, const juce::File& folder)
{
    settings.set(key, folder.getFullPathName());
}

void PlaylistFileCommands::askForFile(EditorDialogs::FileKind kind, const juce::String& title,
                                      const juce::String& pattern, const char* folderKey,
                                      ChosenFileAction act)
{
    EditorDialogs::FileRequest request;
    request.kind = kind;
    request.title = title;
    request.start = getStartFolder(folderKey);
    request.pattern = pattern;
    // A save chooser proposes a file name: the last playlist saved, or "playlist.xml" (the folder
    // alone would propose the folder's own name).
    if (kind == EditorDialogs::FileKind::saveFile)
        request.start = request.start.getChildFile(getProposedPlaylistName());

    dialogs.chooseFile(request,
                       [safe = juce::Component::SafePointer<juce::Component>(&window), this, kind, folderKey,
                        act](const juce::File& chosen)
                       {
                           if (safe == nullptr)
                               return;
                           if (chosen == juce::File())
                           {
                               playlistChanged();
                               return;
                           }
                           // The next folder chooser opens in the chosen folder; a file chooser in
                           // the chosen file's folder.
                           rememberFolder(folderKey, kind == EditorDialogs::FileKind::openFolder
                                                         ? chosen
                                                         : chosen.getParentDirectory());
                           // The action tells onPlaylistChanged itself: it may finish only after a
                           // further question.
                           (this->*act)(chosen);
                       });
}

void PlaylistFileCommands::addPath()
{
    askForFile(EditorDialogs::FileKind::openFolder, "Choose a directory...", "*", lastUsedPathKey,
               &PlaylistFileCommands::addChosenFolder);
}

void PlaylistFileCommands::addChosenFolder(const juce::File& folder)
{
    addInBackground({folder});
    playlistChanged();
}

void PlaylistFileCommands::addFile()
{
    askForFile(EditorDialogs::FileKind::openFile, "Choose a file to open...",
               processor.getFormatManager().getWildcardForAllFormats(), lastUsedFileKey,
               &PlaylistFileCommands::addChosenFile);
}

void PlaylistFileCommands::addChosenFile(const juce::File& file)
{
    processor.addFile(file);
    playlistChanged();
}

void PlaylistFileCommands::loadPlaylist()
{
    askForFile(EditorDialogs::FileKind::openFile, "Choose a playlist to load...", "*.xml;*.m3u;*.m3u8;*.pls",
               lastUsedPlaylistKey, &PlaylistFileCommands::loadFrom);
}

void PlaylistFileCommands::loadFrom(const juce::File& file)
{
    // The list itself is small; its tracks are read by the background job, in the list's order,
    // each keeping its stop mark.
    std::vector<PlaylistFile::Item> listed;
    if (!PlaylistFile::loadItems(file, listed))
    {
        dialogs.showMessage("Load playlist", "This file is not a playlist.");
    }
    else
    {
        std::vector<FolderScanJob::Item> items;
        items.reserve(listed.size());
        for (const auto& item : listed)
            items.push_back({juce::File(item.path), item.stopMark});
        FolderScanJob::addItemsInBackground(processor.getEngine(), items);
        scanProgress.showIfScanning();
    }
    playlistChanged();
}

void PlaylistFileCommands::savePlaylist()
{
    askForFile(EditorDialogs::FileKind::saveFile, "Choose a file to save...", "*.xml;*.m3u8",
               lastUsedPlaylistKey, &PlaylistFileCommands::saveChosen);
}

void PlaylistFileCommands::saveChosen(const juce::File& chosen)
{
    // A name ending in .m3u8 is saved as M3U8 (see PlaylistFile), any other as XML.
    if (chosen.hasFileExtension("xml;m3u8"))
    {
        saveTo(chosen);
    }
    else
    {
        // The dialog asked about the name the user typed, not about this one.
        const juce::File target(chosen.getFullPathName() + ".xml");
        if (target.exists())
        {
            dialogs.confirm(
                "Overwrite", "File exists, overwrite?",
                [safe = juce::Component::SafePointer<juce::Component>(&window), this, target](bool ok)
                {
                    if (safe == nullptr)
                        return;
                    if (ok)
                        saveTo(target);
                    playlistChanged();
                });
            return;
        }
        saveTo(target);
    }
    playlistChanged();
}

void PlaylistFileCommands::saveTo(const juce::File& target)
{
    // A playlist the user believes saved but that is not would be lost when the host closes.
    if (!processor.savePlaylist(target))
    {
        dialogs.showMessage("Save playlist",
                            "The playlist could not be written to " + target.getFullPathName() + ".");
        return;
    }
    settings.set(lastSavedPlaylistNameKey, target.getFileName());
}

juce::String PlaylistFileCommands::getProposedPlaylistName() const
{
    // Only a plain name is taken: a hand-edited value with a folder in it would move the chooser.
    const auto saved = settings.get(lastSavedPlaylistNameKey);
    if (saved.isEmpty() || saved.containsAnyOf("/\\") || saved == "." || saved == "..")
        return "playlist.xml";
    return saved;
}

void PlaylistFileCommands::addInBackground(const juce::Array<juce::File>& items)
{
    FolderScanJob::addInBackground(processor.getEngine(), items);
    scanProgress.showIfScanning();
}
