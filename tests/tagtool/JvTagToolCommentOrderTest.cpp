// An edit of Ogg and FLAC comments touches only what it names: every other comment keeps its
// name as written (case and all) and its place, as mutagen reads them back. The tool reads the
// whole record before it writes, so it once wrote every comment back upper-cased and sorted.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/JVTag/MutagenOracle.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/tagtool/JvTagToolFixture.h"

namespace {

using Comments = std::vector<std::pair<std::string, std::string>>;

class JvTagToolCommentOrderTest : public JvTagToolTest {
protected:
    // A copy of the untagged fixture of the extension with these comments, in this order.
    std::string withComments(const char* ext, const Comments& comments) {
        const std::string file = copy(("untagged." + std::string(ext)).c_str());
        std::vector<std::string> args;
        if (std::string(ext) == "ogg") {
            args = {"/usr/bin/vorbiscomment", "-w"};
            for (const auto& [name, value] : comments) {
                args.push_back("-t");
                args.push_back(name + "=" + value);
            }
        } else {
            args = {"/usr/bin/metaflac", "--remove-all-tags"};
            for (const auto& [name, value] : comments)
                args.push_back("--set-tag=" + name + "=" + value);
        }
        args.push_back(file);
        const ProcessResult r = runProcess(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readCommentsWithMutagen(file), comments);
        return file;
    }
};

}  // namespace

TEST_F(JvTagToolCommentOrderTest, AnEditLeavesEveryOtherCommentAsItWas) {
    const Comments comments = {{"title", "Song"}, {"Artist", "A"},    {"ZZZ", "last"},
                               {"album", "Disc"}, {"ENCODER", "enc"}, {"artist", "B"},
                               {"DaTe", "2001"}};
    for (const char* ext : {"ogg", "flac"}) {
        SCOPED_TRACE(ext);
        const std::string file = withComments(ext, comments);
        const std::string name = "untagged." + std::string(ext);
        // A changed field takes the place of its comment, under the format's name.
        ProcessResult r = jvtag({"-k", "TALB", "-v", "New Disc", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readCommentsWithMutagen(file), (Comments{{"title", "Song"},
                                                           {"Artist", "A"},
                                                           {"ZZZ", "last"},
                                                           {"ALBUM", "New Disc"},
                                                           {"ENCODER", "enc"},
                                                           {"artist", "B"},
                                                           {"DaTe", "2001"}}));
        // A field of two comments becomes one where the first stood; a deleted one goes, and
        // a new one comes last.
        r = jvtag({"-k", "artist", "-v", "Solo", "-df", "zzz", "-k", "GENRE", "-v", "Folk", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readCommentsWithMutagen(file), (Comments{{"title", "Song"},
                                                           {"ARTIST", "Solo"},
                                                           {"ALBUM", "New Disc"},
                                                           {"ENCODER", "enc"},
                                                           {"DaTe", "2001"},
                                                           {"GENRE", "Folk"}}));
    }
}
