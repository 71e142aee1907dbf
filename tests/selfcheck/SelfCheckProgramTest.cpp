// Runs every self-check that one program carries, the way that program would if it had a
// runner: built twice, once over the libraries of jukovant and once over those of jvtag
// (JV_SELFCHECK_PROGRAM, JV_EXPECTED_CHECKS). The checks work relative to the current
// folder: "work/" is current, their fixtures lie in "../testdata".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "selfcheck/SelfCheckRegistry.h"
#include "tests/selfcheck/SelfCheckRunner.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "util/AppMessageBox.h"
#include "util/ScriptedPrompter.h"

#ifdef JV_SELFCHECK_JVTAG
#include "tagtool/JvTagTool.h"

// jvtag's own entry, so that this runner pulls in the same objects of the libraries as the
// program, and with them the same checks.
int jvtagEntryForLinking(int argc, char** argv) {
    return JvTagTool().run(argc, argv);
}
#endif

namespace {

namespace fs = std::filesystem;

// A tree with work/ and, unless told otherwise, testdata/ holding 1.flac (an artist and a
// picture) and the key/value scanner's data file. The current folder is work/ while it lives.
class CheckTree {
public:
    explicit CheckTree(bool withTestdata) {
        fs::create_directories(work());
        if (withTestdata)
            makeTestdata();
        previous_ = fs::current_path();
        fs::current_path(work());
    }
    ~CheckTree() { fs::current_path(previous_); }
    std::string work() const { return std::string(dir_.path()) + "/work"; }
    std::string testdata() const { return std::string(dir_.path()) + "/testdata"; }
    std::string flac() const { return testdata() + "/1.flac"; }
    std::string logText() const { return log_.text(); }

private:
    void makeTestdata() {
        fs::create_directories(testdata());
        fs::copy_file(std::string(getenv("JV_TEST_DATA")) + "/audio/art.flac", flac());
        // The comments stand in the order the tag library writes them, so that rewriting the
        // artist and putting it back gives the same bytes.
        const ProcessResult tagged =
            runProcess({"/usr/bin/metaflac", "--remove-all-tags", "--set-tag=ARTIST=Fixture Artist",
                        "--set-tag=TITLE=With Art", flac()});
        EXPECT_EQ(tagged.status, 0) << tagged.err;
        std::string pairs = "# the scanner's fixture: key1 to key11\r\n";
        for (int k = 1; k <= 9; ++k)
            pairs += "key" + std::to_string(k) + ": val" + std::to_string(k) + "\r\n";
        pairs += "\r\nkey10 = a value of its own\r\nkey11: 100 , 100 , 100\r\n";
        TempDir::write(CString(testdata() + "/ConfigFileParser.testdat"), pairs);
    }

    TempDir dir_;
    testsupport::LogCapture log_{dir_.path() + "/selfcheck.log"};
    fs::path previous_;
};

struct CheckRun {
    SelfCheckResult result;
    std::string log;
};

CheckRun runEveryCheck(CheckTree& tree) {
    ScriptedPrompter prompter({}, 1);
    ScopedPrompter scoped(prompter);
    CheckRun run;
    runAllChecks(SelfCheckRegistry::instance(), run.result);
    run.log = tree.logText();
    std::printf("%s self-checks: checks %d, runs %d, failures %d\n", JV_SELFCHECK_PROGRAM,
                SelfCheckRegistry::instance().size(), run.result.runs, run.result.failures);
    return run;
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SelfCheckProgram, EveryCheckPassesInAFreshTree) {
    CheckTree tree(true);
    const std::string flacBefore = TempDir::read(CString(tree.flac()));
    const CheckRun run = runEveryCheck(tree);

    EXPECT_EQ(run.result.failures, 0) << run.result.log;
    EXPECT_EQ(SelfCheckRegistry::instance().size(), JV_EXPECTED_CHECKS);
    EXPECT_EQ(run.result.runs, JV_EXPECTED_CHECKS);
    // The number-base checks announce the errors their bad digits cause.
    EXPECT_EQ(occurrences(run.log, "two errors expected in log"), 3) << run.log;
    for (const char* line :
         {"DecDigitToSixtyTwo error:-1", "DecDigitToSixtyTwo error:62",
          "Unexpected digit in SixtyTwoDigitToDec:-1", "Unexpected digit in SixtyTwoDigitToDec:123",
          "Unexpected digit in HexDigitToDec:122", "Unexpected digit in HexDigitToDec:-1"})
        EXPECT_EQ(occurrences(run.log, line), 1) << line << "\n" << run.log;
    // The tag check rewrote the artist and put it back.
    EXPECT_TRUE(TempDir::read(CString(tree.flac())) == flacBefore);
}

TEST(SelfCheckProgram, MissingTestdataFailsTheChecksThatNeedItWithTheirLines) {
    CheckTree tree(false);
    const CheckRun run = runEveryCheck(tree);
    const std::string log = std::string(run.result.log);

    EXPECT_EQ(run.result.runs, JV_EXPECTED_CHECKS) << log;
    EXPECT_GT(run.result.failures, 0);
    EXPECT_NE(log.find("JVTag failure: \"TRUE == r\""), std::string::npos) << log;
    EXPECT_NE(log.find("JVTag failure: \"name == namecheck\""), std::string::npos) << log;
    EXPECT_NE(log.find("FileUtilFileToString failure: \"TRUE == r\""), std::string::npos) << log;
    EXPECT_NE(log.find("String failure: \"TRUE == String::CStringArray2File("), std::string::npos)
        << log;
#ifndef JV_SELFCHECK_JVTAG
    EXPECT_NE(log.find("ConfigFileParser2 failure: \"kvstack.empty() != TRUE\""), std::string::npos)
        << log;
    EXPECT_NE(log.find("Registry failure: \"r == TRUE\""), std::string::npos) << log;
#endif
    // Every failure line names a check that needs the folder.
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find("\r\n", at);
        const std::string line = log.substr(at, end - at);
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_TRUE(name == "JVTag" || name == "FileUtilFileToString" || name == "String" ||
                    name == "ConfigFileParser2" || name == "Registry")
            << line;
        at = end + 2;
    }
}

}  // namespace
