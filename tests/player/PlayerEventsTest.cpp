// The announcer of the play loop's changes: every listener hears each word while it holds its
// subscription, one that leaves while a word goes round is not told it, and a subscription may
// outlive the announcer.
#include "player/playback/PlayerEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/CSong.h"

namespace {

struct Ear : PlayerEvents::Listener {
    Ear(std::string name, std::vector<std::string>& heard) : name(std::move(name)), heard(heard) {}
    void stateChanged(long state) override {
        heard.push_back(name + " " + std::to_string(state));
        if (onWord)
            onWord();
    }
    std::string name;
    std::vector<std::string>& heard;
    std::function<void()> onWord;
};

TEST(PlayerEventsTest, ListenersHearWhileSubscribed) {
    std::vector<std::string> heard;
    Ear first("first", heard), second("second", heard);
    auto events = std::make_unique<PlayerEvents>();
    PlayerEvents::Subscription one = events->listen(first);
    PlayerEvents::Subscription two = events->listen(second);
    events->stateChanged(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 3", "second 3"}));

    // The first ends the second's subscription as it hears a word: the second misses it.
    heard.clear();
    first.onWord = [&two] { two = PlayerEvents::Subscription(); };
    events->stateChanged(2);
    EXPECT_EQ(heard, std::vector<std::string>{"first 2"});

    // A subscription moved on still listens; the announcer may go before it.
    heard.clear();
    first.onWord = nullptr;
    PlayerEvents::Subscription moved = std::move(one);
    events->stateChanged(1);
    EXPECT_EQ(heard, std::vector<std::string>{"first 1"});
    events.reset();
}

TEST(PlayerEventsTest, ASongOfTheLibraryGoesAsItsTags) {
    SongPtr song(new CSong);
    song->set("FILE", "/music/a.flac");
    song->set("TIT2", "Title");
    song->set("TPE1", "Artist");
    song->set("TLEN", "1000");
    const PlayingSong playing = PlayingSong::of(*song);
    EXPECT_TRUE(playing.known);
    EXPECT_EQ(playing.file, "/music/a.flac");
    EXPECT_EQ(playing.title, "Title");
    EXPECT_EQ(playing.artist, "Artist");
    // A tag the song lacks is empty, not the library's stand-in.
    EXPECT_EQ(playing.album, "");
    EXPECT_EQ(playing.genre, "");
    EXPECT_EQ(playing.length, "1000");
}

}  // namespace
