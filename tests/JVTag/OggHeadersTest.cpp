// The quick read of Ogg Vorbis files held against vorbisfile (ov_open, ov_comment and
// ov_time_total, the read it replaces) on files made here by oggenc, ffmpeg and sox and
// reshaped page by page: every comment and the length to the millisecond must be the same,
// and files it cannot be sure of must be left to vorbisfile.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "JVTag/OggHeaders.h"
#include "JVTag/VorbisSetupMemo.h"
#include "platform/FileView.h"
#include "tests/JVTag/OggTestPages.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

struct Reading {
    bool ok = false;
    std::vector<std::string> comments;
    std::string length;  // milliseconds, as the TLEN field holds them
};

std::string milliseconds(double seconds) {
    return std::to_string(seconds > 0 ? static_cast<long>(seconds * 1000) : 0);
}

Reading readWithVorbisfile(const std::string& bytes) {
    Reading r;
    MemoryStream m{bytes};
    OggVorbis_File vf;
    const ov_callbacks callbacks = {MemoryStream::read, MemoryStream::seek, nullptr,
                                    MemoryStream::tell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) != 0)
        return r;
    r.ok = true;
    const vorbis_comment* vc = ov_comment(&vf, -1);
    for (int i = 0; i < vc->comments; ++i) r.comments.emplace_back(vc->user_comments[i]);
    r.length = milliseconds(ov_time_total(&vf, -1));
    ov_clear(&vf);
    return r;
}

Reading readQuickly(const CString& path) {
    Reading r;
    platform::FileView file;
    OggHeaders headers;
    if (!file.open(path) || !headers.read(file))
        return r;
    r.ok = true;
    for (int i = 0; i < headers.comments().comments; ++i)
        r.comments.emplace_back(headers.comments().user_comments[i]);
    r.length = milliseconds(headers.seconds());
    return r;
}

void run(const std::vector<std::string>& args) {
    const ProcessResult r = runProcess(args);
    ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
}

// A plucked tone (transients, so that both block sizes are used) in a WAV file.
void makeWav(const CString& path, int rate, int channels, const char* seconds) {
    run({"/usr/bin/sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b",
         "16", path.str(), "synth", seconds, "pluck", "220", "pluck", "330"});
}

void makeOgg(const CString& path, int rate, int channels, const char* seconds, uint32_t serial,
             const std::vector<std::string>& comments = {"TITLE=Song", "ARTIST=Band"}) {
    const CString wav = path + ".wav";
    ASSERT_NO_FATAL_FAILURE(makeWav(wav, rate, channels, seconds));
    std::vector<std::string> args{"/usr/bin/oggenc", "-Q", "-q", "0", "-s", std::to_string(serial)};
    for (const std::string& c : comments) {
        args.push_back("-c");
        args.push_back(c);
    }
    args.insert(args.end(), {"-o", path.str(), wav.str()});
    ASSERT_NO_FATAL_FAILURE(run(args));
}

// The checksum of an Ogg page, worked out bit by bit here.
uint32_t pageChecksum(const std::string& page) {
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        crc ^= static_cast<uint32_t>(i >= 22 && i < 26 ? 0 : static_cast<unsigned char>(page[i]))
               << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

int64_t granuleOf(const std::string& b, const OggTestPage& p) {
    uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = g << 8 | static_cast<unsigned char>(b[p.offset + 6 + i]);
    return static_cast<int64_t>(g);
}

void setGranule(std::string& b, const OggTestPage& p, int64_t granule) {
    for (int i = 0; i < 8; ++i)
        b[p.offset + 6 + i] = static_cast<char>(static_cast<uint64_t>(granule) >> (8 * i));
}

void resum(std::string& b, const OggTestPage& p) {
    const uint32_t crc = pageChecksum(b.substr(p.offset, p.size));
    for (int i = 0; i < 4; ++i) b[p.offset + 22 + i] = static_cast<char>(crc >> (8 * i));
}

// The audio pages' granule positions moved by `shift` (a stream cut from a longer one, or
// one whose first samples are to be dropped).
std::string shiftedGranules(std::string b, int64_t shift) {
    const std::vector<OggTestPage> pages = oggPagesOf(b);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The header pages state 0, pages where no packet ends -1.
        const int64_t g = granuleOf(b, pages[i]);
        if (g <= 0)
            continue;
        setGranule(b, pages[i], std::max<int64_t>(g + shift, 1));
        resum(b, pages[i]);
    }
    return b;
}

