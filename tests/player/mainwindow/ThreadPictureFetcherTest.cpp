// The album pictures read on the fetcher's thread: answers come on the user-interface thread,
// a request that waited while another was read gives way to a newer one, and a fetcher that
// goes with a read in progress answers nothing.
#include "player/playback/ThreadPictureFetcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Wait.h"

namespace {

// Reads a one-byte "picture" named after the file, holding each read until it is let go.
class GatedReader : public TrackReader {
public:
    CString readComments(const CString&, double*) override { return ""; }
    bool readPicture(const CString& file, const CString&, std::vector<BYTE>& picture) override {
        std::unique_lock<std::mutex> lock(lock_);
        started_.push_back(file.str());
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_ > 0; });
        --released_;
        picture.assign(1, static_cast<BYTE>(file.str().back()));
        readerThread = std::this_thread::get_id();
        return true;
    }
    void release() {
        std::lock_guard<std::mutex> lock(lock_);
        ++released_;
        changed_.notify_all();
    }
    // Waits until count reads have begun.
    void awaitStarted(size_t count) {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    std::vector<std::string> started() {
        std::lock_guard<std::mutex> lock(lock_);
        return started_;
    }
    std::thread::id readerThread;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    int released_ = 0;
};

TEST(ThreadPictureFetcherTest, OnlyTheLatestWaitingRequestIsReadAndAnswersComeOnThisThread) {
    GatedReader reader;
    std::vector<std::string> answers;
    std::vector<std::thread::id> answeredOn;
    auto record = [&](const char* name) {
        return [&, name](bool found, std::vector<BYTE> picture) {
            answers.push_back(std::string(name) + (found ? " " : " none ") +
                              std::to_string(picture.size()));
            answeredOn.push_back(std::this_thread::get_id());
        };
    };
    {
        ThreadPictureFetcher fetcher(reader);
        fetcher.fetch("/a", "A", record("a"));
        reader.awaitStarted(1);
        // While a is read, b waits and c takes its place.
        fetcher.fetch("/b", "B", record("b"));
        fetcher.fetch("/c", "C", record("c"));
        reader.release();
        reader.awaitStarted(2);
        reader.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, kWaitMs));
        EXPECT_EQ(answers, (std::vector<std::string>{"a 1", "c 1"}));
        EXPECT_EQ(reader.started(), (std::vector<std::string>{"/a", "/c"}));
        for (const std::thread::id& id : answeredOn) EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_NE(reader.readerThread, std::this_thread::get_id());

        // A read still in progress when the fetcher goes is not answered.
        fetcher.fetch("/d", "D", record("d"));
        reader.awaitStarted(3);
        std::thread letGo([&] { reader.release(); });
        letGo.join();
    }
    QApplication::processEvents();
    EXPECT_EQ(answers.size(), 2u);
}

}  // namespace
