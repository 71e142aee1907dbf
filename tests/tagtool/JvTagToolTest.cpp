// The console tag tool, watched from outside: exact output, error stream and exit status,
// on temporary copies of the fixtures in tests/data/audio.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/AsfFile.h"
#include "tests/platform/AsfTestBytes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/tagtool/JvTagToolFixture.h"

namespace {

// Pinned to the byte: the run without arguments prints it with status 0, the malformed command
// lines print it with status 1, and -help prints it between its own opening lines and the
// examples. A changed option line in the tool has to be changed here as well, or those three
// checks fail together.
const char* const kUsage =
    "jvtag [options] <file> # w/out options display tag info.  options:\n"
    "     -k      <value> # key, use with -v\n"
    "     -v      <value> # val, use with -k to set key/val\n"
    "     -dt             # delete tag\n"
    "     -df     <value> # delete tag field\n"
    "     -c              # display comments only (COMM, COMMENTS, DESCRIPTION\n"
    "     -getart <value> # gets art from tag, writes to <file> (mp3/ogg)\n"
    "     -setart <value> # read from <file>, add to tag (mp3/ogg)\n"
    "     -help           # full help\n";

}  // namespace

// No arguments at all is a request for the usage text and succeeds. The same text after a bad
// command line comes with status 1, so the status is what tells a script the two apart.
TEST_F(JvTagToolTest, UsageAndHelp) {
    ProcessResult r = jvtag({});
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    // The second row shows that -help wins over what follows it: neither the unknown option -zz
    // nor the missing x.ogg turns the run into an error.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"-help"}, {"-help", "-zz", "x.ogg"}}) {
        r = jvtag(args);
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can match only at the very start, so the result is 0 when the
        // output begins with this text and npos otherwise. What follows the first example heading
        // is left to the two checks below.
        EXPECT_EQ(r.out.rfind("jvtag from Jukovant https://jukovant.example.net\n"
                              "Standalone command line tag editor/viewer. Feel free\n"
                              "to distribute jvtag.exe.\n\nusage:\n" +
                                  std::string(kUsage) + "\nExamples:\n\nSet Genre:\n",
                              0),
                  0u)
            << r.out;
        // A tag key given for an Ogg file is turned into that format's own name, TCON into GENRE;
        // the help has to show the conversion with both command lines.
        EXPECT_NE(r.out.find("\n   jvtag -k TCON -v \"Classical\" Symphony.ogg\n"
                             "      is converted to\n"
                             "   jvtag -k GENRE -v \"Classical\" Symphony.ogg\n\n"),
                  std::string::npos);
        // The closing sentence is 49 characters with its line feed, hence the 49. The size is
        // tested first because on a shorter output the unsigned subtraction would wrap round and
        // substr would throw; && stops before that.
        EXPECT_TRUE(r.out.size() > 60 && r.out.substr(r.out.size() - 49) ==
                                             "For wma's only type STRING fields are supported.\n");
    }
}

