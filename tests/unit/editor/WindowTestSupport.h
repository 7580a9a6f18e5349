#pragma once

#include "common/PluginFolder.h"
#include "editor/EditorDialogs.h"
#include "editor/ReelboxEditor.h"
#include "engine/FolderScanJob.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PixelChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The framework's own message pump (the public one needs modal loops, which the plug-in build
// switches off).
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace windowtest
{
// Dispatches messages (async updates, timers, change messages) until `done` holds.
inline bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(2);
    }
    return true;
}

// What the editor asked and the answers still owed. It outlives the editor, so a test can answer
// a question after the editor has gone, as a real dialog closing late would.
struct DialogLog
{
    std::vector<EditorDialogs::FileRequest> fileRequests;
    EditorDialogs::FileCallback pendingFile;

    struct Question
    {
        juce::String title;
        juce::String message;
    };
    std::vector<Question> confirmations;
    EditorDialogs::ConfirmCallback pendingConfirmation;
    std::vector<Question> messages;

    // The user picks `file` (juce::File() = Cancel) in the open chooser.
    void answerFile(const juce::File& file)
    {
        ASSERT_NE(pendingFile, nullptr) << "no chooser is open";
        auto callback = std::move(pendingFile);
        pendingFile = nullptr;
        callback(file);
    }

    void answerConfirmation(bool ok)
    {
        ASSERT_NE(pendingConfirmation, nullptr) << "no question is open";
        auto callback = std::move(pendingConfirmation);
        pendingConfirmation = nullptr;
        callback(ok);
    }
};

class FakeEditorDialogs : public EditorDialogs
{
public:
    explicit FakeEditorDialogs(std::shared_ptr<DialogLog> logToUse)
        : log(std::move(logToUse))
    {
    }

    void chooseFile(const FileRequest& request, FileCallback onClosed) override
    {
        log->fileRequests.push_back(request);
        log->pendingFile = std::move(onClosed);
    }

    void confirm(const juce::String& title, const juce::String& message, ConfirmCallback onClosed) override
    {
        log->confirmations.push_back({title, message});
        log->pendingConfirmation = std::move(onClosed);
    }

    void showMessage(const juce::String& title, const juce::String& message) override
    {
        log->messages.push_back({title, message});
    }

private:
    std::shared_ptr<DialogLog> log;
};

// A processor, an editor on it with test dialogs, and a folder for tracks and playlists.
struct EditorRig
{
    // Each rig starts without remembered folders, whatever ran before it in this process.
    EditorRig()
    {
        PluginFolder::getConfigFile().deleteFile();
        open();
    }
    ~EditorRig() { editor.reset(); }

    void open()
    {
        editor = std::make_unique<ReelboxEditor>(processor, std::make_unique<FakeEditorDialogs>(dialogs));
    }

    // A short tagged mono WAV.
    juce::File writeTrack(const juce::String& relativePath, double seconds = 1.0,
                          const juce::String& title = {}, const juce::String& artist = {})
    {
        const auto file = folder.file(relativePath);
        file.getParentDirectory().createDirectory();
        constexpr double rate = 8000.0;
        EXPECT_TRUE(fixtures::writeAudioFile(file, rate, 1, (juce::int64)(seconds * rate),
                                             fixtures::constant(0.0f), 16));
        if (title.isNotEmpty() || artist.isNotEmpty())
        {
            EXPECT_TRUE(fixtures::writeTags(file, title, artist));
        }
        return file;
    }

    PlaylistEntry* addTrack(const juce::String& name, double seconds = 1.0)
    {
        processor.addFile(writeTrack(name, seconds));
        return processor.getEntry(processor.getNumEntries() - 1);
    }

    juce::StringArray playlistPaths() const
    {
        juce::StringArray paths;
        for (int i = 0; i < processor.getNumEntries(); ++i)
            paths.add(processor.getEntry(i)->getPath());
        return paths;
    }

    void click(ReelboxEditor::Command command) { editor->buttonClicked(&editor->getCommandButton(command)); }

    fixtures::TempFolder folder;
    ReelboxProcessor processor;
    std::shared_ptr<DialogLog> dialogs = std::make_shared<DialogLog>();
    std::unique_ptr<ReelboxEditor> editor;
};

// Waits until the processor's background scan has appended everything it read.
inline bool waitForScan(ReelboxProcessor& processor)
{
    return pumpMessagesUntil([&processor]
                             { return processor.folderScan == nullptr || !processor.folderScan->isBusy(); });
}

// Whether the table knows the row (its row count is up to date with the playlist).
inline bool tableHasRow(juce::TableListBox& table, int row)
{
    const auto area = table.getRowPosition(row, true);
    return table.getRowContainingPosition(area.getCentreX(), area.getCentreY()) == row;
}

using pixels::transparentImage;
} // namespace windowtest
