// The tag readers fed by a walk on a thread of its own, and the walk's test of audio names.
#include "library/TagReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "library/FolderWalk.h"
#include "platform/CStringList.h"

namespace {

SongPtr songOf(const CString& path) {
    SongPtr song(new CSong);
    song->set("FILE", path);
    return song;
}

}  // namespace

// The paths come from another thread, published in bursts; the consumer files each song as
// soon as the list has it, and every song comes in list order, whatever the readers.
TEST(TagReadersTest, AProducerOnAnotherThreadHandsOverEveryPathInOrder) {
    constexpr int kPaths = 5000;
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        TagReaders readers(threads, songOf);
        std::jthread producer([&readers] {
            for (int i = 0; i < kPaths; ++i) {
                readers.add(CString(std::to_string(i)));
                if (i % 7 == 0)
                    readers.publish();
            }
            readers.close();
        });
        int taken = 0;
        while (readers.awaitPublished(taken + 1)) {
            EXPECT_EQ(readers.take(taken)->value("FILE", FALSE), CString(std::to_string(taken)));
            ++taken;
        }
        producer.join();
        EXPECT_EQ(taken, kPaths);
        EXPECT_EQ(readers.count(), kPaths);
        EXPECT_FALSE(readers.awaitPublished(kPaths + 1));
    }
}

TEST(TagReadersTest, AudioNamesGoByTheExtensionAfterTheLastDotInAnyCase) {
    CStringList extensions;
    for (const char* ext : {"mp3", "flac", "ogg"}) extensions.AddTail(ext);
    const struct {
        std::string name;
        bool audio;
    } cases[] = {
        {"01 Song.mp3", true},
        {"01 Song.MP3", true},
        {"a.b.FlAc", true},
        {".mp3", false},
        {"mp3", false},
        {"a.mp3.txt", false},
        {"a.", false},
        {"a.mp", false},
        {"a.mp33", false},
        {"x.ogg", true},
        {std::string("a.ogg\0.txt", 10), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mdb::FolderWalk::isAudioName(extensions, c.name), c.audio) << c.name;
}
