#include "remote/OscPlayerView.h"

#include "engine/ReelboxEngine.h"

OscPlayerView OscPlayerView::of(ReelboxEngine& engine)
{
    OscPlayerView view;
    const auto& transport = engine.getTransport();
    view.playing = !transport.stopped.load();
    view.looping = transport.looping.load();
    auto& playlist = engine.getPlaylist();
    const auto current = playlist.getCurrentIndex();
    if (const auto* entry = playlist.get(current))
    {
        view.row = current + 1;
        // A file without a title tag is known by its name, as in the playlist's table.
        view.title = entry->getTitle().isNotEmpty()
                         ? entry->getTitle()
                         : juce::File(entry->getPath()).getFileNameWithoutExtension();
        view.position = entry->getPosition();
        view.left = juce::jmax(0.0f, entry->getLength() - view.position);
    }
    return view;
}
