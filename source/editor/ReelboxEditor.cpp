#include "editor/ReelboxEditor.h"

#include "editor/DisplayRefreshFallback.h"
#include "editor/NativeEditorDialogs.h"
#include "engine/FolderScanJob.h"
#include "engine/TransportActions.h"
#include "media/PlaylistFile.h"
#include "media/ReelboxFormats.h"
#include "plugin/ReelboxProcessor.h"

namespace
{
constexpr int timerIntervalMs = 200;
constexpr int buttonWidth = 60;
constexpr int buttonHeight = 30;
constexpr int scanWindowWidth = 340;
constexpr int scanWindowHeight = 100;
constexpr int minimumWidth = 700;
constexpr int minimumHeight = 400;
// The corner drags the window up to the largest screen, and never to less than this.
constexpr int largestWidthAtLeast = 2560;
constexpr int largestHeightAtLeast = 1600;
constexpr int tableOutline = 2;
constexpr int tableHeaderHeight = 20;
constexpr int tableRowHeight = 20;

// The table's height within `available`, cut to whole rows: the bottom row (often the current one
// at the smallest size) is never shown half.
int wholeRowsTableHeight(int available)
{
    const auto frame = 2 * tableOutline + tableHeaderHeight;
    if (available <= frame)
        return juce::jmax(0, available);
    return frame + (available - frame) / tableRowHeight * tableRowHeight;
}

juce::Rectangle<int> largestScreen()
{
    juce::Rectangle<int> largest(largestWidthAtLeast, largestHeightAtLeast);
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        largest = {juce::jmax(largest.getWidth(), display.totalArea.getWidth()),
                   juce::jmax(largest.getHeight(), display.totalArea.getHeight())};
    return largest;
}

struct CommandButtonText
{
    const char* text;
    const char* tooltip;
};

// Shown by the editor's tooltip window; the misspelling is the
// product's own text.
const std::array<CommandButtonText, ReelboxEditor::numCommands> commandTexts{{
    {"+PATH", "Add all supported files recursively from a direcroty."},
    {"+FILE", "Add one supported file."},
    {"DELETE", "Delete one entry."},
    {"CLEAR", "Clear all entries."},
    {"LOAD", "Load playlist."},
    {"SAVE", "Save playlist."},
    {"ABOUT", nullptr},
}};

void addColumn(juce::TableHeaderComponent& header, const char* name, int columnId, int width,
               int minimumWidth)
{
    header.addColumn(name, columnId, width, minimumWidth, -1, juce::TableHeaderComponent::notSortable);
}
} // namespace

ReelboxEditor::ReelboxEditor(ReelboxProcessor& owner)
    : ReelboxEditor(owner, nullptr)
{
}

