#include "editor/ReelboxEditor.h"

#include "editor/CountdownInputs.h"
#include "editor/CountdownWarningSetting.h"
#include "editor/DisplayRefreshFallback.h"
#include "editor/NativeEditorDialogs.h"
#include "engine/TransportActions.h"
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
    const char* title; // what a screen reader says: the text is a short word or a sign
    const char* tooltip;
};

// Shown by the editor's tooltip window; the misspelling is the
// product's own text.
const std::array<CommandButtonText, ReelboxEditor::numCommands> commandTexts{{
    {"+PATH", "Add folder", "Add all supported files recursively from a direcroty."},
    {"+FILE", "Add file", "Add one supported file."},
    {"DELETE", "Delete entry", "Delete one entry."},
    {"CLEAR", "Clear playlist", "Clear all entries."},
    {"LOAD", "Load playlist", "Load playlist."},
    {"SAVE", "Save playlist", "Save playlist."},
    {"ABOUT", "About", nullptr},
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
    , oscButton(owner.getOscRemote())
    , scanProgress(owner)
    , dialogs(std::move(editorDialogs))
{
    if (dialogs == nullptr)
        dialogs = std::make_unique<NativeEditorDialogs>(*this);
    fileCommands =
        std::make_unique<PlaylistFileCommands>(reelboxProcessor, settings, *dialogs, scanProgress, *this);
    fileCommands->onPlaylistChanged = [this] { refreshTable(); };

    juce::Desktop::getInstance().setDefaultLookAndFeel(&lookAndFeel);
    DisplayRefreshFallback::apply();
    ReelboxFormats::registerAll(thumbnailFormats);

    addWaveformView();
    addCommandButtons();

    // A click on the editor's own ground gives it the focus, so that the keys reach it.
    setWantsKeyboardFocus(true);

    addPlaylistTable();
    addKeys();

    storeNotice = std::make_unique<DamagedStoreNotice>(reelboxProcessor.getSettingsStore(), settings);
    // The table takes the notice's line back.
    storeNotice->onDismissed = [this] { resized(); };
    addChildComponent(*storeNotice);

    addAndMakeVisible(transportPanel);
    addCountdown();
    keepFocusAway(oscButton);
    addAndMakeVisible(oscButton);
    addChildComponent(restoreProgress);

    addResizeCorner();
    addOverlays();

    // The stored size is taken as it is, even outside the limits of the user's corner drags; only a
    // side of 0 or less (a damaged chunk) would open a window nobody can use or resize, and takes
    // the smallest size a drag allows.
    auto openingSide = [](int stored, int minimum) { return stored > 0 ? stored : minimum; };
    setSize(openingSide(reelboxProcessor.uiWidth, minimumWidth),
            openingSide(reelboxProcessor.uiHeight, minimumHeight));

    // The transport panel and the about panel were built before the theme became the default;
    // their children (the VOL knob's text box among them) pick it up now.
    sendLookAndFeelChange();

    viewFollower = std::make_unique<PlaylistViewFollower>(reelboxProcessor, *playlistTable, *waveformView,
                                                          transportPanel);
    // A scan started by an earlier window may still be running.
    scanProgress.showIfScanning();

    showCountdown();
    startTimer(timerIntervalMs);
}

void ReelboxEditor::addWaveformView()
{
    waveformView = std::make_unique<WaveformView>(reelboxProcessor, thumbnailFormats);
    waveformView->setSupportedWildcard(reelboxProcessor.getFormatManager().getWildcardForAllFormats());
    waveformView->onFilesDropped = [this](const juce::StringArray& paths) { addDroppedItems(paths); };
    addAndMakeVisible(*waveformView);
}

void ReelboxEditor::addCommandButtons()
{
    for (size_t i = 0; i < commandButtons.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton>(juce::String());
        button->setButtonText(commandTexts[i].text);
        button->setTitle(commandTexts[i].title);
        if (commandTexts[i].tooltip != nullptr)
            button->setTooltip(commandTexts[i].tooltip);
        ReelboxEditor::keepFocusAway(*button);
        button->addListener(this);
        addAndMakeVisible(*button);
        commandButtons[i] = std::move(button);
    }
}

void ReelboxEditor::addPlaylistTable()
{
    playlistTable = std::make_unique<PlaylistTable>("playlist", &tableModel);
    tableModel.setTable(*playlistTable);
    playlistTable->rowName = [this](int row) { return tableModel.spokenNameOfRow(row); };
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
    // Shown in timeline mode only (PlaylistViewFollower).
    addColumn(header, "START", timelineColumn, lufsColumnWidth, lufsColumnWidth);
    header.setColumnVisible(timelineColumn, false);
    playlistTable->setSupportedWildcard(reelboxProcessor.getFormatManager().getWildcardForAllFormats());
    playlistTable->onFilesDropped = [this](const juce::StringArray& paths) { addDroppedItems(paths); };
}

void ReelboxEditor::addKeys()
{
    EditorKeys::RowCommands rowCommands;
    rowCommands.makeCurrent = [this](int row)
    {
        tableModel.onRowClicked(row);
        reelboxProcessor.selectTrack(row);
    };
    rowCommands.deleteSelected = [this] { deleteSelectedEntry(); };
    keys =
        std::make_unique<EditorKeys>(reelboxProcessor, *playlistTable, *waveformView, std::move(rowCommands));
    // The table's keys are the editor's (EditorKeys), wherever the focus is: a click on a row leaves
    // the focus with the editor instead of giving it to the table's own key handling.
    playlistTable->setWantsKeyboardFocus(false);
    focusKeeper = std::make_unique<KeyboardFocusKeeper>(
        *this, *this, reelboxProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
}

void ReelboxEditor::addCountdown()
{
    countdownDisplay.setWarningSeconds(CountdownWarningSetting::read(settings));
    countdownDisplay.onWarningSecondsChosen = [this](int seconds)
    { CountdownWarningSetting::write(settings, seconds); };
    addAndMakeVisible(countdownDisplay);
}

void ReelboxEditor::addResizeCorner()
{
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
}

void ReelboxEditor::addOverlays()
{
    // Above everything but the about panel; shown only while the processor's scan runs.
    addChildComponent(scanProgress);
    scanProgress.onEntriesAdded = [this] { refreshTable(); };
    scanProgress.onFinished = [this] { refreshTable(); };

    addAndMakeVisible(aboutPanel);
    aboutPanel.setVisible(false);
    keepFocusAway(scanProgress.getCancelButton());
    keepFocusAway(aboutPanel.getOkButton());
    tooltips = std::make_unique<HoverTooltips>(*this);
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
    focusKeeper.reset();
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
    // The columns first: the table takes their total as the least width of its rows when its bounds
    // change, and columns still as wide as at a larger size would bring up a horizontal scroll bar
    // that takes the rows' space (and the vertical bar's thumb with it) at the smallest size.
    auto& header = playlistTable->getHeader();
    const auto startWidth = header.isColumnVisible(timelineColumn) ? lufsColumnWidth : 0;
    const auto columnSpace = (double)(w - 8 - 80 - lufsColumnWidth - startWidth);
    header.setColumnWidth(fileColumn, (int)(columnSpace * 0.5));
    header.setColumnWidth(titleColumn, (int)(columnSpace * 0.3));
    header.setColumnWidth(artistColumn, (int)(columnSpace * 0.2));
    header.setColumnWidth(lufsColumn, lufsColumnWidth);
    header.setColumnWidth(timelineColumn, lufsColumnWidth);
    playlistTable->setBounds(4, 38 + noticeHeight, w - 8, wholeRowsTableHeight(h - 310 - noticeHeight));

    waveformView->setBounds(8, h - 268, w - 16, 128);
    // Between the waveform and the transport panel, as wide as the waveform.
    countdownDisplay.setBounds(8, h - 136, w - 16, 48);

    for (int i = 0; i < (int)saveCommand + 1; ++i)
        commandButtons[(size_t)i]->setBounds(4 + 64 * i, 4, buttonWidth, buttonHeight);
    commandButtons[aboutCommand]->setBounds(w - 64, 4, buttonWidth, buttonHeight);
    oscButton.setBounds(w - 128, 4, buttonWidth, buttonHeight);
    const auto commandsRight = 4 + 64 * ((int)saveCommand + 1);
    restoreProgress.setBounds(commandsRight, 4, juce::jmax(0, w - 132 - commandsRight), buttonHeight);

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
    viewFollower->look();
    showCountdown();
    auto& engine = reelboxProcessor.getEngine();
    restoreProgress.look(engine.getNumRestoredEntriesRead(), engine.getNumRestoredEntriesToRead(),
                         juce::Time::getMillisecondCounterHiRes());
}

void ReelboxEditor::showCountdown()
{
    countdownDisplay.show(CountdownInputs::timesNow(reelboxProcessor, countdownRows),
                          !reelboxProcessor.stopped.load());
}

bool ReelboxEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return keys->handle(key);
}

//==================================================================================================
void ReelboxEditor::buttonClicked(juce::Button* button)
{
    if (button == commandButtons[addPathCommand].get())
        fileCommands->addPath();
    else if (button == commandButtons[addFileCommand].get())
        fileCommands->addFile();
    else if (button == commandButtons[deleteCommand].get())
        deleteSelectedEntry();
    else if (button == commandButtons[clearCommand].get())
        clearPlaylist();
    else if (button == commandButtons[loadCommand].get())
        fileCommands->loadPlaylist();
    else if (button == commandButtons[saveCommand].get())
        fileCommands->savePlaylist();
    else if (button == commandButtons[aboutCommand].get())
        aboutPanel.setVisible(true);

    // The commands that ask the user refresh again in their callbacks, when they are done.
    refreshTable();
}

void ReelboxEditor::deleteSelectedEntry()
{
    waveformView->setEntry(nullptr);
    transportPanel.setCurrentEntry(nullptr);
    reelboxProcessor.removeEntry(playlistTable->getSelectedRow(0));
    // The timer would only do this when the current index changes, which it often does not.
    viewFollower->showCurrentEntry();
}

void ReelboxEditor::clearPlaylist()
{
    waveformView->setEntry(nullptr);
    transportPanel.setCurrentEntry(nullptr);
    reelboxProcessor.clearPlaylist();
    viewFollower->showCurrentEntry();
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
        viewFollower->selectFirstWhenAdded();
    fileCommands->addInBackground(items);
    refreshTable();
}

void ReelboxEditor::refreshTable()
{
    viewFollower->refreshTable();
}
