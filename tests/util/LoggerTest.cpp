#include "util/Logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/PlantedLinks.h"
#include "tests/support/TempDir.h"
#include "util/String.h"

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScopeTrace::resetLevel();
        log.stamp = 0;
        ASSERT_TRUE(log.open(dir.file("test.log"), 1));
    }
    std::string contents() const { return TempDir::read(dir.file("test.log")); }

    TempDir dir;
    Logger log;
};

}  // namespace

TEST_F(LoggerTest, JoinsPartsUpToTheFirstEmptyOne) {
    log.log("a", "", "c");
    log.log("a", "b", "c");
    log.write("x");
    log.write("", "lead");
    log.writeStrings("p", nullptr, "never");
    log.writeStrings("1", "2", "3", "4", "5", "6");
    EXPECT_EQ(contents(), "a\r\na b c\r\nx\r\n lead\r\np\r\n1 2 3 4 5 6\r\n");
}

TEST_F(LoggerTest, TimeStampForm) {
    log.stamp = 1;
    log.write("stamped");
    const std::string text = contents();
    ASSERT_EQ(text.size(), 25u) << text;
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
    }
    EXPECT_EQ(text[8], ':');
    EXPECT_EQ(text.substr(15), " stamped\r\n");
}

TEST_F(LoggerTest, LevelZeroSilencesOnlyLog) {
    log.level = 0;
    log.log("hidden");
    log.write("shown");
    log.writeStrings("also");
    EXPECT_EQ(contents(), "shown\r\nalso\r\n");
}

TEST_F(LoggerTest, ClosedOrUnopenableLogsDropLines) {
    log.close();
    log.write("dropped");
    EXPECT_EQ(contents(), "");
    Logger bad;
    EXPECT_FALSE(bad.open(dir.file("no/such/folder/x.log"), 0));
    bad.write("nothing");  // must not crash
    ASSERT_TRUE(log.open(dir.file("test.log"), 0));
    log.write("appended");
    ASSERT_TRUE(log.open(dir.file("test.log"), 0));
    log.write("again");
    EXPECT_EQ(contents(), "appended\r\nagain\r\n");
}

TEST_F(LoggerTest, EmptyPathOpensJukovantLogBesideTheProgram) {
    Logger beside;
    if (!beside.open("", 0))
        GTEST_SKIP() << "the test program's folder is not writable";
    EXPECT_TRUE(String::endsWith(beside.getPath(), "/Jukovant.log"));
    beside.close();
    CFile::Remove(beside.getPath());
}

TEST_F(LoggerTest, CutsToTheLastHalfPastTheLimit) {
    // Exactly 1,000,000 bytes: kept whole.
    std::string body(1000000, 'a');
    TempDir::write(dir.file("test.log"), body);
    ASSERT_TRUE(log.open(dir.file("test.log"), 0));
    log.write("next");
    EXPECT_EQ(contents().size(), 1000006u);

    // 1,000,001 bytes: the last 500,000 bytes, the version line, then the new line.
    body = std::string(500001, 'x') + std::string(500000, 'y');
    TempDir::write(dir.file("test.log"), body);
    ASSERT_TRUE(log.open(dir.file("test.log"), 0));
    log.write("new line");
    EXPECT_EQ(contents(), std::string(500000, 'y') + kVersionLine + "\r\nnew line\r\n");

    // Switched off: no cut.
    log.trim = 0;
    TempDir::write(dir.file("test.log"), body);
    ASSERT_TRUE(log.open(dir.file("test.log"), 0));
    log.write("z");
    EXPECT_EQ(contents().size(), body.size() + 3);
}

TEST_F(LoggerTest, AFileFarPastTheLimitIsHalvedUntilItFits) {
    TempDir::write(dir.file("test.log"), std::string(4000004, 'q'));
    ASSERT_TRUE(log.open(dir.file("test.log"), 0));
    log.write("end");
    const std::string all = contents();
    // 4,000,004 -> 2,000,002 -> 1,000,001 -> 500,000, each halving adding a version line.
    const std::string version = std::string(kVersionLine) + "\r\n";
    EXPECT_EQ(all, std::string(500000, 'q') + version + version + version + "end\r\n");
}