ReelboxEditor::ReelboxEditor(ReelboxProcessor& owner, std::unique_ptr<EditorDialogs> editorDialogs)
    : juce::AudioProcessorEditor(owner)
    , reelboxProcessor(owner)
    , transportPanel(owner)
    , scanProgress(owner)
    , dialogs(std::move(editorDialogs))
{
    if (dialogs == nullptr)
        dialogs = std::make_unique<NativeEditorDialogs>(*this);

    juce::Desktop::getInstance().setDefaultLookAndFeel(&lookAndFeel);
    DisplayRefreshFallback::apply();
    ReelboxFormats::registerAll(thumbnailFormats);

    waveformView = std::make_unique<WaveformView>(reelboxProcessor, thumbnailFormats);
    waveformView->setSupportedWildcard(reelboxProcessor.getFormatManager().getWildcardForAllFormats());
    waveformView->onFilesDropped = [this](const juce::StringArray& paths) { addDroppedItems(paths); };
    addAndMakeVisible(*waveformView);

    for (size_t i = 0; i < commandButtons.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton>(juce::String());
        button->setButtonText(commandTexts[i].text);
        ReelboxEditor::keepFocusAway(*button);
        button->addListener(this);
        addAndMakeVisible(*button);
        commandButtons[i] = std::move(button);
    }
    for (size_t i = 0; i < commandButtons.size(); ++i)
        if (commandTexts[i].tooltip != nullptr)
            commandButtons[i]->setTooltip(commandTexts[i].tooltip);

    // Still unparented here, so the top-level component is the editor itself.
    getTopLevelComponent()->addKeyListener(this);
    // A click on the editor's own ground gives it the focus, so that the keys reach it.
    setWantsKeyboardFocus(true);

    playlistTable = std::make_unique<PlaylistTable>("playlist", &tableModel);
    tableModel.setTable(*playlistTable);
    tableModel.onRowClicked = [this](int row)
    {
        auto* entry = reelboxProcessor.getEntry(row);
        waveformView->setEntry(entry);
        transportPanel.setCurrentEntry(entry);
        repaint();
    };
    tableModel.onRowDoubleClicked = [this] { repaint(); };
    addAndMakeVisible(*playlistTable);
    playlistTable->setOutlineThickness(tableOutline);
    playlistTable->setHeaderHeight(tableHeaderHeight);
    playlistTable->setRowHeight(tableRowHeight);
    auto& header = playlistTable->getHeader();
    addColumn(header, "file", fileColumn, 300, 200);
    addColumn(header, "title", titleColumn, 200, 100);
    addColumn(header, "artist", artistColumn, 200, 100);
    addColumn(header, "LUFS", lufsColumn, lufsColumnWidth, lufsColumnWidth);
    playlistTable->setSupportedWildcard(reelboxProcessor.getFormatManager().getWildcardForAllFormats());
    playlistTable->onFilesDropped = [this](const juce::StringArray& paths) { addDroppedItems(paths); };

    storeNotice = std::make_unique<DamagedStoreNotice>(reelboxProcessor.getSettingsStore());
    addChildComponent(*storeNotice);

    addAndMakeVisible(transportPanel);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent>(this, &constrainer);
    addAndMakeVisible(*resizeCorner);
    const auto screen = largestScreen();
    constrainer.setSizeLimits(minimumWidth, minimumHeight, screen.getWidth(), screen.getHeight());
    // The wrappers learn the limits from the editor's constrainer: a host then resizes within them
    // (and knows the editor can be resized at all) instead of taking the current size as fixed.
    setConstrainer(&constrainer);
    // JUCE's LV2 wrapper passes the limits on to no host; this tells the host's window directly.
    if (reelboxProcessor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        hostWindowLimits = std::make_unique<HostWindowLimits>(*this, constrainer, *resizeCorner);

    // Above everything but the about panel; shown only while the processor's scan runs.
    addChildComponent(scanProgress);
    scanProgress.onEntriesAdded = [this] { refreshTable(); };
    scanProgress.onFinished = [this] { refreshTable(); };

    addAndMakeVisible(aboutPanel);
    aboutPanel.setVisible(false);
    keepFocusAway(scanProgress.getCancelButton());
    keepFocusAway(aboutPanel.getOkButton());
    tooltips = std::make_unique<HoverTooltips>(*this);

    // The stored size is taken as it is, even outside the limits of the user's corner drags; only a
    // side of 0 or less (a damaged chunk) would open a window nobody can use or resize, and takes
    // the smallest size a drag allows.
    auto openingSide = [](int stored, int minimum) { return stored > 0 ? stored : minimum; };
    setSize(openingSide(reelboxProcessor.uiWidth, minimumWidth),
            openingSide(reelboxProcessor.uiHeight, minimumHeight));

    // The transport panel and the about panel were built before the theme became the default;
    // their children (the VOL knob's text box among them) pick it up now.
    sendLookAndFeelChange();

    rowsInTable = reelboxProcessor.getNumEntries();
    lastReplacements = reelboxProcessor.getNumPlaylistReplacements();
    lastStopped = reelboxProcessor.stopped.load();
    // A scan started by an earlier window may still be running.
    scanProgress.showIfScanning();

    startTimer(timerIntervalMs);
}

void ReelboxEditor::keepFocusAway(juce::Button& button)
{
    // A button holding the focus would answer Return with another click (LOOP toggled again).
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
}

void ReelboxEditor::installAsProcessorEditor()
{
    ReelboxProcessor::setEditorFactory([](ReelboxProcessor& processor) -> juce::AudioProcessorEditor*
                                       { return new ReelboxEditor(processor); });
}

ReelboxEditor::~ReelboxEditor()
{
    stopTimer();
    // The choosers and boxes go first: nothing they could call back into may be gone before them.
    dialogs.reset();
    removeKeyListener(this);
    for (auto& button : commandButtons)
        button->removeListener(this);
    // The theme must not be used by anything after this; the framework's reference to it is weak.
}

//==================================================================================================
void ReelboxEditor::paint(juce::Graphics& g)
{
    g.fillAll(findColour(ZelvarLightLookAndFeel::editorBackgroundColourId, false));
}

void ReelboxEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The notice takes its line from the table, so that everything below stays where it is.
    const auto noticeHeight = storeNotice->isVisible() ? DamagedStoreNotice::height : 0;
    storeNotice->setBounds(4, 38, w - 8, noticeHeight);
    playlistTable->setBounds(4, 38 + noticeHeight, w - 8, wholeRowsTableHeight(h - 310 - noticeHeight));
    const auto columnSpace = (double)(playlistTable->getWidth() - 80 - lufsColumnWidth);
    auto& header = playlistTable->getHeader();
    header.setColumnWidth(fileColumn, (int)(columnSpace * 0.5));
    header.setColumnWidth(titleColumn, (int)(columnSpace * 0.3));
    header.setColumnWidth(artistColumn, (int)(columnSpace * 0.2));
    header.setColumnWidth(lufsColumn, lufsColumnWidth);

    waveformView->setBounds(8, h - 268, w - 16, 160);

    for (int i = 0; i < (int)saveCommand + 1; ++i)
        commandButtons[(size_t)i]->setBounds(4 + 64 * i, 4, buttonWidth, buttonHeight);
    commandButtons[aboutCommand]->setBounds(w - 64, 4, buttonWidth, buttonHeight);

    // As wide as the editor, not 8 less: its right-most 4 pixels lie beyond the right edge.
    transportPanel.setBounds(4, h - 84, w, 80);
    resizeCorner->setBounds(w - 16, h - 16, 16, 16);
    scanProgress.setBounds(getLocalBounds().withSizeKeepingCentre(scanWindowWidth, scanWindowHeight));
    aboutPanel.setBounds(8, 8, w - 16, h - 16);

    // The next window opens at the size the user gave this one (it is saved in the state chunk).
    reelboxProcessor.uiWidth = w;
    reelboxProcessor.uiHeight = h;
}