// A file that cannot be opened ends with status 1 and two lines on the error stream, even when the
// command was a write. The "error!" on standard output and status 255 belong to a file that was
// opened and whose write was then refused.
TEST_F(JvTagToolTest, MissingAndUnreadableFilesGiveTheSystemsReason) {
    ProcessResult r = jvtag({"-k", "TIT2", "-v", "x", "nothing.ogg"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "can't open nothing.ogg!\nNo such file or directory\n");
    EXPECT_EQ(r.status, 1);
    // Reasons that hold for root as for a user.
    copy("tagged.ogg");
    // The path goes through a regular file as if it were a folder, which gives ENOTDIR. A file
    // without read permission would not do here, since root opens it all the same.
    r = jvtag({"tagged.ogg/inside.ogg"});
    EXPECT_EQ(r.err, "can't open tagged.ogg/inside.ogg!\nNot a directory\n");
    EXPECT_EQ(r.status, 1);
    // 300 letters and the extension make a name of 304 bytes, beyond the 255 that Linux file
    // systems commonly allow for one name. The message has to repeat the name in full, not a
    // shortened form.
    const std::string longName = std::string(300, 'n') + ".ogg";
    r = jvtag({longName});
    EXPECT_EQ(r.err, "can't open " + longName + "!\nFile name too long\n");
    EXPECT_EQ(r.status, 1);
}

// A picture is sized before it is read: one of gigabytes (here a sparse file) is refused at
// once, with its size as the reason.
TEST_F(JvTagToolTest, PicturesOverSixteenMebibytesAreRefusedBeforeTheyAreRead) {
    // The song itself is a good mp3, so nothing but the picture can be the cause of the refusal,
    // and its bytes are kept to show that no write was begun.
    const std::string song = copy("tagged-v23.mp3");
    const std::string before = TempDir::read(song.c_str());
    TempDir::write(at("huge.jpg").c_str(), TempDir::read(fixture("cover.jpg").c_str()));
    // truncate lengthens the file with a hole that takes no disk space. (16 << 20) + 1 is
    // 16777217, one byte over the limit and the number the message must give. The real JPEG in
    // front stays, so the size is what is wrong with it, not the content.
    ASSERT_EQ(truncate(at("huge.jpg").c_str(), (16 << 20) + 1), 0);
    ProcessResult r = jvtag({"-setart", "huge.jpg", "tagged-v23.mp3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "can't read the picture huge.jpg: it holds 16777217 bytes, more than the 16 MiB a "
              "picture may have\n");
    EXPECT_EQ(TempDir::read(song.c_str()), before);
    // A picture that cannot be opened gives the system's reason, with the same status 1 as one
    // that is too large.
    r = jvtag({"-setart", "missing.jpg", "tagged-v23.mp3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

// Each row must be turned down while the arguments are parsed, with the usage text and status 1.
// The file named in the rows exists and could be written, so an edit that slipped through would
// show in the comparison at the end.
TEST_F(JvTagToolTest, MalformedCommandLinesChangeNothing) {
    const std::string file = copy("tagged.ogg");
    const std::string before = TempDir::read(file.c_str());
    // In the last row -v finds -k where its value should be. As a value cannot begin with '-', the
    // row is malformed; it is not read as the value "-k" followed by further arguments.
    const std::vector<std::vector<std::string>> cases = {
        {"tagged.ogg", "-c", "tagged.ogg"},  // the first argument is no option
        {"-K", "TIT2", "tagged.ogg"},        // options are case-sensitive
        {"-zz", "tagged.ogg"},
        {"--k", "TIT2", "tagged.ogg"},
        {"-df", "-5", "tagged.ogg"},  // a value cannot begin with '-'
        {"-v", "-k", "x", "tagged.ogg"},
    };
    // The rows have no names, so the index is added to each message to tell which one failed.
    for (size_t i = 0; i < cases.size(); ++i) {
        const ProcessResult r = jvtag(cases[i]);
        EXPECT_EQ(r.out, kUsage) << i;
        EXPECT_EQ(r.status, 1) << i;
    }
    // A value-taking option may take the path itself as its value.
    const ProcessResult r = jvtag({"-k", "tagged.ogg"});
    // "tagged.ogg" is both the value of -k and, as the last argument, the path. That leaves a key
    // without a value: nothing is written, nothing is listed and the run succeeds.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(TempDir::read(file.c_str()), before);
}

// Whole listings are compared, which pins the order of the fields, the \r\n line ends and the
// letter case of the names: "title" in the Ogg file, "TITLE" in the FLAC file.
TEST_F(JvTagToolTest, DisplaysEveryField) {
    copy("tagged.ogg");
    copy("tagged.flac");
    copy("art.flac");
    EXPECT_EQ(display("tagged.ogg"),
              "COMMENTS = first comment\r\n"
              "ENCODER = jukovant fixtures\r\n"
              "title = Sine Title\r\n"
              "artist = Sine Artist\r\n"
              "genre = Test Genre\r\n"
              "date = 2006\r\n"
              "album = Sine Album\r\n"
              "tracknumber = 7\r\n");
    EXPECT_EQ(display("tagged.flac"),
              "TITLE = Flac Title\r\n"
              "ARTIST = Flac Artist\r\n"
              "ALBUM = Flac Album\r\n"
              "GENRE = Test Genre\r\n"
              "TRACKNUMBER = 3\r\n"
              "DATE = 2007\r\n"
              "COMMENTS = flac comment\r\n"
              "REPLAYGAIN_TRACK_GAIN = -3.25 dB\r\n");
    // The picture line gives the MIME type, width x height and then the description. Where the
    // description is empty the space before it remains, as the listings in PicturesInAndOut show.
    EXPECT_EQ(display("art.flac"),
              "TITLE = With Art\r\n"
              "Image = image/jpeg 40x30 Front cover\r\n");
}

// Two of the files have tags and two have none, so both changing a field and making the first one
// are covered. The decoded audio is taken before any write and compared after both.
TEST_F(JvTagToolTest, SetsFieldsAndLeavesTheAudioAlone) {
    for (const char* name : {"tagged.ogg", "tagged.flac", "untagged.ogg", "untagged.flac"}) {
        SCOPED_TRACE(name);
        const std::string file = copy(name);
        const std::string audio = pcm(file);
        // TIT2 and tcon are tag keys, not names these formats store. They have to come out as
        // TITLE and GENRE, and the second one shows that the case of a key does not matter.
        ProcessResult r =
            jvtag({"-k", "TIT2", "-v", "New Title", "-k", "tcon", "-v", "Jazz", name});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0) << r.err;
        // -v before -k, and a lower-case format name: one field each, never two.
        r = jvtag({"-v", "Someone", "-k", "artist", name});
        // The pairing of -v and -k does not depend on their order: the value waits for its key.
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string shown = display(name);
        EXPECT_NE(shown.find("TITLE = New Title\r\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("GENRE = Jazz\r\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("ARTIST = Someone\r\n"), std::string::npos) << shown;
        // find heeds case, so "ARTIST = Someone" does not match here. A hit would be the fixture's
        // old lower-case field left standing beside the new one, which players would then read as
        // two artists.
        EXPECT_EQ(shown.find("artist = "), std::string::npos) << shown;
        EXPECT_EQ(shown.find("title = "), std::string::npos) << shown;
        // The key as typed must not end up in the file as a field name of its own.
        EXPECT_EQ(shown.find("TIT2"), std::string::npos) << shown;
        EXPECT_EQ(pcm(file), audio);
        // Equal samples from ffmpeg do not prove that the FLAC file is sound as a whole, so flac's
        // own test runs too, which also checks the frames' checksums and the MD5 sum in the
        // header.
        if (std::string(name).find(".flac") != std::string::npos)
            expectFlacIntact(file);
    }
    // Fields the edit does not name are kept, under their own names.
    const std::string kept = display("tagged.ogg");
    // The artist, title and genre lines were replaced above; the encoder and album lines were not
    // named in either edit and must keep even their spelling.
    EXPECT_NE(kept.find("ENCODER = jukovant fixtures\r\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("album = Sine Album\r\n"), std::string::npos) << kept;
}

// An unfinished pair is dropped without a message and without the usage text. Status 0 with the
// same bytes is the expected result here, unlike a complete pair that changes nothing, which
// fails.
TEST_F(JvTagToolTest, AKeyWithoutValueWritesNothing) {
    const std::string file = copy("tagged.ogg");
    const std::string before = TempDir::read(file.c_str());
    const ProcessResult r = jvtag({"-k", "TIT2", "tagged.ogg"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(TempDir::read(file.c_str()), before);
}

TEST_F(JvTagToolTest, DeletesTheWholeTagOrOneField) {
    for (const char* name : {"tagged.ogg", "tagged.flac"}) {
        SCOPED_TRACE(name);
        const std::string file = copy(name);
        const std::string audio = pcm(file);
        // The Ogg file stores "genre" in lower case and the FLAC file "GENRE", so one spelling on
        // the command line must reach both; the checks below look for either spelling. Two -df
        // options in one run are both carried out.
        ProcessResult r = jvtag({"-df", "GENRE", "-df", "COMMENTS", name});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::string shown = display(name);
        EXPECT_EQ(shown.find("GENRE"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("genre"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("COMMENTS"), std::string::npos) << shown;
        // This finds the value, "Sine Title" or "Flac Title", not the field's name, and so holds
        // for both files whatever the case of their names.
        EXPECT_NE(shown.find("Title"), std::string::npos) << shown;
        r = jvtag({"-dt", name});
        EXPECT_EQ(r.status, 0);
        // After -dt the listing is empty: no name, no heading and no picture line is left.
        EXPECT_EQ(display(name), "");
        EXPECT_EQ(pcm(file), audio);
    }
    // Runs on the FLAC file after both the field deletion and the tag deletion, so it covers the
    // file as the last write left it.
    expectFlacIntact(at("tagged.flac"));
}

// With -c each comment is followed by a space and the run by one line feed, hence "first comment
// \n". When an edit comes along, the comments are taken before it is made: the second run prints
// the old text although it stores "second".
TEST_F(JvTagToolTest, CommentsOnlyPrintsTheFileAsItWasBeforeTheEdit) {
    copy("tagged.ogg");
    ProcessResult r = jvtag({"-c", "tagged.ogg"});
    EXPECT_EQ(r.out, "first comment \n");
    EXPECT_EQ(r.status, 0);
    r = jvtag({"-c", "-k", "COMM", "-v", "second", "tagged.ogg"});
    EXPECT_EQ(r.out, "first comment \n");
    EXPECT_EQ(r.status, 0);
    // The comment read does not leak the format's own names into the write.
    const std::string shown = display("tagged.ogg");
    EXPECT_NE(shown.find("COMMENTS = second\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("first comment"), std::string::npos) << shown;
    // The title must appear exactly once. If the names read for -c were written back next to the
    // stored ones, the same value would be listed twice and the count would be 2.
    size_t titles = 0;
    // The step by one after a hit is what ends the loop: without it find would return the same
    // place for ever.
    for (size_t at = 0; (at = shown.find("Sine Title", at)) != std::string::npos; ++at) ++titles;
    EXPECT_EQ(titles, 1u) << shown;
}

// The order of the steps matters, as they share one folder: the FLAC file comes first, then the
// folder's pictures for an Ogg file without one, and last the Ogg file's own picture. Files left
// by an earlier step decide what a later -getart may find.
TEST_F(JvTagToolTest, PicturesInAndOut) {
    copy("cover.png");
    const std::string flac = copy("tagged.flac");
    const std::string audio = pcm(flac);
    // The folder holds cover.png at this point and the answer is still "no art", so that name is
    // not taken as a substitute. The text has no line feed after it.
    ProcessResult r = jvtag({"-getart", "none.jpg", "tagged.flac"});
    EXPECT_EQ(r.out, "no art");
    copy("cover.jpg");
    // One run sets and gets a picture. The file had none, so back.png can equal cover.png only if
    // -setart is carried out before -getart.
    r = jvtag(
        {"-setart", "cover.png", "-getart", "back.png", "-k", "TIT2", "-v", "Pic", "tagged.flac"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::read(at("back.png").c_str()), TempDir::read(at("cover.png").c_str()));
    // The tool stores no description, which is why the line ends in a space before \r\n.
    const std::string shown = display("tagged.flac");
    EXPECT_NE(shown.find("Image = image/png 16x12 \r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("TITLE = Pic\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("MIMETYPE"), std::string::npos) << shown;  // never a field
    EXPECT_EQ(pcm(flac), audio);
    expectFlacIntact(flac);
    // A second picture replaces the first.
    r = jvtag({"-setart", "cover.jpg", "tagged.flac"});
    EXPECT_EQ(r.status, 0);
    // A picture the tool stores from a .jpg file is listed as image/jpg, while art.flac's own
    // picture reads image/jpeg. The size 40x30 in place of 16x12 shows that the new picture is the
    // one listed.
    EXPECT_NE(display("tagged.flac").find("Image = image/jpg 40x30 \r\n"), std::string::npos);
    r = jvtag({"-getart", "back.jpg", "tagged.flac"});
    EXPECT_EQ(TempDir::read(at("back.jpg").c_str()), TempDir::read(at("cover.jpg").c_str()));

    // An Ogg file without a picture gives the folder's picture.
    copy("tagged.ogg");
    // tagged.ogg has no picture, so cover.jpg, copied into the folder further up, is handed out in
    // its place.
    r = jvtag({"-getart", "from-folder.jpg", "tagged.ogg"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(TempDir::read(at("from-folder.jpg").c_str()), TempDir::read(at("cover.jpg").c_str()));
    // folder.jpg now stands beside cover.jpg and is preferred. Sixty letters F are no JPEG, yet
    // they are copied out as they are: the length decides, not the content.
    TempDir::write(at("folder.jpg").c_str(), std::string(60, 'F'));
    r = jvtag({"-getart", "from-folder.jpg", "tagged.ogg"});
    EXPECT_EQ(TempDir::read(at("from-folder.jpg").c_str()), std::string(60, 'F'));
    // 50 bytes or fewer count as no picture.
    TempDir::write(at("folder.jpg").c_str(), std::string(50, 'F'));
    // cover.jpg is still in the folder, and the answer is "no art" all the same. A folder.jpg that
    // is too small therefore ends the search; it does not send the tool on to the next name.
    r = jvtag({"-getart", "small.jpg", "tagged.ogg"});
    EXPECT_EQ(r.out, "no art");

    // Ogg pictures are METADATA_BLOCK_PICTURE comments, as other players write and read them
    // (mutagen here); the listing names the picture, and a write of a field keeps it.
    const std::string ogg = at("tagged.ogg");
    const std::string oggAudio = pcm(ogg);
    r = jvtag({"-setart", "cover.png", "-k", "TIT2", "-v", "Pic", "tagged.ogg"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The folder's folder.jpg is too small to count and cover.jpg has other bytes, so a match with
    // cover.png proves that the picture came out of the Ogg file itself.
    r = jvtag({"-getart", "back-ogg.png", "tagged.ogg"});
    EXPECT_EQ(TempDir::read(at("back-ogg.png").c_str()), TempDir::read(at("cover.png").c_str()));
    const std::string oggShown = display("tagged.ogg");
    EXPECT_NE(oggShown.find("Image = image/png 16x12 \r\n"), std::string::npos) << oggShown;
    EXPECT_NE(oggShown.find("TITLE = Pic\r\n"), std::string::npos) << oggShown;
    // The picture is kept in a comment, but its base64 text must not be listed as a field; the
    // Image line stands for it.
    EXPECT_EQ(oggShown.find("METADATA_BLOCK_PICTURE"), std::string::npos) << oggShown;
    // Prints one line for each picture in the file and saves its data, so a file with two pictures
    // gives two lines. With -c the script's own name is argv[0], which makes the Ogg file argv[1]
    // and the output argv[2].
    const char* const script =
        "import sys, base64\n"
        "from mutagen.oggvorbis import OggVorbis\n"
        "from mutagen.flac import Picture\n"
        "for text in OggVorbis(sys.argv[1])['metadata_block_picture']:\n"
        "    p = Picture(base64.b64decode(text))\n"
        "    print(p.type, p.mime, p.width, p.height)\n"
        "    open(sys.argv[2], 'wb').write(p.data)\n";
    const ProcessResult m = runProcess({"/usr/bin/python3", "-c", script, ogg, at("mutagen.png")});
    EXPECT_EQ(m.status, 0) << m.err;
    // Type 3 is the front cover. One line and no more also proves that there is one picture.
    EXPECT_EQ(m.out, "3 image/png 16 12\n");
    EXPECT_EQ(TempDir::read(at("mutagen.png").c_str()), TempDir::read(at("cover.png").c_str()));
    EXPECT_EQ(pcm(ogg), oggAudio);
    // A second picture replaces the first.
    r = jvtag({"-setart", "cover.jpg", "tagged.ogg"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = jvtag({"-getart", "back-ogg.jpg", "tagged.ogg"});
    EXPECT_EQ(TempDir::read(at("back-ogg.jpg").c_str()), TempDir::read(at("cover.jpg").c_str()));
    // Comparing the whole output catches a picture that was added instead of replaced: the PNG's
    // line would come before this one.
    EXPECT_EQ(runProcess({"/usr/bin/python3", "-c", script, ogg, at("mutagen.png")}).out,
              "3 image/jpg 40 30\n");
}

// Each content is tried under both extensions, so FLAC bytes also appear as .ogg and Ogg bytes as
// .flac. Listing must fail with a reason, writing must be refused, and a run with many options at
// once must still end in an orderly way.
TEST_F(JvTagToolTest, BadFilesGiveAClearErrorAndStayAsTheyWere) {
    const std::string real = TempDir::read(fixture("tagged.flac").c_str());
    const std::string realOgg = TempDir::read(fixture("tagged.ogg").c_str());
    // The seed is fixed and the standard lays down what mt19937 returns, so the noise is the same
    // in every run and a failure can be repeated.
    std::mt19937 rng(11);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // 42 bytes are the 4-byte marker, a 4-byte block header and the 34 bytes of stream
    // information, so that cut falls exactly between two blocks. cut-ogg-late loses just the last
    // 100 bytes, with its comments far in front of the cut; it need not fail, and the loop asks
    // less of it.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"empty", ""},
        {"text", "this is not audio\n"},
        {"noise", noise},
        {"cut-flac", real.substr(0, 300)},
        {"cut-flac-early", real.substr(0, 42)},  // right after the stream information
        {"cut-ogg", realOgg.substr(0, 300)},
        {"cut-ogg-late", realOgg.substr(0, realOgg.size() - 100)},
    };
    for (const char* ext : {".ogg", ".flac"}) {
        for (const auto& [name, bytes] : bad) {
            const std::string file = name + ext;
            SCOPED_TRACE(file);
            TempDir::write(at(file.c_str()).c_str(), bytes);
            ProcessResult r = jvtag({file});
            if (name != "cut-ogg-late") {
                EXPECT_EQ(r.status, 1);
                expectLineAndReason(r.err, "can't read tags of " + file + "!\n");
            }
            // The reason is meant for people, so the names of libFLAC's status constants, which
            // begin with FLAC__, must not show through.
            EXPECT_EQ(r.err.find("FLAC__"), std::string::npos) << r.err;
            r = jvtag({"-k", "TIT2", "-v", "x", file});
            EXPECT_NE(r.status, -1);  // never a crash
            if (name != "cut-ogg-late") {
                EXPECT_EQ(r.out, "error!\n");
                EXPECT_EQ(r.status, 255);
            }
            // x.png does not exist and -dt would empty the tag if it got that far. With a damaged
            // file, a missing picture and a deletion in one command, the bytes compared below must
            // still be untouched.
            r = jvtag({"-setart", "x.png", "-getart", "y.png", "-c", "-dt", file});
            EXPECT_NE(r.status, -1);
            if (name != "cut-ogg-late") {
                EXPECT_EQ(TempDir::read(at(file.c_str()).c_str()), bytes);
            }
        }
    }
}

// A file of a format the tool does not handle is named as such, whatever the options, and
// left alone; before, the listing printed nothing and the tool exited with 0.
TEST_F(JvTagToolTest, OtherFormatsAreNamedAndLeftAlone) {
    // The content is a good Ogg file in every case, so a refusal can rest on nothing but the name.
    // "song" has no extension and "song." an empty one.
    const std::string ogg = TempDir::read(fixture("tagged.ogg").c_str());
    for (const char* name : {"song.m4a", "song.opus", "song.wav", "song.ape", "song", "song."}) {
        SCOPED_TRACE(name);
        TempDir::write(at(name).c_str(), ogg);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {name}, {"-k", "TIT2", "-v", "x", name}, {"-c", name}}) {
            // The write gets the same answer as the listing: status 1 and one line on the error
            // stream, without the "error!" that a refused write of a supported format prints.
            const ProcessResult r = jvtag(args);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, std::string(name) + ": not a supported audio format\n");
            EXPECT_EQ(r.status, 1);
        }
        EXPECT_EQ(TempDir::read(at(name).c_str()), ogg);
    }
}

// A FLAC, Ogg or WMA file named .mp3 is no mp3 file: it is named for what it holds and left
// alone. A write used to put an ID3v2 tag in front of it.
TEST_F(JvTagToolTest, AudioOfAnotherFormatNamedMp3IsLeftAlone) {
    for (const char* source : {"tagged.flac", "tagged.ogg", "tagged.wma"}) {
        SCOPED_TRACE(source);
        // The bytes keep their own format and change just the name, so the tool has to look at the
        // content to notice.
        const std::string file = copy(source, "song.mp3");
        const std::string bytes = TempDir::read(file.c_str());
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"-k", "TIT2", "-v", "x", "song.mp3"},
                                                   {"-setart", "cover.jpg", "song.mp3"},
                                                   {"-dt", "song.mp3"}}) {
            // Gives the -setart row a real picture, so that its refusal is about the song and not
            // about a missing picture.
            copy("cover.jpg");
            const ProcessResult r = jvtag(args);
            // The check asks for any failure, since the reason text on the next line is the point
            // of the test.
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.err.find("not MPEG audio: its name says mp3"), std::string::npos) << r.err;
        }
        const ProcessResult shown = jvtag({"song.mp3"});
        EXPECT_EQ(shown.status, 1);
        expectLineAndReason(shown.err, "can't read tags of song.mp3!\n");
        EXPECT_EQ(TempDir::read(file.c_str()), bytes);
    }
}

// Ogg FLAC under the registered Ogg audio extension is named for what it is.
TEST_F(JvTagToolTest, OggFlacIsNamed) {
    const std::string file = copy("oggflac.ogg", "song.oga");
    const std::string before = TempDir::read(file.c_str());
    // .oga is accepted as an Ogg name, so the file gets as far as being read. The listing puts
    // "can't read tags" in front of the reason and ends with 1; the write below gives the reason
    // alone, with "error!" on standard output and 255.
    ProcessResult r = jvtag({"song.oga"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "can't read tags of song.oga!\nsong.oga: Ogg FLAC is not supported\n");
    EXPECT_EQ(r.status, 1);
    r = jvtag({"-k", "TIT2", "-v", "x", "song.oga"});
    EXPECT_EQ(r.out, "error!\n");
    EXPECT_EQ(r.err, "song.oga: Ogg FLAC is not supported\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(TempDir::read(file.c_str()), before);
}

// A damaged file is listed as far as it can be read, with what was wrong on standard error;
// every write refuses it.
TEST_F(JvTagToolTest, DamagedFilesAreListedAndNeverWritten) {
    std::string flac = TempDir::read(fixture("tagged.flac").c_str());
    // The comment block now states 10 bytes fewer than it holds.
    const auto byteAt = [&flac](size_t i) { return static_cast<unsigned char>(flac[i]); };
    // Metadata blocks start after the 4-byte marker. Each has a byte with the last-block flag
    // (0x80) and the type (0x7F), then a 24-bit big-endian length, so the next block is 4 + length
    // further on. The walk stops at type 4, the comments, or at the last block.
    size_t block = 4;
    while ((byteAt(block) & 0x7F) != 4 && !(byteAt(block) & 0x80))
        block += 4 + (byteAt(block + 1) << 16 | byteAt(block + 2) << 8 | byteAt(block + 3));
    // The loop also ends at a last block of another type. Without this check the lines below would
    // then change the length of the wrong block.
    ASSERT_EQ(byteAt(block) & 0x7F, 4);
    // The top byte of the 24-bit length is left out, which holds for a comment block under 64 KiB.
    // Both low bytes are rewritten because taking 10 away may borrow: 260 is 01 04, and 250 is 00
    // FA.
    const unsigned length = byteAt(block + 2) << 8 | byteAt(block + 3);
    flac[block + 2] = static_cast<char>((length - 10) >> 8);
    flac[block + 3] = static_cast<char>(length - 10);
    std::string ogg = TempDir::read(fixture("tagged.ogg").c_str());
    // In an Ogg page the checksum is the 4 bytes at offset 22, after the marker, version, flags,
    // position, serial and sequence numbers. The replacement has the same length, so no later page
    // moves.
    for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 4))
        ogg.replace(at + 22, 4, 4, '\0');  // every page's checksum
    // Each row holds the complete text expected on the error stream. The FLAC message is put
    // together from the length found above, so it stays right if the fixture's comments change.
    const struct {
        const char* name;
        std::string bytes;
        const char* firstField;
        std::string damage;
    } rows[] = {
        {"damaged.flac", flac, "TITLE = Flac Title\r\n",
         "FlacTag: damaged.flac has damaged metadata (the comment block states " +
             std::to_string(length - 10) + " bytes but holds " + std::to_string(length) +
             "); its tags are read as they stand\n"},
        {"damaged.ogg", ogg, "COMMENTS = first comment\r\n",
         "OggTag: damaged.ogg is damaged (3 pages with checksum errors); its comments are read "
         "as they stand\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir::write(at(r.name).c_str(), r.bytes);
        const ProcessResult listed = jvtag({r.name});
        EXPECT_EQ(listed.out.substr(0, std::string(r.firstField).size()), r.firstField);
        EXPECT_EQ(listed.err, r.damage);
        // Damage that still lets the tags be read is a warning, not a failure: the listing ends
        // with 0 and the refusal is left to the writes.
        EXPECT_EQ(listed.status, 0);
        expectWritesRefused(r.name);
        EXPECT_EQ(TempDir::read(at(r.name).c_str()), r.bytes);
    }
}

namespace {

// Attributes of the types ffmpeg cannot write, added with our own editor.
void addWmaAttribute(const std::string& path, const char* name, WORD type, const std::string& value,
                     WORD language = 0) {
    // The value is passed as raw bytes, so the caller must encode it for its type, little-endian
    // for numbers and UTF-16 for text. A failed ASSERT here leaves just this helper; the test goes
    // on and its comparison of the listing fails as well.
    platform::AsfFile f;
    ASSERT_EQ(f.Open(path.c_str()), platform::S_OK) << f.error();
    ASSERT_EQ(f.AddAttribute(0, name, nullptr, type, language,
                             reinterpret_cast<const BYTE*>(value.data()),
                             static_cast<DWORD>(value.size())),
              platform::S_OK)
        << f.error();
    ASSERT_EQ(f.Flush(), platform::S_OK) << f.error();
}

// Keys the file does not have give no line at all, so asking for a key and comparing the whole
// output also proves that a deleted field is gone for ffprobe.
std::string probeTags(const std::string& path, const char* keys) {
    const ProcessResult r =
        runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                    std::string("format_tags=") + keys, "-of", "default=nw=1", path});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The fixture really lists these doubles: Title and title are two names, while Author is there
// twice under one name. SetsAndDeletesWmaStringAttributes relies on that: -df title takes one line
// away, -df Author both.
const char* const kTaggedWma =
    "Duration = 10240000\r\n"
    "Title = Wma Title\r\n"
    "Author = Wma Artist\r\n"
    "title = Wma Title\r\n"
    "Author = Wma Artist\r\n"
    "WM/AlbumTitle = Wma Album\r\n"
    "WM/Genre = Test Genre\r\n"
    "WM/TrackNumber = 5\r\n"
    "WM/Year = 2008\r\n"
    "Description = wma comment\r\n"
    "WM/AlbumArtist = Album Artist\r\n"
    "REPLAYGAIN_TRACK_GAIN = -2.5 dB\r\n";

}  // namespace

TEST_F(JvTagToolTest, DisplaysWmaAttributesOfEveryType) {
    const std::string file = copy("tagged.wma");
    EXPECT_EQ(display("tagged.wma"), kTaggedWma);
    using asftest::le;
    // The numbers are chosen to show a wrong width or sign: 4000000000 does not fit a signed
    // 32-bit number, 1 << 50 needs 64 bits, and 513 is stored as 01 02, which read the wrong way
    // round would be 258.
    addWmaAttribute(file, "WM/Dword", platform::WMT_TYPE_DWORD, le(4000000000u, 4));
    addWmaAttribute(file, "WM/Bool", platform::WMT_TYPE_BOOL, le(1, 4));
    addWmaAttribute(file, "WM/Qword", platform::WMT_TYPE_QWORD, le(1ull << 50, 8));
    addWmaAttribute(file, "WM/Word", platform::WMT_TYPE_WORD, le(513, 2));
    addWmaAttribute(file, "WM/Picture", platform::WMT_TYPE_BINARY, std::string(3000, 'p'));
    addWmaAttribute(file, "WM/Guid", platform::WMT_TYPE_GUID, asftest::guid(asftest::kData));
    addWmaAttribute(file, "WM/Lang", platform::WMT_TYPE_STRING, asftest::utf16("fr"), 1);
    // Run directly and not through display, because the error stream has to be empty too. The new
    // attributes follow the old ones in the order they were added, binary data shows as its size,
    // and the one in another language is listed like any other.
    const ProcessResult r = jvtag({"tagged.wma"});
    EXPECT_EQ(r.out, std::string(kTaggedWma) +
                         "WM/Dword = 4000000000\r\n"
                         "WM/Bool = True\r\n"
                         "WM/Qword = 1125899906842624\r\n"
                         "WM/Word = 513\r\n"
                         "WM/Picture = [3000 bytes]\r\n"
                         "WM/Guid = {75B22636-668E-11CF-A6D9-00AA0062CE6C}\r\n"
                         "WM/Lang = fr\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(jvtag({"-c", "tagged.wma"}).out, "wma comment \n");
}

TEST_F(JvTagToolTest, SetsAndDeletesWmaStringAttributes) {
    // A file without any tag: the objects that hold them are made.
    const std::string bare = copy("untagged.wma");
    const std::string bareAudio = pcm(bare);
    // TIT2 and TCON are converted to Title and WM/Genre, while WM/Composer is already a name of
    // the format and is stored as given.
    ProcessResult r = jvtag({"-k", "TIT2", "-v", "New Title", "-k", "TCON", "-v", "Jazz", "-k",
                             "WM/Composer", "-v", "Some One", "untagged.wma"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(display("untagged.wma"),
              "Duration = 7040000\r\n"
              "Title = New Title\r\n"
              "WM/Genre = Jazz\r\n"
              "WM/Composer = Some One\r\n");
    EXPECT_EQ(probeTags(bare, "title,genre,composer"),
              "TAG:title=New Title\nTAG:genre=Jazz\nTAG:composer=Some One\n");
    EXPECT_EQ(pcm(bare), bareAudio);

    // ffmpeg's second, lower-case "title" is an attribute of its own name; once it is gone,
    // other programs see the title we write.
    const std::string file = copy("tagged.wma");
    const std::string audio = pcm(file);
    // Just the lower-case attribute may go, as WMA names are matched with their case; the listing
    // further down still has its Title line.
    r = jvtag({"-df", "title", "tagged.wma"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(pcm(file), audio);
    r = jvtag({"-k", "TIT2", "-v", "Changed", "-k", "TALB", "-v", "Other Album", "tagged.wma"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(pcm(file), audio);
    r = jvtag({"-df", "WM/Genre", "-df", "Author", "tagged.wma"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(pcm(file), audio);
    // A changed Title keeps its place at the top, while the replaced WM/AlbumTitle has moved from
    // the middle to the end. Both Author lines and the genre are gone, and the attributes no edit
    // named are in their old order.
    EXPECT_EQ(display("tagged.wma"),
              "Duration = 10240000\r\n"
              "Title = Changed\r\n"
              "WM/TrackNumber = 5\r\n"
              "WM/Year = 2008\r\n"
              "Description = wma comment\r\n"
              "WM/AlbumArtist = Album Artist\r\n"
              "REPLAYGAIN_TRACK_GAIN = -2.5 dB\r\n"
              "WM/AlbumTitle = Other Album\r\n");
    EXPECT_EQ(probeTags(file, "title,album,genre,artist"),
              "TAG:title=Changed\nTAG:album=Other Album\n");

    // Values of any length. 32,000 characters still fit the extended content description,
    // where ffprobe reads them too; 40,000 need the 32-bit lengths of the metadata library,
    // whose values of 64 KiB and more ffmpeg 5.1 leaves unread.
    const std::string notes(32000, 'n');
    // Text is stored as UTF-16, two bytes a character here: 32,000 characters take 64,000 bytes
    // and fit a 16-bit length, whose limit is 65,535; 40,000 take 80,000 and do not.
    const std::string lyrics(40000, 'y');
    r = jvtag({"-k", "WM/Notes", "-v", notes, "-k", "WM/Lyrics", "-v", lyrics, "tagged.wma"});
    EXPECT_EQ(r.status, 0);
    const std::string shown = display("tagged.wma");
    // The line ends on both sides make sure that the value is complete and stands under exactly
    // this name.
    EXPECT_NE(shown.find("\r\nWM/Notes = " + notes + "\r\n"), std::string::npos);
    EXPECT_NE(shown.find("\r\nWM/Lyrics = " + lyrics + "\r\n"), std::string::npos);
    // Written as a comparison inside EXPECT_TRUE, so that a failure does not print 32,000
    // characters twice.
    EXPECT_TRUE(probeTags(file, "WM/Notes") == "TAG:WM/Notes=" + notes + "\n");
    EXPECT_EQ(pcm(file), audio);

    // Whole-tag deletion is not offered for WMA files.
    const std::string before = TempDir::read(file.c_str());
    r = jvtag({"-dt", "tagged.wma"});
    EXPECT_EQ(r.out, "error!\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(TempDir::read(file.c_str()), before);
}

TEST_F(JvTagToolTest, BadWmaFilesGiveAClearErrorAndStayAsTheyWere) {
    const std::string real = TempDir::read(fixture("tagged.wma").c_str());
    // An ASF object begins with a 16-byte GUID and an 8-byte little-endian size. The first object
    // is the header, so this is also the offset at which the header ends.
    const size_t header = asftest::readLe(real, 16, 8);
    // Works on a copy, so each row has one wrong number in an otherwise intact file. `width` is
    // the size of the field in bytes.
    auto patched = [&](size_t at, uint64_t value, int width) {
        std::string b = real;
        asftest::putLe(b, at, value, width);
        return b;
    };
    std::mt19937 rng(17);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    const size_t extended = asftest::find(real, asftest::kExtended);
    // The header object's own fields take 30 bytes (GUID 16, size 8, count 4, reserved 2), so the
    // first object inside it starts at 30 and its size is at 46. In the extended content
    // description the 2-byte count follows the GUID and the size, at offset 24. A size of zero
    // would keep a careless walk on the same object for ever.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"empty", ""},
        {"text", "this is not audio\n"},
        {"noise", noise},
        {"guid-and-noise", asftest::guid(asftest::kHeader) + noise},
        {"cut-header", real.substr(0, header - 10)},
        {"header-size-lies", patched(16, real.size() * 2, 8)},
        {"object-size-zero", patched(30 + 16, 0, 8)},
        {"object-size-past-end", patched(extended + 16, 1u << 20, 8)},
        {"huge-descriptor-count", patched(extended + 24, 0xFFFF, 2)},
    };
    for (const auto& [name, bytes] : bad) {
        const std::string file = name + ".wma";
        SCOPED_TRACE(file);
        TempDir::write(at(file.c_str()).c_str(), bytes);
        ProcessResult r = jvtag({file});
        EXPECT_EQ(r.out, "");
        expectLineAndReason(r.err, "can't read tags of " + file + "!\n");
        EXPECT_EQ(r.status, 1);
        // Tries a field write, a field deletion and a tag deletion; the comparison of the bytes at
        // the end of the loop covers these as well as the run with -c and -getart.
        expectWritesRefused(file);
        r = jvtag({"-c", "-getart", "y.png", file});
        EXPECT_NE(r.status, -1);  // never a crash
        EXPECT_EQ(TempDir::read(at(file.c_str()).c_str()), bytes);
    }
}

// A whole header before audio that is cut short or claims more than the file holds: the tags
// show as the intact file's do; writes are still refused and leave the file as it was.
TEST_F(JvTagToolTest, WmaFilesWithTheirAudioCutShortShowTheirTags) {
    const std::string real = TempDir::read(fixture("tagged.wma").c_str());
    const size_t header = asftest::readLe(real, 16, 8);
    TempDir::write(at("whole.wma").c_str(), real);
    // The intact file's listing is the yardstick, so the cut files are compared with what the tool
    // prints in this same run and not with a fixed text.
    const ProcessResult whole = jvtag({"whole.wma"});
    ASSERT_EQ(whole.status, 0);
    std::string lies = real;
    // The data object follows the header, so its size is 16 bytes past the header's end. It now
    // claims 1 << 40 bytes, a tebibyte, while the audio itself is complete.
    asftest::putLe(lies, header + 16, 1ull << 40, 8);
    const std::vector<std::pair<std::string, std::string>> cut = {
        {"cut-data", real.substr(0, real.size() - 300)},
        {"data-size-lies", lies},
    };
    for (const auto& [name, bytes] : cut) {
        const std::string file = name + ".wma";
        SCOPED_TRACE(file);
        TempDir::write(at(file.c_str()).c_str(), bytes);
        ProcessResult r = jvtag({file});
        // Reading needs no more than the header, so the listing is the same and succeeds. Writing
        // is stricter and must refuse both files.
        EXPECT_EQ(r.out, whole.out);
        EXPECT_EQ(r.status, 0);
        expectWritesRefused(file);
        EXPECT_EQ(TempDir::read(at(file.c_str()).c_str()), bytes);
    }
}

namespace {

// Bytes of ID3 tags for the mp3 cases: a 2.3 frame, a whole tag, an ID3v1.1 tag.
std::string be32(uint32_t v) {
    // Each cast keeps the low 8 bits: 99999 becomes 00 01 86 9F. The braces build the string from
    // four characters, so zero bytes count like any others.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// Takes the length from the array type and drops just the closing zero, so zeros inside the
// literal survive: raw("\0Title") has 6 bytes. A std::string made from the bare literal would end
// at the first zero and be empty.
template <size_t N>
std::string raw(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}
// A 2.3 frame header is 10 bytes: identifier, size and two flag bytes. The size counts the data
// alone and is a plain 32-bit number, unlike the tag's size below.
std::string frame23(const std::string& id, const std::string& data, uint16_t flags = 0) {
    return id + be32(static_cast<uint32_t>(data.size())) + static_cast<char>(flags >> 8) +
           static_cast<char>(flags) + data;
}
std::string tag23(const std::string& frames) {
    // The tag's size leaves out its own 10-byte header and is written with 7 bits to a byte, so no
    // byte of it can look like the start of an MPEG frame. For 300 the four bytes are 00 00 02 2C,
    // as 2 * 128 + 44 is 300.
    const auto n = static_cast<uint32_t>(frames.size());
    return raw("ID3\x03\x00\x00") + static_cast<char>((n >> 21) & 0x7F) +
           static_cast<char>((n >> 14) & 0x7F) + static_cast<char>((n >> 7) & 0x7F) +
           static_cast<char>(n & 0x7F) + frames;
}
std::string id3v1(const std::string& title, const std::string& artist, int track, int genre) {
    // resize both fills a short text with zeros and cuts a long one, so every field has its exact
    // width.
    auto field = [](std::string text, size_t n) {
        text.resize(n, '\0');
        return text;
    };
    // The parts add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 28 + 3. The zero after the shortened
    // comment is what marks the next byte as a track number, the ID3v1.1 form. Album and comment
    // stay empty and the year is 2001 in each tag made here.
    return "TAG" + field(title, 30) + field(artist, 30) + field("", 30) + field("2001", 4) +
           field("", 28) + '\0' + static_cast<char>(track) + static_cast<char>(genre);
}

// Builds mp3 files from bytes, so that a test can set every bit of a tag. A tag goes in front of
// audio() and an ID3v1 tag behind it, where readers look for them.
class JvTagToolMp3Test : public JvTagToolTest {
protected:
    std::string make(const char* name, const std::string& bytes) {
        TempDir::write(at(name).c_str(), bytes);
        return at(name);
    }
    static std::string audio() { return TempDir::read(fixture("cbr-noheader.mp3").c_str()); }
    // What other programs read back: ffprobe's view of the tags.
    static std::string probedTags(const std::string& path) {
        const ProcessResult r = runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                            "format_tags", "-of", "default=nw=1", path});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

}  // namespace

TEST_F(JvTagToolMp3Test, DisplaysEveryTagVersion) {
    for (const char* name :
         {"cbr.mp3", "tagged-v1.mp3", "tagged-v23.mp3", "tagged-v24.mp3", "tagged-both.mp3"}) {
        copy(name);
    }
    // Both headings are printed for a file without any tag, so an mp3 listing is never empty; the
    // tests below use "id3v2 = " to find where the second tag begins.
    EXPECT_EQ(display("cbr.mp3"), "id3v1 = \r\nid3v2 = \r\n");
    // The ID3v1 fields are shown under ID3v2 frame names, and the genre byte as its number in
    // brackets.
    EXPECT_EQ(display("tagged-v1.mp3"),
              "id3v1 = \r\nTIT2 = V1 Title\r\nTPE1 = V1 Artist\r\nTALB = V1 Album\r\n"
              "TYER = 1999\r\nTRCK = 5\r\nCOMM = v1 comment\r\nTCON = (17)\r\nid3v2 = \r\n");
    EXPECT_EQ(display("tagged-v23.mp3"),
              "id3v1 = \r\nid3v2 = \r\nTIT2 = Sine Title\r\nTPE1 = Sine Artist\r\n"
              "TALB = Sine Album\r\nTCON = Jazz\r\nTRCK = 7/12\r\nTYER = 2006\r\n");
    // The 2.4 tag is shown by the names the library reads it by: TDRC as TYER, UTF-8 text
    // as it reads.
    EXPECT_EQ(display("tagged-v24.mp3"),
              "id3v1 = \r\nid3v2 = \r\nTYER = 2006\r\nTPE1 = Sine Artist\r\n"
              "TALB = Sine Album\r\nTCON = Jazz\r\nTRCK = 7/12\r\n"
              "TIT2 = Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x98\xBA\r\n");
    // Each tag is listed under its own heading and nothing is merged: the artist differs between
    // the two, and the ID3v2 tag shows no title although the ID3v1 tag has one.
    EXPECT_EQ(display("tagged-both.mp3"),
              "id3v1 = \r\nTIT2 = V1 Title\r\nTPE1 = V1 Artist\r\nTYER = 1999\r\n"
              "TCON = (8)\r\nid3v2 = \r\nTPE1 = V2 Artist\r\n");
}

TEST_F(JvTagToolMp3Test, DisplaysAnIdThreeVTwoPointTwoTagByTheNamesTheLibraryUses) {
    // A 2.2 frame has a three-letter identifier, a 3-byte big-endian size and no flags, 6 bytes of
    // header in place of 10.
    auto frame22 = [](const std::string& id, const std::string& data) {
        const auto n = static_cast<uint32_t>(data.size());
        return id + static_cast<char>(n >> 16) + static_cast<char>(n >> 8) + static_cast<char>(n) +
               data;
    };
    // The text of TCP is split after "\0" because "\01" would be read as one octal escape. The
    // frames are to be listed under their 2.3 names: TT2 as TIT2, COM as COMM, TCP as TCMP.
    const std::string frames = frame22("TT2", raw("\0Old Song")) + frame22("TP1", raw("\0Band")) +
                               frame22("TCO", raw("\0(17)")) +
                               frame22("COM", raw("\0eng\0A remark")) +
                               frame22("TCP", raw("\0"
                                                  "1"));
    std::string tag = tag23(frames);
    // The tag header has the same layout in both versions, so it is enough to change the major
    // version in the fourth byte.
    tag[3] = 2;
    make("v22.mp3", tag + audio());
    EXPECT_EQ(display("v22.mp3"),
              "id3v1 = \r\nid3v2 = \r\nTIT2 = Old Song\r\nTPE1 = Band\r\nTCON = (17)\r\n"
              "COMM = A remark\r\nTCMP = 1\r\n");
    ProcessResult r = jvtag({"-c", "v22.mp3"});
    EXPECT_EQ(r.out, "A remark \n");

    // A frame without a 2.3 name is named, and keeps the tag from being written.
    std::string odd = tag23(frames + frame22("XYZ", "data"));
    odd[3] = 2;
    make("odd22.mp3", odd + audio());
    // The frame that has no counterpart is not dropped in silence: its identifier gets a line of
    // its own after the converted ones.
    EXPECT_EQ(display("odd22.mp3"),
              "id3v1 = \r\nid3v2 = \r\nTIT2 = Old Song\r\nTPE1 = Band\r\nTCON = (17)\r\n"
              "COMM = A remark\r\nTCMP = 1\r\nID3v2.2 frames not converted = XYZ\r\n");
    // Writing would lose XYZ, so the edit is refused with the frame's identifier in the reason,
    // even though it concerns another field.
    r = jvtag({"-k", "TALB", "-v", "Album", "odd22.mp3"});
    EXPECT_EQ(r.out, "error!\n");
    EXPECT_NE(r.err.find("the ID3v2.2 frames XYZ of"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(at("odd22.mp3").c_str()), odd + audio());
}

// The write of one field, as the tool makes it, leaves every other field of both tags as it
// was: the ID3v1 comment is not replaced by the ID3v2 one, nor an ID3v2 frame added from
// the ID3v1 tag.
TEST_F(JvTagToolMp3Test, AFieldWriteLeavesTheOtherFieldsOfBothTags) {
    // Put together by hand since id3v1() leaves the comment empty: 8 + 22 and 9 + 21 fill the 30
    // bytes of title and artist, 10 + 18 the 28 bytes of the comment, then the zero, track 7 and
    // genre 8.
    const std::string v1 = "TAG" + std::string("V1 title").append(22, '\0') +
                           std::string("V1 artist").append(21, '\0') + std::string(30, '\0') +
                           "1999" + std::string("v1 comment").append(18, '\0') + '\0' + '\x07' +
                           '\x08';
    // The comment does not fit into ID3v1, so copying it across would be seen at once as a cut
    // text in the other tag. The tag has no artist, year or track, which the ID3v1 tag does have.
    const std::string v2 = tag23(frame23("TIT2", raw("\0Old title")) +
                                 frame23("COMM", raw("\0eng\0a v2 comment longer than the "
                                                     "twenty-eight bytes of ID3v1")));
    make("both.mp3", v2 + audio() + v1);
    const ProcessResult r = jvtag({"-k", "TIT2", "-v", "New title", "both.mp3"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The title is changed in both tags, and in the ID3v2 tag it now follows the comment. The
    // ID3v2 part has gained no TPE1, TYER or TRCK from the other tag.
    EXPECT_EQ(display("both.mp3"),
              "id3v1 = \r\nTIT2 = New title\r\nTPE1 = V1 artist\r\nTYER = 1999\r\n"
              "TRCK = 7\r\nCOMM = v1 comment\r\nTCON = (8)\r\nid3v2 = \r\n"
              "COMM = a v2 comment longer than the twenty-eight bytes of ID3v1\r\n"
              "TIT2 = New title\r\n");
    const std::string bytes = TempDir::read(at("both.mp3").c_str());
    // The last 128 bytes are the ID3v1 tag. Its marker and title take 33 bytes, so from there on
    // it must equal the old tag byte for byte.
    EXPECT_EQ(bytes.substr(bytes.size() - 128),
              "TAG" + std::string("New title").append(21, '\0') + v1.substr(33));
}

// One frame of each kind, with its fields set apart by zero bytes, goes into one tag, and the
// listing must show them in the order of the file. Some literals are split so that a letter or
// digit is not taken into the escape before it.
TEST_F(JvTagToolMp3Test, DisplaysEveryKindOfFrame) {
    const std::string frames =
        frame23("TIT2", raw("\x01\xFF\xFE"
                            "A\x00\xE9\x00\xAC\x20")) +
        frame23("TXXX", raw("\x00"
                            "mood\0calm")) +
        frame23("COMM", raw("\x00"
                            "eng\0first")) +
        frame23("COMM", raw("\x00"
                            "eng"
                            "d\0second")) +
        frame23("USLT", raw("\x00"
                            "eng\0la la")) +
        frame23("WOAR", "http://artist.example") +
        frame23("WXXX", raw("\x00home\0http://h.example")) +
        frame23("IPLS", raw("\x00"
                            "mix\0Ann\0piano\0Bob\0")) +
        frame23("APIC", raw("\x00image/png\0\x03"
                            "cover\0"
                            "PNGDATA")) +
        frame23("GEOB", raw("\x00"
                            "application/x\0f.bin\0desc\0"
                            "DATA")) +
        frame23("UFID", raw("http://id.example\0"
                            "id-42")) +
        frame23("PCNT", raw("\0\0\0\x41")) + frame23("POPM", raw("me@example\0\xC4\0\0\0\x03")) +
        frame23("SYLT", raw("\x00"
                            "eng\x02\x01"
                            "d\0"
                            "la\0\0\0\x03\xE8")) +
        frame23("PRIV", raw("owner\0data")) + frame23("RVA2", raw("\0\x01\xFD\0\0\0\0")) +
        frame23("ENCR", raw("owner\0\x05"
                            "abc")) +
        frame23("TSOP", raw("\0Sort"));
    make("kinds.mp3", tag23(frames) + audio() + id3v1("One", "Two", 3, 17));
    // Some values worked out: the title is little-endian UTF-16 after its byte order mark and
    // comes out as UTF-8; the counter 0x41 is 65, the rating 0xC4 is 196, and 0x03E8 is 1000 ms.
    // The volume FD 00 is -768 as a signed number, in steps of 1/512 dB, which makes -1.5.
    EXPECT_EQ(display("kinds.mp3"),
              "id3v1 = \r\nTIT2 = One\r\nTPE1 = Two\r\nTYER = 2001\r\nTRCK = 3\r\nTCON = (17)\r\n"
              "id3v2 = \r\n"
              "TIT2 = A\xC3\xA9\xE2\x82\xAC\r\n"
              "TXXX = mood: calm\r\n"
              "COMM = first\r\n"
              "COMM = second\r\n"
              "USLT = la la\r\n"
              "WOAR = http://artist.example\r\n"
              "WXXX = (home): http://h.example\r\n"
              "IPLS = mix, Ann, piano, Bob\r\n"
              "APIC = (cover)[, 3]: image/png, 7 bytes\r\n"
              "GEOB = (desc)[f.bin]: application/x, 4 bytes\r\n"
              "UFID = http://id.example id-42\r\n"
              "PCNT = 65\r\n"
              "POPM = me@example, counter=3 rating=196\r\n"
              "SYLT = (d)[eng]: Lyricsla [1000 ms] \r\n"
              "PRIV = (unimplemented)\r\n"
              "RVA2 = -1.500000\r\n"
              "ENCR = (5): owner, 3 bytes\r\n"
              "TSOP = Sort\r\n");
    // Both comments are joined, one with a description and one without, each followed by a space.
    // The lyrics in USLT do not count as a comment.
    ProcessResult r = jvtag({"-c", "kinds.mp3"});
    EXPECT_EQ(r.out, "first second \n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(JvTagToolMp3Test, SetsFieldsThatOtherProgramsReadBack) {
    // The three files have no tag, an ID3v2.4 tag and an ID3v1 tag, so the write has to make an
    // ID3v2 tag in two of them and change the existing one in the third.
    for (const char* name : {"cbr.mp3", "tagged-v24.mp3", "tagged-v1.mp3"}) {
        SCOPED_TRACE(name);
        const std::string file = copy(name);
        const std::string before = pcm(file);
        const ProcessResult r = jvtag({"-k",
                                       "TIT2",
                                       "-v",
                                       "Gr\xC3\xBC\xC3\x9F"
                                       "e \xE2\x98\xBA",
                                       "-k",
                                       "TPE1",
                                       "-v",
                                       "The Artist",
                                       "-k",
                                       "TALB",
                                       "-v",
                                       "The Album",
                                       "-k",
                                       "TCON",
                                       "-v",
                                       "Jazz",
                                       "-k",
                                       "TRCK",
                                       "-v",
                                       "3/12",
                                       "-k",
                                       "TYER",
                                       "-v",
                                       "2010",
                                       "-k",
                                       "COMM",
                                       "-v",
                                       "A comment",
                                       name});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string shown = display(name);
        for (const char* line : {"TIT2 = Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x98\xBA\r\n",
                                 "TPE1 = The Artist\r\n", "TALB = The Album\r\n", "TCON = Jazz\r\n",
                                 "TRCK = 3/12\r\n", "TYER = 2010\r\n", "COMM = A comment\r\n"}) {
            EXPECT_NE(shown.find(std::string("id3v2 = \r\n")), std::string::npos);
            // Searching starts at the ID3v2 heading because an ID3v1 tag may show the same line
            // above it, which would hide a frame that was not written.
            EXPECT_NE(shown.find(line, shown.find("id3v2 = ")), std::string::npos) << line << shown;
        }
        // ffprobe reads the file on its own, so names and text encoding are checked by a second
        // program. TYER comes back as the date in the new 2.3 tags and in the 2.4 tag alike.
        const std::string probed = probedTags(file);
        for (const char* line :
             {"TAG:title=Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x98\xBA\n",
              "TAG:artist=The Artist\n", "TAG:album=The Album\n", "TAG:genre=Jazz\n",
              "TAG:track=3/12\n", "TAG:date=2010\n", "TAG:comment=A comment\n"}) {
            EXPECT_NE(probed.find(line), std::string::npos) << line << probed;
        }
        EXPECT_EQ(pcm(file), before);
        // A 2.4 tag stays 2.4; a new tag is 2.3.
        EXPECT_EQ(TempDir::read(file.c_str()).substr(0, 4),
                  std::string(name) == "tagged-v24.mp3" ? raw("ID3\x04") : raw("ID3\x03"));
    }
    // Genres by number and by name; -v before -k; other programs name the number.
    copy("cbr.mp3", "genre.mp3");
    // The number is kept as it was typed, brackets included, and the tool lists it so; ffprobe is
    // the one that turns 17 into Rock.
    ProcessResult r = jvtag({"-v", "(17)", "-k", "TCON", "genre.mp3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(display("genre.mp3").find("id3v2 = \r\nTCON = (17)\r\n"), std::string::npos);
    EXPECT_NE(probedTags(at("genre.mp3")).find("TAG:genre=Rock\n"), std::string::npos);
    // A genre given by name is stored as that text and is not changed into its number.
    r = jvtag({"-k", "tcon", "-v", "Rock", "genre.mp3"});
    EXPECT_NE(display("genre.mp3").find("id3v2 = \r\nTCON = Rock\r\n"), std::string::npos);
}

TEST_F(JvTagToolMp3Test, DeletesFieldsOrTheWholeTag) {
    const std::string file = copy("tagged-v23.mp3");
    const std::string before = pcm(file);
    // Frame identifiers in lower case name the same frames.
    ProcessResult r = jvtag({"-df", "tcon", "-df", "TYER", "tagged-v23.mp3"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string shown = display("tagged-v23.mp3");
    EXPECT_EQ(shown.find("TCON"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("TYER"), std::string::npos) << shown;
    EXPECT_NE(shown.find("TIT2 = Sine Title\r\n"), std::string::npos) << shown;
    r = jvtag({"-dt", "tagged-v23.mp3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(display("tagged-v23.mp3"), "id3v1 = \r\nid3v2 = \r\n");
    // Stronger than a comparison of the sound: with the tag gone the file has exactly the bytes of
    // the untagged fixture, so no padding or empty header stays behind.
    EXPECT_EQ(TempDir::read(file.c_str()), TempDir::read(fixture("cbr.mp3").c_str()));
    EXPECT_EQ(pcm(file), before);
    // No tag left to delete: the write reports its failure.
    r = jvtag({"-dt", "tagged-v23.mp3"});
    EXPECT_EQ(r.out, "error!\n");
    EXPECT_EQ(r.status, 255);
}

TEST_F(JvTagToolMp3Test, PicturesRoundTripByteForByte) {
    const std::string file = copy("tagged-v24.mp3");
    const std::string before = pcm(file);
    // The pictures are copied into the folder after this run, so there is nothing that could be
    // handed out in place of the missing one.
    ProcessResult r = jvtag({"-getart", "none.jpg", "tagged-v24.mp3"});
    EXPECT_EQ(r.out, "no art");
    copy("cover.jpg");
    copy("cover.png");
    r = jvtag({"-setart", "cover.jpg", "-getart", "back.jpg", "-k", "TALB", "-v", "Pic",
               "tagged-v24.mp3"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::read(at("back.jpg").c_str()), TempDir::read(at("cover.jpg").c_str()));
    const std::string shown = display("tagged-v24.mp3");
    // For an mp3 the description is empty and the picture type is 0, where the Ogg picture above
    // has type 3. The 233 bytes are the size of the picture itself, without the frame's own
    // fields.
    EXPECT_NE(shown.find("APIC = ()[, 0]: image/jpg, 233 bytes\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("TALB = Pic\r\n"), std::string::npos) << shown;
    r = jvtag({"-setart", "cover.png", "tagged-v24.mp3"});
    r = jvtag({"-getart", "back.png", "tagged-v24.mp3"});
    // Neither run above has its status checked; equal bytes prove both, since the file held the
    // JPEG until then.
    EXPECT_EQ(TempDir::read(at("back.png").c_str()), TempDir::read(at("cover.png").c_str()));
    // ffprobe shows an embedded picture as a stream of its own, marked as attached. The codec png
    // confirms that the second picture took the place of the JPEG for other programs too.
    const ProcessResult probe =
        runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                    "stream=codec_name:stream_disposition=attached_pic", "-of", "compact", file});
    EXPECT_NE(probe.out.find("codec_name=png|disposition:attached_pic=1"), std::string::npos)
        << probe.out;
    EXPECT_EQ(pcm(file), before);
}

TEST_F(JvTagToolMp3Test, BadFilesGiveAClearErrorAndStayAsTheyWere) {
    std::mt19937 rng(17);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    const std::string title = frame23("TIT2", raw("\0Title"));
    // cut-tag states a size of more than 3000 bytes but ends after 1000. In frame-past-end the
    // tag's own size is right and just the frame's is not: bytes 4 to 7 of the title frame are
    // replaced by 99999, far beyond the tag's end.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"empty.mp3", ""},
        {"noise.mp3", noise},
        {"cut-tag.mp3", tag23(title + std::string(3000, 'x') + audio()).substr(0, 1000)},
        {"frame-past-end.mp3", tag23(title.substr(0, 4) + be32(99999) + title.substr(8)) + audio()},
    };
    // The picture given to -setart below exists, so the song alone is at fault in that run.
    copy("cover.png");
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        make(name.c_str(), bytes);
        ProcessResult r = jvtag({name});
        EXPECT_EQ(r.out, "");
        expectLineAndReason(r.err, "can't read tags of " + name + "!\n");
        EXPECT_EQ(r.status, 1);
        r = jvtag({"-k", "TIT2", "-v", "x", name});
        EXPECT_EQ(r.out, "error!\n");
        EXPECT_NE(r.err, "");  // the reason
        EXPECT_EQ(r.status, 255);
        // Mixes a picture write, a picture read, the comments and a deletion; whichever of them is
        // reached first, the file must come out with the same bytes.
        r = jvtag({"-setart", "cover.png", "-getart", "y.png", "-c", "-dt", name});
        EXPECT_NE(r.status, -1);  // never a crash
        EXPECT_EQ(TempDir::read(at(name.c_str()).c_str()), bytes);
    }
}
