#pragma once

#include "editor/ConfigFile.h"
#include "editor/EditorDialogs.h"
#include "editor/ScanProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ReelboxProcessor;

// The editor's commands that ask the user for a file or a folder: +PATH, +FILE, LOAD and SAVE. Each
// chooser opens in the folder remembered for it in ".config" and remembers the folder chosen; SAVE
// proposes the name of the last playlist saved. Files and folders are added through the
// processor's background scan, whose progress the scan window shows.
//
// The choosers and boxes answer asynchronously; an answer that arrives after the editor window
// (which owns these commands) has closed is dropped.
//
// Threads: message thread only.
class PlaylistFileCommands
{
public:
    // The remembered folders in ".config".
    static constexpr const char* lastUsedPathKey = "LastUsedPath";
    static constexpr const char* lastUsedFileKey = "LastUsedFile";
    static constexpr const char* lastUsedPlaylistKey = "LastUsedPlaylist";
    // The file name of the last playlist saved, proposed by the next SAVE.
    static constexpr const char* lastSavedPlaylistNameKey = "LastSavedPlaylistName";

    // `window` is the editor that owns these commands and the dialogs.
    PlaylistFileCommands(ReelboxProcessor& processor, ConfigFile& settings, EditorDialogs& dialogs,
                         ScanProgressWindow& scanProgress, juce::Component& window);

    // Runs when a command is done with the playlist, so that the table shows what it did.
    std::function<void()> onPlaylistChanged;

    void addPath();
    void addFile();
    void loadPlaylist();
    void savePlaylist();
    // Adds files and folders in the order given, through the processor's background scan.
    void addInBackground(const juce::Array<juce::File>& items);

    // Where a chooser keyed by `key` opens: the remembered folder, or the user's music folder when
    // none is remembered or it no longer exists.
    juce::File getStartFolder(const juce::String& key) const;
    // The name SAVE proposes: the last playlist saved, or "playlist.xml".
    juce::String getProposedPlaylistName() const;

private:
    // What a command does with the file or folder the user chose; it tells onPlaylistChanged when
    // it is done.
    using ChosenFileAction = void (PlaylistFileCommands::*)(const juce::File& chosen);

    // The shape every chooser command shares: asks in the folder remembered under `folderKey`
    // and, once the user has chosen and if the editor is still open, remembers the new folder and
    // runs `act`. A cancelled chooser only tells onPlaylistChanged.
    void askForFile(EditorDialogs::FileKind kind, const juce::String& title, const juce::String& pattern,
                    const char* folderKey, ChosenFileAction act);

    void addChosenFolder(const juce::File& folder);
    void addChosenFile(const juce::File& file);
    void loadFrom(const juce::File& file);
    // Completes a name without ".xml" and asks before overwriting the completed name, which the
    // chooser did not ask about.
    void saveChosen(const juce::File& chosen);
    void saveTo(const juce::File& target);
    void rememberFolder(const juce::String& key, const juce::File& folder);
    void playlistChanged();

    ReelboxProcessor& processor;
    ConfigFile& settings;
    EditorDialogs& dialogs;
    ScanProgressWindow& scanProgress;
    // Tells an answer whether the editor, and with it these commands, still exists.
    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaylistFileCommands)
};