//==================================================================================================
void ReelboxEditor::timerCallback()
{
    // The background scan and playlist loads add rows outside the commands' own refreshes.
    if (reelboxProcessor.getNumEntries() != rowsInTable)
        refreshTable();
    // A restored project replaces every entry, perhaps by as many others.
    const auto replacements = reelboxProcessor.getNumPlaylistReplacements();
    const auto replaced = replacements != lastReplacements;
    lastReplacements = replacements;
    if (replaced)
        refreshTable();

    // Files dropped into an empty playlist arrive from the background job: the first becomes current.
    if (selectFirstWhenAdded && reelboxProcessor.getNumEntries() > 0)
    {
        selectFirstWhenAdded = false;
        if (reelboxProcessor.getCurrentEntry() == nullptr)
            reelboxProcessor.selectTrack(0);
    }

    const auto index = reelboxProcessor.getCurrentIndex();
    const auto stopped = reelboxProcessor.stopped.load();
    if (index != lastTrackIndex || replaced)
    {
        lastTrackIndex = index;
        // An index outside the rows (-1 among them) deselects every row.
        playlistTable->selectRow(index, false, true);
        auto* entry = reelboxProcessor.getEntry(index);
        waveformView->setEntry(entry);
        transportPanel.setCurrentEntry(entry);
        // The play marker moves to another row, which may not be one whose selection changed.
        playlistTable->repaint();
    }
    else if (stopped != lastStopped)
    {
        playlistTable->repaint();
    }
    lastStopped = stopped;

    // Measurements finish in the background.
    if (reelboxProcessor.getLoudnessRevision() != loudnessRevisionShown)
    {
        loudnessRevisionShown = reelboxProcessor.getLoudnessRevision();
        playlistTable->repaint();
    }

    // The current track's file may go missing, fail to open in the loader, or come back: its row
    // says so without waiting for another repaint.
    const auto* current = reelboxProcessor.getEntry(index);
    const auto availability = current != nullptr ? EntryAvailability::of(*current, reelboxProcessor)
                                                 : EntryAvailability::State::readable;
    if (availability != lastAvailability)
    {
        lastAvailability = availability;
        playlistTable->repaintRow(index);
    }

    transportPanel.refresh();
    waveformView->lookWhilePaused();
}

