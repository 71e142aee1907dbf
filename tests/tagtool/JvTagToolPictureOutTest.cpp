// Where -getart puts the picture: a new or regular file is replaced whole, a FIFO, a terminal
// and standard output are written in place, and anything else is refused and left as it is.
// Run as root, the tool once replaced /dev/null with a regular file; here links in the test's
// folder stand for the system's names, so that a fault replaces only the link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/tagtool/JvTagToolFixture.h"

namespace {

mode_t typeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class JvTagToolPictureOutTest : public JvTagToolTest {
protected:
    void SetUp() override {
        copy("art.flac");
        picture = TempDir::read(fixture("cover.jpg").c_str());
    }
    std::string picture;  // art.flac's picture
};

}  // namespace

TEST_F(JvTagToolPictureOutTest, FilesAndLinksToFilesAreWrittenWhole) {
    ProcessResult r = jvtag({"-getart", "new.jpg", "art.flac"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::read(at("new.jpg").c_str()), picture);
    TempDir::write(at("old.jpg").c_str(), std::string(5000, 'o'));
    ASSERT_EQ(symlink("old.jpg", at("link.jpg").c_str()), 0);
    r = jvtag({"-getart", "link.jpg", "art.flac"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(typeOf(at("link.jpg")), S_IFLNK);
    EXPECT_EQ(TempDir::read(at("old.jpg").c_str()), picture);
}

TEST_F(JvTagToolPictureOutTest, AFifoIsWrittenInPlace) {
    const std::string fifo = at("picture.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ChildProcess reader;
    ASSERT_TRUE(reader.start({"/bin/cat", fifo}, {}, at("got.jpg"), ""));
    const ProcessResult r = jvtag({"-getart", "picture.fifo", "art.flac"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(typeOf(fifo), S_IFIFO) << "the FIFO was replaced";
    // The reader ends once the writer has closed the FIFO.
    for (int waited = 0; reader.running() && waited < kWaitMs; waited += 10) usleep(10000);
    EXPECT_FALSE(reader.running());
    EXPECT_EQ(TempDir::read(at("got.jpg").c_str()), picture);
}

TEST_F(JvTagToolPictureOutTest, StandardOutputIsWrittenInPlace) {
    // A link to this process's standard output, as /dev/stdout is: the tool's output is a pipe.
    ASSERT_EQ(symlink("/proc/self/fd/1", at("stdout").c_str()), 0);
    const ProcessResult r = jvtag({"-getart", "stdout", "art.flac"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == picture) << r.out.size() << " bytes";
    EXPECT_EQ(typeOf(at("stdout")), S_IFLNK);
}

TEST_F(JvTagToolPictureOutTest, OtherOutputsAreRefusedAndLeftAsTheyAre) {
    ASSERT_EQ(symlink("/dev/null", at("null.jpg").c_str()), 0);
    ASSERT_EQ(symlink("nothing-there", at("dangling.jpg").c_str()), 0);
    ASSERT_EQ(mkdir(at("folder.jpg").c_str(), 0700), 0);
    for (const char* name : {"null.jpg", "dangling.jpg", "folder.jpg"}) {
        SCOPED_TRACE(name);
        const mode_t type = typeOf(at(name));
        const ProcessResult r = jvtag({"-getart", name, "art.flac"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "unable to write " + std::string(name) + "\n");
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_EQ(typeOf(at(name)), type);
    }
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(access(at("nothing-there").c_str(), F_OK), -1);
}