// A FLAC picture block of `size` bytes of image data, in base64, as a comment carries it.
std::string pictureComment(size_t size) {
    std::string block;
    const auto be32 = [&block](uint32_t v) {
        for (int i = 3; i >= 0; --i) block += static_cast<char>(v >> (8 * i));
    };
    be32(3);
    be32(10);
    block += "image/jpeg";
    be32(0);
    for (uint32_t v : {500u, 500u, 24u, 0u}) be32(v);
    be32(static_cast<uint32_t>(size));
    for (size_t i = 0; i < size; ++i) block += static_cast<char>((i * 7919u) >> 3);
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "METADATA_BLOCK_PICTURE=";
    for (size_t i = 0; i < block.size(); i += 3) {
        uint32_t v = static_cast<unsigned char>(block[i]) << 16;
        if (i + 1 < block.size())
            v |= static_cast<unsigned char>(block[i + 1]) << 8;
        if (i + 2 < block.size())
            v |= static_cast<unsigned char>(block[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < block.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < block.size() ? digits[v & 63] : '=';
    }
    return out;
}

}  // namespace

// Every plain file reads quickly with vorbisfile's comments and length: rates from 8 to
// 96 kHz, mono and stereo, a hundredth of a second to minutes, three encoders, a comment
// packet over several pages, chains of links (one also longer than the search steps), a
// file twice over (one link to vorbisfile), streams cut from longer ones or with samples to
// drop at the start, files whose last page is not the stream's end, bytes after the last
// page. Files it cannot be sure of (several streams at once, bytes before the first page,
// damaged headers) are left to vorbisfile, and the tag read gives vorbisfile's answer or
// reads the damaged file as before.
TEST(OggHeadersTest, ReadsAsVorbisfileDoes) {
    TempDir dir;
    const CString a = dir.file("a.ogg"), b = dir.file("b.ogg"), c = dir.file("c.ogg"),
                  d = dir.file("d.ogg"), e = dir.file("e.ogg"), f = dir.file("f.ogg"),
                  g = dir.file("g.ogg"), h = dir.file("h.ogg"), wav = dir.file("x.wav"),
                  wav2 = dir.file("y.wav");
    ASSERT_NO_FATAL_FAILURE(makeOgg(a, 8000, 1, "0.01", 11));
    ASSERT_NO_FATAL_FAILURE(makeOgg(b, 44100, 2, "3", 12, {"TITLE=Stereo", "ALBUM=Ä ö ü"}));
    ASSERT_NO_FATAL_FAILURE(makeOgg(c, 96000, 1, "1.37", 13));
    ASSERT_NO_FATAL_FAILURE(makeOgg(d, 22050, 2, "150", 14, {"TITLE=Long"}));
    ASSERT_NO_FATAL_FAILURE(makeOgg(e, 32000, 1, "2", 15, {"TITLE=Cover", pictureComment(90000)}));
    ASSERT_NO_FATAL_FAILURE(makeOgg(h, 11025, 1, "40", 16, {"TITLE=Middle"}));
    ASSERT_NO_FATAL_FAILURE(makeWav(wav, 48000, 2, "2.5"));
    ASSERT_NO_FATAL_FAILURE(run({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", wav.str(), "-c:a",
                                 "libvorbis", "-metadata", "title=From ffmpeg", f.str()}));
    ASSERT_NO_FATAL_FAILURE(run({"/usr/bin/sox", wav.str(), "-C", "3", g.str()}));

    const std::string sa = TempDir::read(a), sb = TempDir::read(b), sc = TempDir::read(c),
                      sd = TempDir::read(d), se = TempDir::read(e), sh = TempDir::read(h);
    std::string notEnded = sb;
    const std::vector<OggTestPage> pages = oggPagesOf(sb);
    notEnded[pages.back().offset + 5] &= ~4;
    resum(notEnded, pages.back());
    const std::vector<OggTestPage> longPages = oggPagesOf(sd);
    const std::string cutShort = sd.substr(0, longPages[longPages.size() / 2].offset);

    ASSERT_NO_FATAL_FAILURE(makeWav(wav2, 44100, 1, "1"));
    const CString twoStreams = dir.file("two.ogg");
    ASSERT_NO_FATAL_FAILURE(
        run({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", wav.str(), "-i", wav2.str(), "-map", "0",
             "-map", "1", "-c:a", "libvorbis", twoStreams.str()}));
    // A setup header whose first codebook lost its sync pattern, in a page whose checksum
    // is right.
    std::string badSetup = sb;
    const size_t setupAt = badSetup.find("\x05vorbis", pages[1].offset);
    ASSERT_NE(setupAt, std::string::npos);
    badSetup[setupAt + 8] ^= 0x01;
    resum(badSetup, pages[setupAt < pages[2].offset ? 1 : 2]);
    // Granule positions with the top bit set: at the end of a chain, and on a first audio
    // page.
    std::string endPastRange = sc + sh;
    const std::vector<OggTestPage> chainPages = oggPagesOf(endPastRange);
    setGranule(endPastRange, chainPages.back(), INT64_MIN + 6615);
    resum(endPastRange, chainPages.back());
    std::string firstPastRange = sb;
    size_t firstAudio = 0;
    while (granuleOf(sb, pages[firstAudio]) <= 0) ++firstAudio;
    setGranule(firstPastRange, pages[firstAudio], INT64_MIN + 5);
    resum(firstPastRange, pages[firstAudio]);
    std::string badComment = sb;
    badComment[pages[1].offset + 40] ^= 0x20;

    const struct Row {
        const char* name;
        std::string bytes;
        bool quick;
        bool whole = true;  // the file's end is whole: no damage to note
    } rows[] = {
        {"a hundredth of a second, 8 kHz mono", sa, true},
        {"44.1 kHz stereo", sb, true},
        {"96 kHz mono", sc, true},
        {"minutes, 22.05 kHz stereo", sd, true},
        {"a picture over several pages", se, true},
        {"ffmpeg", TempDir::read(f), true},
        {"sox", TempDir::read(g), true},
        {"two links", sb + sc, true},
        {"three links, longer than the search steps", sd + sa + sh, true},
        {"links of other rates and a picture", sh + se + sb, true},
        {"one file twice", sb + sb, true},
        {"a cut stream", shiftedGranules(sb, 123456), true},
        {"a cut stream, long", shiftedGranules(sd, 1000), true},
        {"samples to drop", shiftedGranules(sb, -300), true},
        {"a chain of a cut stream", shiftedGranules(sc, 4567) + sh, true},
        {"the last page not the end", notEnded, true, false},
        {"cut short at a page", cutShort, true, false},
        {"a tag after the last page", sb + "TAG" + std::string(125, 'x'), true},
        {"junk after the last page, more than a search step", sc + std::string(70000, 'O'), true},
        {"two streams at once", TempDir::read(twoStreams), false},
        {"bytes before the first page", "ID3" + sb, false},
        {"a comment page's checksum", badComment, false},
        {"a broken setup header", badSetup, false},
        {"a last position past the signed range", endPastRange, false},
        {"a first position past the signed range", firstPastRange, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CString path = dir.file("row.ogg");
        TempDir::write(path, r.bytes);
        const Reading expected = readWithVorbisfile(r.bytes);
        const Reading quick = readQuickly(path);
        EXPECT_EQ(quick.ok, r.quick);
        if (quick.ok) {
            ASSERT_TRUE(expected.ok);
            EXPECT_EQ(quick.comments, expected.comments);
            EXPECT_EQ(quick.length, expected.length);
        }
        // Read again, its setup headers now remembered: the same answer.
        const Reading again = readQuickly(path);
        EXPECT_EQ(again.ok, quick.ok);
        EXPECT_EQ(again.comments, quick.comments);
        EXPECT_EQ(again.length, quick.length);
        JVTag tag;
        if (expected.ok) {
            ASSERT_EQ(tag.read(path, 1), 1) << tag.lastError();
            EXPECT_EQ(tag.get("TLEN"), CString(expected.length.c_str()));
            if (r.whole)
                EXPECT_EQ(tag.damage, "");
            else
                EXPECT_NE(tag.damage.Find("does not end the stream"), -1) << tag.damage;
        } else {
            // Read as the pages stand, the damage noted, or refused.
            EXPECT_TRUE(tag.read(path, 1) == 0 || tag.damage != "");
        }
    }
}

// A link followed by megabytes of bytes that hold no page: the search back from the end
// starts again from each step back, and its reads stop at the allowance instead of going over
// the junk some hundred times; the file is then read as vorbisfile and the damaged-file
// reader read it before.
TEST(OggHeadersTest, JunkAfterALinkIsSearchedWithinAnAllowance) {
    TempDir dir;
    const CString a = dir.file("a.ogg"), junk = dir.file("junk.ogg");
    ASSERT_NO_FATAL_FAILURE(makeOgg(a, 8000, 1, "0.5", 21));
    TempDir::write(junk, TempDir::read(a) + std::string(8u << 20, 'x'));

    EXPECT_FALSE(readQuickly(junk).ok);
    JVTag tag;
    ASSERT_EQ(tag.read(junk, 1), 1) << tag.lastError();
    EXPECT_EQ(tag.get("TIT2"), "Song");
    EXPECT_NE(tag.damage, "");
}

// The block sizes remembered by the headers they came from: found again only for the same two
// headers, as libvorbis gives them, and never more headers than the memo's room.
TEST(OggHeadersTest, SetupSizesComeBackForTheSameHeadersOnly) {
    TempDir dir;
    const CString a = dir.file("a.ogg");
    ASSERT_NO_FATAL_FAILURE(makeOgg(a, 44100, 2, "0.5", 31));
    const std::string bytes = TempDir::read(a);
    MemoryStream m{bytes};
    OggVorbis_File vf;
    const ov_callbacks callbacks = {MemoryStream::read, MemoryStream::seek, nullptr,
                                    MemoryStream::tell};
    ASSERT_EQ(ov_open_callbacks(&m, &vf, nullptr, 0, callbacks), 0);
    vorbis_info* info = ov_info(&vf, -1);
    ASSERT_NE(info, nullptr);

    VorbisSetupMemo memo;
    VorbisSetupMemo::Sizes sizes{};
    memo.remember("id-a", "setup-a", *info, sizes);
    // An audio packet's first bit is 0, a header's 1.
    const long shortBlock = vorbis_info_blocksize(info, 0);
    const long longBlock = vorbis_info_blocksize(info, 1);
    bool both[2] = {false, false};
    for (size_t b = 0; b < sizes.size(); ++b) {
        SCOPED_TRACE(b);
        if (b & 1) {
            EXPECT_EQ(sizes[b], -1);
        } else {
            EXPECT_TRUE(sizes[b] == shortBlock || sizes[b] == longBlock);
            both[sizes[b] == longBlock] = true;
        }
    }
    EXPECT_TRUE(both[0] && both[1]);
    VorbisSetupMemo::Sizes found{};
    EXPECT_TRUE(memo.find("id-a", "setup-a", found));
    EXPECT_EQ(found, sizes);
    // Another identification header, another setup header, or the two split elsewhere.
    EXPECT_FALSE(memo.find("id-b", "setup-a", found));
    EXPECT_FALSE(memo.find("id-a", "setup-b", found));
    EXPECT_FALSE(memo.find("id-as", "etup-a", found));

    // Headers past the memo's room are not kept; those kept stay.
    for (size_t i = 1; i <= VorbisSetupMemo::kMaxHeaders; ++i)
        memo.remember("id-" + std::to_string(i), "setup", *info, sizes);
    EXPECT_TRUE(memo.find("id-a", "setup-a", found));
    EXPECT_TRUE(memo.find("id-31", "setup", found));
    EXPECT_FALSE(memo.find("id-32", "setup", found));
    ov_clear(&vf);
}
