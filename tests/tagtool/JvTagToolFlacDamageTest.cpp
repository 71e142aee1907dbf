// FLAC files whose metadata does not add up, written by every kind of write the tool has:
// none may cost the audio. libFLAC rewrites blocks from what it parsed, so a block whose
// content and stated length differ comes back another length than its header says, and
// from there on no decoder finds the audio. The tool refuses such files with the reason
// and leaves them byte for byte; the audio is decoded before and after each write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/JVTag/FlacTestFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/tagtool/JvTagToolFixture.h"

namespace {

constexpr unsigned kPadding = 1, kSeekTable = 3, kComments = 4, kPicture = 6;

// What flac decodes, through errors: a damaged file may decode to less, or to nothing.
std::string decodedAnyway(const std::string& path) {
    return runProcess({"/usr/bin/flac", "-d", "-s", "-c", "-F", "--force-raw-format",
                       "--endian=little", "--sign=signed", path})
        .out;
}

struct Damage {
    const char* name;
    std::string bytes;
};

std::vector<Damage> damagedCopies(const std::string& base) {
    using flactest::restate;
    std::vector<Damage> rows;
    auto add = [&](const char* name, auto change) {
        std::string bytes = base;
        change(bytes);
        rows.push_back({name, bytes});
    };
    add("comments stated short, onto a header libFLAC takes", flactest::stateCommentsOntoAHeader);
    add("comments stated 30 bytes short", [](std::string& b) { restate(b, kComments, -30); });
    add("comments stated 20 bytes long", [](std::string& b) { restate(b, kComments, 20); });
    add("a comment's length one byte short", [](std::string& b) {
        // The first comment's length follows the vendor text and the count.
        const size_t content = flactest::blockAt(b, kComments) + 4;
        const auto vendor = static_cast<unsigned char>(b[content]);
        b[content + 4 + vendor + 4] = static_cast<char>(b[content + 4 + vendor + 4] - 1);
    });
    add("picture stated 10 bytes long", [](std::string& b) { restate(b, kPicture, 10); });
    add("seek table of 20 bytes", [](std::string& b) { restate(b, kSeekTable, 2); });
    add("padding running 100 bytes into the audio",
        [](std::string& b) { restate(b, kPadding, 100); });
    add("padding ending 100 bytes before the audio",
        [](std::string& b) { restate(b, kPadding, -100); });
    add("a block after the last", [](std::string& b) {
        // The comment block is marked last; the picture and the padding follow it.
        b[flactest::blockAt(b, kComments)] |= static_cast<char>(0x80);
    });
    return rows;
}

class JvTagToolFlacDamageTest : public JvTagToolTest {};

}  // namespace

TEST_F(JvTagToolFlacDamageTest, WritesNeverCostTheAudio) {
    const CString base = at("base.flac").c_str();
    ASSERT_NO_FATAL_FAILURE(flactest::makeFlac(base, 44100, 54441));
    ASSERT_NO_FATAL_FAILURE(flactest::setComments(base, flactest::cafeComments()));
    copy("cover.jpg");
    ASSERT_NO_FATAL_FAILURE(flactest::run(
        {"/usr/bin/metaflac", "--import-picture-from=" + at("cover.jpg"), base.str()}));
    const std::string sound = TempDir::read(base);

    const std::vector<std::vector<std::string>> writes = {
        {"-k", "TIT2", "-v", "New"}, {"-df", "ARTIST"}, {"-dt"}, {"-setart", "cover.jpg"}};
    const std::string song = at("song.flac");
    for (const Damage& damage : damagedCopies(sound)) {
        SCOPED_TRACE(damage.name);
        ASSERT_NE(damage.bytes, sound);
        TempDir::write(song.c_str(), damage.bytes);
        const std::string audio = decodedAnyway(song);
        for (std::vector<std::string> args : writes) {
            SCOPED_TRACE(args.front());
            TempDir::write(song.c_str(), damage.bytes);
            args.push_back("song.flac");
            const ProcessResult r = jvtag(args);
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.err.find("damaged and left as it is: "), std::string::npos) << r.err;
            // Bytes left as they were decode as they did; any others are decoded.
            if (TempDir::read(song.c_str()) != damage.bytes) {
                ADD_FAILURE() << "the file was written";
                EXPECT_TRUE(decodedAnyway(song) == audio) << "the audio changed";
            }
        }
    }
    // The same writes of the sound file go through, and keep its audio.
    const std::string audio = decodedAnyway(base.str());
    ASSERT_FALSE(audio.empty());
    for (std::vector<std::string> args : writes) {
        SCOPED_TRACE(args.front());
        TempDir::write(song.c_str(), sound);
        args.push_back("song.flac");
        const ProcessResult r = jvtag(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(decodedAnyway(song) == audio) << "the audio changed";
        EXPECT_EQ(runProcess({"/usr/bin/flac", "-s", "-t", song}).status, 0);
    }
}