bool ReelboxEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    using TransportActions::Shortcut;
    const auto code = key.getKeyCode();
    const auto shortcut = code == juce::KeyPress::spaceKey ? Shortcut::space
                          : code == juce::KeyPress::F9Key  ? Shortcut::f9
                          : code == juce::KeyPress::F10Key ? Shortcut::f10
                                                           : Shortcut::none;
    const auto action = TransportActions::forShortcut(shortcut);
    if (action == JumpToCue)
    {
        // The selected row's entry, or the first.
        const auto selected = playlistTable->getSelectedRow(0);
        reelboxProcessor.getEngine().performAction(action,
                                                   reelboxProcessor.getEntry(selected >= 0 ? selected : 0));
    }
    else if (action != numTransportActions)
    {
        reelboxProcessor.getEngine().performAction(action);
    }
    return true;
}

//==================================================================================================
void ReelboxEditor::buttonClicked(juce::Button* button)
{
    if (button == commandButtons[addPathCommand].get())
        addPath();
    else if (button == commandButtons[addFileCommand].get())
        addFile();
    else if (button == commandButtons[deleteCommand].get())
        deleteSelectedEntry();
    else if (button == commandButtons[clearCommand].get())
        clearPlaylist();
    else if (button == commandButtons[loadCommand].get())
        loadPlaylist();
    else if (button == commandButtons[saveCommand].get())
        savePlaylist();
    else if (button == commandButtons[aboutCommand].get())
        aboutPanel.setVisible(true);

    // The commands that ask the user refresh again in their callbacks, when they are done.
    refreshTable();
}

juce::File ReelboxEditor::getStartFolder(const juce::String& key) const
{
    // Only an absolute path is taken: anything else in a hand-edited file would be misread.
    const auto remembered = settings.get(key);
    if (juce::File::isAbsolutePath(remembered) && juce::File(remembered).exists())
        return juce::File(remembered);
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory);
}

void ReelboxEditor::rememberFolder(const juce::String& key, const juce::File& folder)
{
    settings.set(key, folder.getFullPathName());
}

void ReelboxEditor::askForFile(EditorDialogs::FileKind kind, const juce::String& title,
                               const juce::String& pattern, const char* folderKey, ChosenFileAction act)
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

    dialogs->chooseFile(
        request,
        [safe = SafePointer<ReelboxEditor>(this), kind, folderKey, act](const juce::File& chosen)
        {
            if (safe == nullptr)
                return;
            if (chosen == juce::File())
            {
                safe->refreshTable();
                return;
            }
            // The next folder chooser opens in the chosen folder; a file chooser in the chosen
            // file's folder.
            safe->rememberFolder(folderKey, kind == EditorDialogs::FileKind::openFolder
                                                ? chosen
                                                : chosen.getParentDirectory());
            // The action refreshes the table itself: it may finish only after a further question.
            (safe.getComponent()->*act)(chosen);
        });
}

void ReelboxEditor::addPath()
{
    askForFile(EditorDialogs::FileKind::openFolder, "Choose a directory...", "*", lastUsedPathKey,
               &ReelboxEditor::addChosenFolder);
}

void ReelboxEditor::addChosenFolder(const juce::File& folder)
{
    addInBackground({folder});
    refreshTable();
}

void ReelboxEditor::addFile()
{
    askForFile(EditorDialogs::FileKind::openFile, "Choose a file to open...",
               reelboxProcessor.getFormatManager().getWildcardForAllFormats(), lastUsedFileKey,
               &ReelboxEditor::addChosenFile);
}