// Another user who can write the log's folder plants a link at its name: to a private file
// (short, so that lines would be added to it, or past the cut, so that the cut would copy its
// second half into a new log), to a device or to nothing. The link is set aside and the first
// line of the log made in its place says so; the file it led to is neither read nor written.
TEST_F(LoggerTest, ALinkAtTheLogsNameIsSetAsideAndNeverFollowed) {
    const testsupport::PlantedLinks links(dir.file("elsewhere"));
    std::vector<testsupport::LinkTarget> targets = links.targets();
    std::string longSecret;
    while (longSecret.size() <= static_cast<size_t>(Logger::kTrimLimit))
        longSecret += "secret line " + std::to_string(longSecret.size()) + "\n";
    const CString longer = dir.file("elsewhere-longer");
    TempDir::write(longer, longSecret);
    ASSERT_EQ(chmod(longer, 0600), 0);
    targets.push_back({"private file past the cut", longer});
    for (const testsupport::LinkTarget& target : targets) {
        for (const char* name : {"Jukovant.log", "Jukovant.RebuildDb.log"}) {
            SCOPED_TRACE(target.kind + ", " + name);
            const CString path = dir.file(name);
            testsupport::PlantedLinks::plant(path, target);
            Logger other;
            other.stamp = 0;
            ASSERT_TRUE(other.open(path, 0));
            other.write("mine");
            other.close();
            const std::string text = TempDir::read(path);
            testsupport::PlantedLinks::expectSetAside(path, target, text);
            EXPECT_EQ(text, path.str() + " was a symbolic link to " + target.path.str() +
                                ", not a file of the program's own: the link is set aside as " +
                                path.str() +
                                ".link-set-aside, and the program's file is made anew\r\n"
                                "mine\r\n");
        }
    }
    links.expectTargetsUntouched();
    EXPECT_EQ(TempDir::read(longer), longSecret);
}

// The cut reads the log it holds open, never the name: another user who renames the log away
// and puts a file readable by all, or a link, in its place gets neither the log's lines nor
// its permissions. The cut log is the program's own, 0600 as the log was.
TEST_F(LoggerTest, TheCutKeepsTheOpenLogsLinesAndPermissions) {
    const testsupport::PlantedLinks links(dir.file("elsewhere"));
    const testsupport::LinkTarget& secret = links.targets()[0];
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "file of all");
        const CString path = dir.file("Jukovant.log");
        unlink(path);
        TempDir::write(path, std::string(500001, 'x') + std::string(500000, 'y'));
        ASSERT_EQ(chmod(path, 0600), 0);
        Logger cut;
        cut.stamp = 0;
        ASSERT_TRUE(cut.open(path, 0));
        ASSERT_EQ(rename(path, dir.file("taken-away")), 0);
        if (link) {
            testsupport::PlantedLinks::plant(path, secret);
        } else {
            TempDir::write(path, "planted\n");
            ASSERT_EQ(chmod(path, 0644), 0);
        }
        cut.write("next");
        cut.close();

        const std::string text = TempDir::read(path);
        const std::string kept = std::string(500000, 'y') + kVersionLine + "\r\n";
        struct stat st {};
        ASSERT_EQ(lstat(path, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (link) {
            testsupport::PlantedLinks::expectSetAside(path, secret, text);
            EXPECT_EQ(text, kept + path.str() + " was a symbolic link to " + secret.path.str() +
                                ", not a file of the program's own: the link is set aside as " +
                                path.str() +
                                ".link-set-aside, and the program's file is made "
                                "anew\r\nnext\r\n");
        } else {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(text, kept + "next\r\n");
        }
    }
    links.expectTargetsUntouched();
}

TEST_F(LoggerTest, EightThreadsNeverMixInsideALine) {
    constexpr int kThreads = 8;
    constexpr int kLines = 10000;
    log.trim = 0;  // 80,000 lines pass the limit; a cut would start with half a line
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            const CString tag = CString('A' + t, 1);
            for (int i = 0; i < kLines; ++i) log.write(tag, "line", CString(std::to_string(i)));
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream in(contents());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        // "<tag> line <number>\r", the tag one of the eight threads' letters
        ASSERT_GE(line.size(), 9u);
        ASSERT_TRUE(line[0] >= 'A' && line[0] <= 'H') << line;
        ASSERT_EQ(line.substr(1, 6), " line ") << line;
        ASSERT_EQ(line.back(), '\r') << line;
        const std::string digits = line.substr(7, line.size() - 8);
        ASSERT_FALSE(digits.empty());
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(ScopeTraceTest, TwentyTwoNestedTracesWrapTheirIndentation) {
    testsupport::LogCapture log;
    {
        std::vector<std::unique_ptr<ScopeTrace>> traces;
        for (int i = 1; i <= 22; ++i) {
            traces.push_back(std::make_unique<ScopeTrace>(CString("t" + std::to_string(i))));
        }
        while (!traces.empty()) traces.pop_back();
    }
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "t1 begin");
    EXPECT_EQ(lines[20], std::string(20, ' ') + "t21 begin");
    EXPECT_EQ(lines[21], "t22 begin");  // level 20 wrapped to 0
    EXPECT_EQ(lines[22], "t22 end");
    EXPECT_EQ(lines[23], "t21 end");  // the wrap's own end line is at level 0 too
    EXPECT_EQ(lines[24], "t20 end");  // and stays there: the level cannot go below 0
    EXPECT_EQ(ScopeTrace::currentLevel(), 0);
}

TEST(ScopeTraceTest, LevelMovesEvenWhenLinesAreOff) {
    testsupport::LogCapture log;
    logger.level = 0;
    {
        ScopeTrace outer("outer");
        EXPECT_EQ(ScopeTrace::currentLevel(), 1);
        logger.level = 1;
        ScopeTrace inner("inner");
    }
    EXPECT_EQ(log.text(), " inner begin\r\n inner end\r\nouter end\r\n");
}
