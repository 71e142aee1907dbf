#include "util/AppMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"
#include "util/Logger.h"
#include "util/ScriptedPrompter.h"

namespace {

class AppMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(log_.opened()); }
    std::string log() const { return log_.text(); }

    testsupport::LogCapture log_;
};

}  // namespace

TEST_F(AppMessageBoxTest, ForwardsTheWholeBoxAndNormalisesTheAnswer) {
    ScriptedPrompter prompter({1, 0, 2});
    {
        ScopedPrompter scope(prompter);
        EXPECT_EQ(currentPrompter(), &prompter);
        EXPECT_EQ(AppMessageBox("Caution", "Go on?", FALSE, TRUE, 8), 1);
        EXPECT_EQ(AppMessageBox("Error", "Bad\r\nthing", TRUE, FALSE, 0), 0);
        EXPECT_EQ(AppMessageBox("", "odd answer", FALSE, FALSE, 0), 0);
        EXPECT_EQ(AppMessageBox("", "after the script", FALSE, FALSE, 0), 1);
    }
    EXPECT_NE(currentPrompter(), &prompter);

    const std::vector<MessageBoxRequest> boxes = prompter.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Caution");
    EXPECT_EQ(boxes[0].title, "Jukovant Caution");
    EXPECT_EQ(boxes[0].text, "Go on?");
    EXPECT_FALSE(boxes[0].logText);
    EXPECT_TRUE(boxes[0].showCancel);
    EXPECT_EQ(boxes[0].tabWidth, 8);
    EXPECT_EQ(boxes[2].title, "Jukovant ");
    // Only the box with the log flag reached the log, whatever the log's level.
    EXPECT_EQ(log(), "Bad\r\nthing\r\n");
}

TEST_F(AppMessageBoxTest, TheDefaultPrompterLogsTheBoxAndAnswersOk) {
    logger.level = 0;
    EXPECT_EQ(AppMessageBox("Question", "Really?", FALSE, TRUE, 0), 1);
    EXPECT_EQ(AppMessageBox("Error", "Logged once", TRUE, FALSE, 0), 1);
    logger.level = 1;
    EXPECT_EQ(log(),
              "Message box: Jukovant Question\r\nReally?\r\nLogged once\r\n"
              "Message box: Jukovant Error\r\n");
}

TEST_F(AppMessageBoxTest, BoxesFromSeveralThreadsAreAllRecorded) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) AppMessageBox("T", "x", FALSE, FALSE, 0);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(prompter.count(), 200u);
    prompter.clear();
    EXPECT_EQ(prompter.count(), 0u);
    EXPECT_EQ(prompter.last().title, "");
}