void ReelboxEditor::addChosenFile(const juce::File& file)
{
    reelboxProcessor.addFile(file);
    refreshTable();
}

void ReelboxEditor::deleteSelectedEntry()
{
    waveformView->setEntry(nullptr);
    transportPanel.setCurrentEntry(nullptr);
    reelboxProcessor.removeEntry(playlistTable->getSelectedRow(0));
    // The timer would only do this when the current index changes, which it often does not.
    showCurrentEntry();
}

void ReelboxEditor::clearPlaylist()
{
    waveformView->setEntry(nullptr);
    transportPanel.setCurrentEntry(nullptr);
    reelboxProcessor.clearPlaylist();
    showCurrentEntry();
}

void ReelboxEditor::loadPlaylist()
{
    askForFile(EditorDialogs::FileKind::openFile, "Choose a playlist to load...", "*.xml;*.m3u;*.m3u8;*.pls",
               lastUsedPlaylistKey, &ReelboxEditor::loadFrom);
}

void ReelboxEditor::loadFrom(const juce::File& file)
{
    // The list itself is small; its tracks are read by the background job, in the list's order.
    juce::StringArray paths;
    if (!PlaylistFile::load(file, paths))
    {
        dialogs->showMessage("Load playlist", "This file is not a playlist.");
    }
    else
    {
        juce::Array<juce::File> items;
        for (const auto& path : paths)
            items.add(juce::File(path));
        addInBackground(items);
    }
    refreshTable();
}

void ReelboxEditor::savePlaylist()
{
    askForFile(EditorDialogs::FileKind::saveFile, "Choose a file to save...", "*.xml;*.m3u8",
               lastUsedPlaylistKey, &ReelboxEditor::saveChosen);
}

void ReelboxEditor::saveChosen(const juce::File& chosen)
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
            dialogs->confirm("Overwrite", "File exists, overwrite?",
                             [safe = SafePointer<ReelboxEditor>(this), target](bool ok)
                             {
                                 if (safe == nullptr)
                                     return;
                                 if (ok)
                                     safe->saveTo(target);
                                 safe->refreshTable();
                             });
            return;
        }
        saveTo(target);
    }
    refreshTable();
}

void ReelboxEditor::saveTo(const juce::File& target)
{
    // A playlist the user believes saved but that is not would be lost when the host closes.
    if (!reelboxProcessor.savePlaylist(target))
    {
        dialogs->showMessage("Save playlist",
                             "The playlist could not be written to " + target.getFullPathName() + ".");
        return;
    }
    settings.set(lastSavedPlaylistNameKey, target.getFileName());
}

juce::String ReelboxEditor::getProposedPlaylistName() const
{
    // Only a plain name is taken: a hand-edited value with a folder in it would move the chooser.
    const auto saved = settings.get(lastSavedPlaylistNameKey);
    if (saved.isEmpty() || saved.containsAnyOf("/\\") || saved == "." || saved == "..")
        return "playlist.xml";
    return saved;
}

//==================================================================================================
void ReelboxEditor::addDroppedItems(const juce::StringArray& paths)
{
    juce::Array<juce::File> items;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath(path))
            items.add(juce::File(path));
    if (items.isEmpty())
        return;

    // Reading a file's tags and length may take long (a network share, a big compressed file):
    // dropped files go through the background job like folders, which also keeps their order. Into
    // an empty playlist, the first of them becomes the one to show and play once it is there.
    if (reelboxProcessor.getNumEntries() == 0)
        selectFirstWhenAdded = true;
    addInBackground(items);
    refreshTable();
}

void ReelboxEditor::addInBackground(const juce::Array<juce::File>& items)
{
    FolderScanJob::addInBackground(reelboxProcessor.getEngine(), items);
    scanProgress.showIfScanning();
}

void ReelboxEditor::showCurrentEntry()
{
    auto* entry = reelboxProcessor.getEntry(reelboxProcessor.getCurrentIndex());
    waveformView->setEntry(entry);
    transportPanel.setCurrentEntry(entry);
}

void ReelboxEditor::refreshTable()
{
    playlistTable->updateContent();
    rowsInTable = reelboxProcessor.getNumEntries();
    playlistTable->repaint();
}
