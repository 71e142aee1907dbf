/*
 * Checks that rewriting the comment header of an Ogg Vorbis file changes that header and nothing a
 * player would notice. Inputs are fixtures, pages edited by hand or streams built with libogg;
 * rewrite() and rewriteFile() take them through the open, replace, write and clear sequence, over
 * memory and over files. The results are then judged twice: decode() compares sound, lengths and
 * seeking through vorbisfile, while pages() and firstStreamPackets() compare the Ogg structure
 * itself. The remaining tests cover refused inputs, failing reads and writes, and truncation at
 * each byte.
 */
#include "JVTag/OggCommentRewriter.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const char* const kWriteFailed =
    "Error writing stream to output. Output stream may be corrupted or truncated.";
const char* const kInterleaved = "Input has interleaved logical streams; cannot rewrite safely.";

// A missing fixture fails the test but still returns "", so callers that index into its pages
// check the page count first or rely on the file being there.
std::string fixtureBytes(const char* name) {
    const std::string bytes = TempDir::read(fixture(name).c_str());
    EXPECT_FALSE(bytes.empty()) << "missing test data " << name;
    return bytes;
}

// Takes at most `limit` bytes, then reports short writes.
struct MemoryOutput {
    std::string bytes;
    // The total over all writes, not the size of one write; SIZE_MAX stands for no limit.
    size_t limit = SIZE_MAX;
};

// Has the shape of fwrite and returns whole items. The part that fits is stored even when an item
// is cut: with a limit of 10, one item of 27 bytes stores 10 and returns 0. The stored size
// therefore never passes the limit and the subtraction cannot wrap. `size` must not be 0, as it
// divides the result.
size_t writeMemory(const void* buffer, size_t size, size_t count, void* handle) {
    auto* out = static_cast<MemoryOutput*>(handle);
    const size_t n = std::min(size * count, out->limit - out->bytes.size());
    out->bytes.append(static_cast<const char*>(buffer), n);
    return n / size;
}

// Copies by the stored lengths rather than up to a NUL, so a comment with a NUL inside is compared
// whole. A null `vc` gives an empty list.
std::vector<std::string> entries(const vorbis_comment* vc) {
    std::vector<std::string> list;
    for (int i = 0; vc && i < vc->comments; ++i)
        list.emplace_back(vc->user_comments[i], vc->comment_lengths[i]);
    return list;
}

// Clearing also frees the vendor string in this struct, yet the tests expect the vendor in the
// output, so it has to come from elsewhere in the state. vorbis_comment_add measures with strlen,
// so comments given here must not contain a NUL.
void replaceComments(oggcomment_state* state, const std::vector<std::string>& comments) {
    vorbis_comment* vc = oggcomment_comments(state);
    vorbis_comment_clear(vc);
    vorbis_comment_init(vc);
    for (const std::string& c : comments) vorbis_comment_add(vc, c.c_str());
}

struct Rewrite {
    // -2 marks a call that was not made, which no expected result of 0 or -1 can be mistaken for.
    int open = -2;
    int write = -2;
    std::string error;
    std::vector<std::string> oldComments;
    std::string output;
};

// The caller's sequence on callbacks over memory.
Rewrite rewrite(std::string_view input, const std::vector<std::string>& comments,
                size_t writeLimit = SIZE_MAX) {
    Rewrite r;
    oggcomment_state* state = oggcomment_new_state();
    // Must outlive the write, not just the open: the audio is read from it while the output is
    // being written.
    MemoryStream in{input};
    r.open = oggcomment_open_callbacks(state, &in, MemoryStream::read, writeMemory);
    if (r.open == 0) {
        // Copied before the replacement, which frees the strings the list came from.
        r.oldComments = entries(oggcomment_comments(state));
        replaceComments(state, comments);
        MemoryOutput out{{}, writeLimit};
        r.write = oggcomment_write(state, &out);
        r.output = out.bytes;
    } else {
        EXPECT_EQ(oggcomment_comments(state), nullptr);
    }
    // Copied before the state is cleared; a null pointer, meaning no error, becomes "".
    r.error = state->lastError ? state->lastError : "";
    oggcomment_clear(state);
    return r;
}

// The same through files, as the Ogg tag writer runs it.
Rewrite rewriteFile(const std::string& input, const std::vector<std::string>& comments) {
    TempDir dir;
    TempDir::write(dir.file("in.ogg"), input);
    Rewrite r;
    FILE* in = std::fopen(dir.file("in.ogg"), "rb");
    oggcomment_state* state = oggcomment_new_state();
    r.open = oggcomment_open(state, in);
    if (r.open == 0) {
        replaceComments(state, comments);
        FILE* out = std::fopen(dir.file("out.ogg"), "wb");
        r.write = oggcomment_write(state, out);
        // Closed before the file is read back, so that bytes still in the stdio buffer reach it.
        // The input stays open until after the write, which goes on reading from it.
        std::fclose(out);
        r.output = TempDir::read(dir.file("out.ogg"));
    }
    r.error = state->lastError ? state->lastError : "";
    std::fclose(in);
    oggcomment_clear(state);
    return r;
}

// What vorbisfile makes of a file, in a form two files can be compared by. If `opened` is false,
// the other members keep their defaults.
struct Decoded {
    bool opened = false;
    int links = 0;
    std::vector<std::string> vendors;
    std::vector<std::vector<std::string>> comments;
    std::vector<ogg_int64_t> linkTotals;
    ogg_int64_t pcmTotal = 0;
    double timeTotal = 0;
    std::string pcm;        // every sample, 16-bit little-endian
    std::string afterSeek;  // a short read after each of a few seeks
};

// Decodes to signed 16-bit samples until the end or the limit. The limit is tested between reads,
// so the result can run past it by part of a buffer. Decoder errors such as a hole are written
// into the text at the point where they occur, so two results match only if they fail in the same
// place in the same way.
std::string readPcm(OggVorbis_File* vf, size_t limit) {
    std::string pcm;
    char buffer[4096];
    int section = 0;
    while (pcm.size() < limit) {
        const long got = ov_read(vf, buffer, sizeof(buffer), 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0) {
            pcm += "<error " + std::to_string(got) + ">";
            continue;
        }
        pcm.append(buffer, static_cast<size_t>(got));
    }
    return pcm;
}

Decoded decode(const std::string& bytes) {
    Decoded d;
    TempDir dir;
    const CString path = dir.file("decode.ogg");
    TempDir::write(path, bytes);
    FILE* f = std::fopen(path, "rb");
    OggVorbis_File vf;
    int opened = -1;
    {
#if defined(__SANITIZE_ADDRESS__)
        // vorbisfile 1.3.7 leaks a little when it refuses a chained file cut inside a link.
        __lsan::ScopedDisabler vorbisfileLeaks;
#endif
        // After a successful open the file belongs to `vf` and ov_clear closes it; after a failed
        // one it is still ours to close.
        opened = f ? ov_open(f, &vf, nullptr, 0) : -1;
    }
    if (opened != 0) {
        if (f)
            std::fclose(f);
        return d;
    }
    d.opened = true;
    d.links = static_cast<int>(ov_streams(&vf));
    for (int i = 0; i < d.links; ++i) {
        vorbis_comment* vc = ov_comment(&vf, i);
        d.vendors.emplace_back(vc && vc->vendor ? vc->vendor : "<none>");
        d.comments.push_back(entries(vc));
        d.linkTotals.push_back(ov_pcm_total(&vf, i));
    }
    // Link -1 asks for the total over all links of a chained file.
    d.pcmTotal = ov_pcm_total(&vf, -1);
    d.timeTotal = ov_time_total(&vf, -1);
    d.pcm = readPcm(&vf, SIZE_MAX);
    // Seeking goes by the pages' granule positions: a wrong one shows here.
    for (int part = 0; part < 32; ++part) {
        // 32 evenly spaced targets from the start on: with 44100 samples, part 1 seeks to 1378 and
        // part 31 to 42721. The target is written into the text before the samples, and so is a
        // failed seek.
        const ogg_int64_t target = d.pcmTotal * part / 32;
        d.afterSeek += "@" + std::to_string(target) + ":";
        d.afterSeek += ov_pcm_seek(&vf, target) == 0 ? readPcm(&vf, 2048) : "<seek failed>";
    }
    ov_clear(&vf);
    return d;
}

// One Ogg page, split into its header with the segment table and its body. Offsets in the
// accessors are those of the Ogg page header: flags at 5, granule position at 6, serial number at
// 14, sequence number at 18. After changing a byte, call seal(), or readers will skip the page for
// its checksum.
struct Page {
    std::string header;
    std::string body;

    std::string bytes() const { return header + body; }
    int serial() const { return static_cast<int>(le32(14)); }
    ogg_int64_t granule() const {
        uint64_t g = 0;
        // Little-endian, so the highest byte is taken first. Eight bytes of 0xFF give -1, the mark
        // of a page on which no packet ends.
        for (int i = 7; i >= 0; --i) g = (g << 8) | static_cast<unsigned char>(header[6 + i]);
        return static_cast<ogg_int64_t>(g);
    }
    uint32_t le32(int at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(header[at + i]);
        return v;
    }
    void setLe32(int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Recomputes the checksum after a change, so the page is still taken as a page.
    void seal() {
        ogg_page page;
        page.header = reinterpret_cast<unsigned char*>(header.data());
        page.header_len = static_cast<long>(header.size());
        page.body = reinterpret_cast<unsigned char*>(body.data());
        page.body_len = static_cast<long>(body.size());
        // Writes the new checksum through the pointer into `header` itself, which is why the page
        // points at the members and not at copies.
        ogg_page_checksum_set(&page);
    }
};

// Splits bytes into pages without libogg and without testing checksums, stopping at the first
// place that is not a whole page. The body length is the sum of the segment table: three segments
// of 255, 255 and 10 give a header of 30 bytes and a body of 520, so the next page is sought 550
// bytes on.
std::vector<Page> pages(std::string_view bytes) {
    std::vector<Page> list;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.substr(at, 4) == "OggS") {
        const auto segments = static_cast<unsigned char>(bytes[at + 26]);
        if (at + 27 + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(bytes[at + 27 + i]);
        const size_t headerLength = 27 + segments;
        if (at + headerLength + body > bytes.size())
            break;
        list.push_back({std::string(bytes.substr(at, headerLength)),
                        std::string(bytes.substr(at + headerLength, body))});
        at += headerLength + body;
    }
    return list;
}

std::string join(const std::vector<Page>& list) {
    std::string bytes;
    for (const Page& p : list) bytes += p.bytes();
    return bytes;
}

// Every packet of the logical stream of the input's first page, and for each of its pages that
// states a granule position, that position and the number of packets completed by then.
struct StreamPackets {
    std::vector<std::string> packets;
    // First the number of packets completed so far, headers included, then the granule position. A
    // page on which no packet ends has no entry.
    std::vector<std::pair<size_t, ogg_int64_t>> pageEnds;
    bool endsWithEos = false;
};

// Takes just the first logical stream: pages with another serial number are passed over, and
// reading ends at the end-of-stream flag, so a chained link that reuses the serial number is not
// mixed in. Input without a whole page gives an empty result.
StreamPackets firstStreamPackets(const std::string& bytes) {
    StreamPackets s;
    const std::vector<Page> all = pages(bytes);
    if (all.empty())
        return s;
    ogg_stream_state os;
    ogg_stream_init(&os, all[0].serial());
    // A copy of each page, because libogg takes pointers to bytes it may change.
    for (Page p : all) {
        if (p.serial() != all[0].serial())
            continue;
        ogg_page page{
            reinterpret_cast<unsigned char*>(p.header.data()), static_cast<long>(p.header.size()),
            reinterpret_cast<unsigned char*>(p.body.data()), static_cast<long>(p.body.size())};
        ogg_stream_pagein(&os, &page);
        s.endsWithEos = ogg_page_eos(&page) != 0;
        ogg_packet packet;
        while (ogg_stream_packetout(&os, &packet) > 0)
            s.packets.emplace_back(reinterpret_cast<char*>(packet.packet), packet.bytes);
        // Done after the packets are drained, so that the count includes those this page
        // completes. A stream with its identification header alone on the first page starts with
        // the entry (1, 0).
        if (p.granule() != -1)
            s.pageEnds.emplace_back(s.packets.size(), p.granule());
        if (s.endsWithEos)
            break;
    }
    ogg_stream_clear(&os);
    return s;
}

// A long stream made of `source`'s audio packets repeated, each lengthened by `padding` bytes
// that decoders ignore, with a packet of no bytes after every `emptyEvery`th, paged at about
// `pageFill` bytes, its granule positions counted from `start` and its last page shortened by 300
// samples; with the position of every audio packet.
struct LongStream {
    std::string bytes;
    // One entry for each packet after the three headers, the empty packets included, in stream
    // order. The last one has the 300 samples taken off.
    std::vector<ogg_int64_t> positions;
};

// The result has to be a valid stream, as both the decoder and the rewriter are run on it.
// `source` needs its three headers and at least one audio packet.
LongStream longStream(const std::string& source, int repeats, ogg_int64_t start, int pageFill,
                      size_t padding, size_t emptyEvery) {
    LongStream result;
    const StreamPackets in = firstStreamPackets(source);
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    ogg_stream_state os;
    ogg_stream_init(&os, 4242);
    std::string& out = result.bytes;
    auto take = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_page page;
    for (size_t i = 0; i < 3; ++i) {
        ogg_packet packet{reinterpret_cast<unsigned char*>(const_cast<char*>(in.packets[i].data())),
                          static_cast<long>(in.packets[i].size()),
                          i == 0,
                          0,
                          0,
                          static_cast<ogg_int64_t>(i)};
        // Parsing the headers fills `vi`, without which the block sizes of the audio packets could
        // not be worked out below.
        EXPECT_EQ(vorbis_synthesis_headerin(&vi, &vc, &packet), 0);
        ogg_stream_packetin(&os, &packet);
        // Flushing after the first and third packets gives the layout Vorbis asks for: the
        // identification header alone on its page, comment and setup headers together, and audio
        // starting on a fresh page.
        if (i != 1)
            while (ogg_stream_flush(&os, &page)) take(page);
    }
    ogg_int64_t granule = start;
    long previous = 0;
    const size_t audio = in.packets.size() - 3;
    for (int r = 0; r < repeats; ++r) {
        for (size_t i = 0; i < audio; ++i) {
            // The packet may live in this local string because ogg_stream_packetin copies the
            // bytes.
            std::string bytes = in.packets[3 + i] + std::string(padding, '\0');
            ogg_packet packet{reinterpret_cast<unsigned char*>(bytes.data()),
                              static_cast<long>(bytes.size()),
                              0,
                              0,
                              0,
                              0};
            const long size = vorbis_packet_blocksize(&vi, &packet);
            // Each block overlaps the one before, so a packet completes a quarter of both sizes:
            // after a block of 256, one of 2048 adds 576 samples, and the next of 2048 adds 1024.
            // The first packet completes none. `previous` is carried over into the next repeat,
            // since to a decoder the stream simply goes on.
            if (previous)
                granule += (size + previous) / 4;
            previous = size;
            const bool last = r == repeats - 1 && i == audio - 1;
            packet.e_o_s = last;
            // An end position below the sample count tells the decoder to drop the final samples.
            // The rewriter must carry it over as it is; a position recomputed from block sizes
            // would be 300 too high.
            packet.granulepos = last ? granule - 300 : granule;
            result.positions.push_back(packet.granulepos);
            ogg_stream_packetin(&os, &packet);
            while (ogg_stream_pageout_fill(&os, &page, pageFill)) take(page);
            // A packet of no bytes, which decoders skip: no samples, no block.
            if (emptyEvery && !last && result.positions.size() % emptyEvery == 0) {
                // The interval is counted over `positions`, which holds the empty packets too:
                // with 7, they are the 8th, 15th and 22nd entries. An empty packet repeats the
                // position before it and is not placed after the last audio packet, which has to
                // carry the end flag.
                ogg_packet empty{packet.packet, 0, 0, 0, granule, 0};
                result.positions.push_back(granule);
                ogg_stream_packetin(&os, &empty);
            }
        }
    }
    while (ogg_stream_flush(&os, &page)) take(page);
    ogg_stream_clear(&os);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return result;
}

// The assertions return from this helper only, and the calling test goes on.
void expectSameAudio(const Decoded& in, const Decoded& out) {
    ASSERT_TRUE(in.opened);
    ASSERT_TRUE(out.opened);
    EXPECT_EQ(out.links, in.links);
    EXPECT_EQ(out.linkTotals, in.linkTotals);
    EXPECT_EQ(out.pcmTotal, in.pcmTotal);
    EXPECT_EQ(out.timeTotal, in.timeTotal);
    // Keeps the comparison from passing on two decodes that both came out empty or almost so.
    EXPECT_GT(in.pcm.size(), 1000u);
    // Compared as a bool so that a failure prints the message instead of the binary samples.
    EXPECT_TRUE(out.pcm == in.pcm) << "decoded audio differs";
    EXPECT_TRUE(out.afterSeek == in.afterSeek) << "audio after seeking differs";
}

// The first stream's packets are the input's, but for the comment header, and every page end of
// the input is one of the output, stating the same position. `samePages`: and no other.
void expectSamePackets(const std::string& input, const std::string& output, bool samePages = true) {
    StreamPackets in = firstStreamPackets(input);
    StreamPackets out = firstStreamPackets(output);
    ASSERT_EQ(out.packets.size(), in.packets.size());
    // Three headers and at least one audio packet; the erasures below also need the second packet
    // to exist.
    ASSERT_GE(in.packets.size(), 4u);
    // Packet 1 is the comment header, the one packet meant to differ.
    in.packets.erase(in.packets.begin() + 1);
    out.packets.erase(out.packets.begin() + 1);
    EXPECT_TRUE(out.packets == in.packets);
    EXPECT_TRUE(out.endsWithEos);
    if (samePages) {
        EXPECT_EQ(out.pageEnds, in.pageEnds);
    } else {
        // std::includes needs both ranges sorted. They are: the packet count comes first in each
        // pair and does not fall from page to page, and neither does the position.
        EXPECT_TRUE(std::includes(out.pageEnds.begin(), out.pageEnds.end(), in.pageEnds.begin(),
                                  in.pageEnds.end()));
    }
    EXPECT_EQ(pages(output)[0].serial(), pages(input)[0].serial());
}

// Chosen to show that comments pass through untouched: text beyond ASCII in UTF-8, an empty value,
// and a name that occurs twice with different case. The order matters in the comparisons.
const std::vector<std::string> kNewComments = {
    "TITLE=New Title", "ARTIST=\xC3\x84rtist \xE2\x99\xAB", "EMPTY=", "title=lower case"};

}  // namespace

TEST(OggCommentRewriterTest, ReplacesCommentsKeepingVendorAndAudio) {
    for (const char* name : {"tagged.ogg", "untagged.ogg", "duplicates.ogg", "stereo.ogg"}) {
        SCOPED_TRACE(name);
        const std::string input = fixtureBytes(name);
        const Decoded original = decode(input);

        const Rewrite r = rewrite(input, kNewComments);
        ASSERT_EQ(r.open, 0) << r.error;
        ASSERT_EQ(r.write, 0) << r.error;
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(original.comments.size(), 1u);
        // What the caller is offered for editing must agree with what vorbisfile reads from the
        // same input.
        EXPECT_EQ(r.oldComments, original.comments[0]);

        const Decoded result = decode(r.output);
        ASSERT_EQ(result.links, 1);
        EXPECT_EQ(result.vendors, original.vendors);
        EXPECT_EQ(result.comments[0], kNewComments);
        expectSameAudio(original, result);
        expectSamePackets(input, r.output);

        const Rewrite viaFiles = rewriteFile(input, kNewComments);
        EXPECT_EQ(viaFiles.open, 0);
        EXPECT_EQ(viaFiles.write, 0);
        EXPECT_TRUE(viaFiles.output == r.output) << "file and callback forms differ";
    }
    // Pins the old comments to literal text, so that order, and the case of names as stored, are
    // checked independently of vorbisfile.
    EXPECT_EQ(
        rewrite(fixtureBytes("tagged.ogg"), {}).oldComments,
        (std::vector<std::string>{"COMMENTS=first comment", "ENCODER=jukovant fixtures",
                                  "title=Sine Title", "artist=Sine Artist", "genre=Test Genre",
                                  "date=2006", "album=Sine Album", "tracknumber=7"}));
}

TEST(OggCommentRewriterTest, EmptyCommentListGivesBareCommentHeader) {
    const std::string input = fixtureBytes("tagged.ogg");
    const Rewrite r = rewrite(input, {});
    ASSERT_EQ(r.write, 0) << r.error;
    const Decoded original = decode(input);
    const Decoded result = decode(r.output);
    EXPECT_EQ(result.vendors, original.vendors);
    EXPECT_TRUE(result.comments[0].empty());
    expectSameAudio(original, result);

    // Type 3, "vorbis", the vendor with its length, a count of 0 and the framing bit.
    const std::string& vendor = original.vendors[0];
    // Built byte by byte to check the exact encoding, which a decoder's view would not show.
    std::string expected = "\x03vorbis";
    // The length is four bytes, lowest first: a vendor of 300 characters would give 2C 01 00 00.
    for (int i = 0; i < 4; ++i) expected += static_cast<char>((vendor.size() >> (8 * i)) & 0xFF);
    expected += vendor;
    expected += std::string(4, '\0') + '\x01';
    EXPECT_EQ(firstStreamPackets(r.output).packets[1], expected);
}

TEST(OggCommentRewriterTest, ChainedFileKeepsLaterLinkByteForByte) {
    const std::string input = fixtureBytes("chained.ogg");
    // The chained fixture starts with the bytes of tagged.ogg, so cutting off that length leaves
    // the second link.
    const std::string secondLink = input.substr(fixtureBytes("tagged.ogg").size());
    ASSERT_EQ(pages(secondLink).size(), 3u);
    const Decoded original = decode(input);
    ASSERT_EQ(original.links, 2);

    for (bool viaFiles : {false, true}) {
        SCOPED_TRACE(viaFiles ? "files" : "callbacks");
        const Rewrite r =
            viaFiles ? rewriteFile(input, {"TITLE=Changed"}) : rewrite(input, {"TITLE=Changed"});
        ASSERT_EQ(r.write, 0) << r.error;
        // Guards the subtraction in the next check, which would wrap if the output were shorter
        // than the link.
        ASSERT_GT(r.output.size(), secondLink.size());
        EXPECT_TRUE(r.output.substr(r.output.size() - secondLink.size()) == secondLink);

        const Decoded result = decode(r.output);
        ASSERT_EQ(result.links, 2);
        EXPECT_EQ(result.comments[0], std::vector<std::string>{"TITLE=Changed"});
        EXPECT_EQ(result.comments[1], original.comments[1]);
        EXPECT_EQ(result.vendors, original.vendors);
        expectSameAudio(original, result);
        expectSamePackets(input, r.output);
    }
}

TEST(OggCommentRewriterTest, LongStreamsKeepPacketsAndPositionsAcrossNewPages) {
    const std::string source = fixtureBytes("stereo.ogg");
    struct Case {
        ogg_int64_t start;
        int pageFill;
        size_t padding;
        size_t emptyEvery;
    };
    // Small and large input pages; a stream counted from 0 and one that starts later (cut
    // from a longer broadcast); packets of several segments, so that input pages end inside a
    // packet and some output pages must be split at their 255 segments; empty packets.
    const Case cases[] = {
        {0, 300, 0, 0},        {0, 20000, 0, 0},   {0, 60000, 0, 0},        {441000, 300, 0, 0},
        {441000, 20000, 0, 0}, {0, 60000, 300, 0}, {441000, 60000, 300, 0}, {0, 60000, 300, 7},
    };
    // The builder's 40 repeats make streams of many pages, which the short fixtures, with their
    // single audio page, cannot stand in for.
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + ", pages of " +
                     std::to_string(c.pageFill) + ", padding " + std::to_string(c.padding) +
                     ", empty every " + std::to_string(c.emptyEvery));
        const LongStream input =
            longStream(source, 40, c.start, c.pageFill, c.padding, c.emptyEvery);
        ASSERT_GT(pages(input.bytes).size(), 4u);
        const Rewrite r = rewrite(input.bytes, {"TITLE=Long"});
        ASSERT_EQ(r.write, 0) << r.error;
        expectSameAudio(decode(input.bytes), decode(r.output));
        // Padding makes packets take several segments. One of 310 bytes takes two, of 255 and 55,
        // so 255 segments hold 127 such packets and the first part of another. Cases with padding
        // must therefore gain pages in the output; the others must keep exactly the input's.
        const bool split = c.padding > 0;
        expectSamePackets(input.bytes, r.output, !split);

        // Every output page states the position of the last packet it completes.
        const StreamPackets out = firstStreamPackets(r.output);
        size_t audioPageEnds = 0;
        for (const auto& [completed, granule] : out.pageEnds) {
            if (completed <= 3)
                continue;
            ++audioPageEnds;
            ASSERT_LE(completed - 3, input.positions.size());
            // `completed` includes the three headers and the index starts at 0, hence the 4: a
            // page after which 10 packets are complete ends with the 7th packet after the headers,
            // positions[6].
            EXPECT_EQ(granule, input.positions[completed - 4]) << "after packet " << completed;
        }
        // Leaves out the two entries of the header pages, the one completing packet 1 and the one
        // completing packet 3.
        const size_t inputPageEnds = firstStreamPackets(input.bytes).pageEnds.size() - 2;
        if (split)
            EXPECT_GT(audioPageEnds, inputPageEnds);
        else
            EXPECT_EQ(audioPageEnds, inputPageEnds);
    }
}

// Each damaged input has one thing wrong and a fresh checksum, so that the refusal is for that
// reason and not because the page was skipped as corrupt.
TEST(OggCommentRewriterTest, RefusesInputsItCannotRewrite) {
    const std::string tagged = fixtureBytes("tagged.ogg");
    ASSERT_EQ(pages(tagged).size(), 3u);
    std::vector<Page> badSequence = pages(tagged);
    // The second page should be number 1; calling it 5 looks like lost pages between it and the
    // first.
    badSequence[1].setLe32(18, 5);
    badSequence[1].seal();
    std::vector<Page> badCommentHeader = pages(tagged);
    badCommentHeader[1].body[3] = 'X';  // "vorbis" of the comment header
    badCommentHeader[1].seal();
    std::vector<Page> badSetupHeader = pages(tagged);
    // The setup header follows the comment header on the same page, so its first byte is at the
    // comment packet's length. Index 3 of either packet falls on the r of "vorbis", after the type
    // byte.
    badSetupHeader[1].body[firstStreamPackets(tagged).packets[1].size() + 3] = 'X';
    badSetupHeader[1].seal();
    std::vector<Page> badVersion = pages(tagged);
    // Byte 4 is the version of the page format, which is 0 in a valid page.
    badVersion[0].header[4] = 1;
    badVersion[0].seal();
    Page unfinished = pages(tagged)[0];
    // A segment of 255 means that the packet goes on in a further segment. As this is the page's
    // single segment, the first packet has no end here, and the body is made 255 bytes long to
    // agree with the table.
    unfinished.header[27] = static_cast<char>(255);
    unfinished.body = std::string(255, 'v');
    unfinished.seal();

    struct Case {
        const char* what;
        std::string input;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", "", "Input truncated or empty."},
        {"short text", "just some text, not Ogg", "Input truncated or empty."},
        {"4096 bytes", std::string(4096, 'x'), "Input is not an Ogg bitstream."},
        {"more bytes", std::string(10000, 'O'), "Input is not an Ogg bitstream."},
        {"Ogg FLAC", fixtureBytes("oggflac.ogg"), "Ogg bitstream does not contain vorbis data."},
        {"first page only", tagged.substr(0, 58), "EOF before end of vorbis headers."},
        {"cut in the headers", tagged.substr(0, 1000), "EOF before end of vorbis headers."},
        {"multiplexed", fixtureBytes("multiplexed.ogg"), kInterleaved},
        {"missing page", join(badSequence), "Corrupt secondary header."},
        {"bad comment header", join(badCommentHeader), "Corrupt secondary header."},
        {"bad setup header", join(badSetupHeader), "Corrupt secondary header."},
        {"page version", join(badVersion), "Error reading first page of Ogg bitstream."},
        {"unfinished first packet", unfinished.bytes() + tagged.substr(58),
         "Error reading initial header packet."},
    };
    // A refusal has to come from the open, before a caller creates any output. The cut at 58 bytes
    // leaves precisely the first page: 27 bytes of header, one segment entry and the 30-byte
    // identification header.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rewrite r = rewrite(c.input, {"TITLE=x"});
        EXPECT_EQ(r.open, -1);
        EXPECT_EQ(r.error, c.error);
    }

    // A failed open leaves nothing to write.
    oggcomment_state* state = oggcomment_new_state();
    MemoryStream in{std::string_view("")};
    ASSERT_EQ(oggcomment_open_callbacks(state, &in, MemoryStream::read, writeMemory), -1);
    MemoryOutput out;
    // The write must refuse by its result and leave the output untouched, even if the caller
    // ignored the failed open.
    EXPECT_EQ(oggcomment_write(state, &out), -1);
    EXPECT_EQ(out.bytes, "");
    oggcomment_clear(state);
    oggcomment_clear(nullptr);
}

TEST(OggCommentRewriterTest, RefusesStreamsInterleavedAfterTheHeaders) {
    const std::string tagged = fixtureBytes("tagged.ogg");
    const std::vector<Page> first = pages(tagged);
    const std::vector<Page> second = pages(fixtureBytes("chained.ogg").substr(tagged.size()));
    ASSERT_EQ(second.size(), 3u);

    // Another stream's data page before the first stream's end.
    Rewrite r = rewrite(join({first[0], first[1], second[1], first[2]}), {"TITLE=x"});
    // The open succeeds because the headers are in order; the foreign page comes after them and is
    // met during the write. A caller must therefore be ready to throw away output already begun.
    EXPECT_EQ(r.open, 0);
    EXPECT_EQ(r.write, -1);
    EXPECT_EQ(r.error, kInterleaved);

    // A second stream beginning in the middle of the first, which then goes on.
    r = rewrite(join({first[0], first[1], second[0], first[2], second[1], second[2]}), {"TITLE=x"});
    EXPECT_EQ(r.write, -1);
    EXPECT_EQ(r.error, kInterleaved);
}

TEST(OggCommentRewriterTest, ChainWhoseFirstLinkLacksItsEndIsRewritten) {
    const std::string tagged = fixtureBytes("tagged.ogg");
    std::vector<Page> first = pages(tagged);
    ASSERT_EQ(first.size(), 3u);
    // Clears the end-of-stream flag, 0x04, and leaves the other flag bits alone. The rewriter then
    // has to notice the end of the link by the start of the next one.
    first[2].header[5] = static_cast<char>(first[2].header[5] & ~0x04);
    first[2].seal();
    // The next link under another serial number, and under the same one.
    for (const std::string& secondLink :
         {fixtureBytes("chained.ogg").substr(tagged.size()), tagged}) {
        SCOPED_TRACE(pages(secondLink)[0].serial());
        const std::string input = join(first) + secondLink;
        const Rewrite r = rewrite(input, {"TITLE=Changed"});
        ASSERT_EQ(r.write, 0) << r.error;
        EXPECT_TRUE(r.output.substr(r.output.size() - secondLink.size()) == secondLink);
        const std::string firstLink = r.output.substr(0, r.output.size() - secondLink.size());
        // Compared with the unedited fixture, and the helper demands an end-of-stream flag, so the
        // rewriter must have put the missing flag back.
        expectSamePackets(tagged, firstLink);
        EXPECT_EQ(decode(firstLink).comments[0], std::vector<std::string>{"TITLE=Changed"});
        if (secondLink != tagged)
            expectSameAudio(decode(fixtureBytes("chained.ogg")), decode(r.output));
    }
}

TEST(OggCommentRewriterTest, ShortWritesGiveMinusOne) {
    const std::string input = fixtureBytes("chained.ogg");
    const Rewrite whole = rewrite(input, {"TITLE=x"});
    ASSERT_EQ(whole.write, 0);
    // Where the second link starts in the output. That link is copied unchanged, so its length can
    // be taken from the input: the chained file less tagged.ogg.
    const size_t firstLink =
        whole.output.size() - (input.size() - fixtureBytes("tagged.ogg").size());

    for (size_t limit : {size_t{0}, size_t{10}, size_t{27}, size_t{58}, size_t{500}, firstLink - 1,
                         firstLink, firstLink + 10, whole.output.size() - 1}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        // Captured because a failure while copying the later link prints a message, which the test
        // looks for below.
        testing::internal::CaptureStderr();
        const Rewrite r = rewrite(input, {"TITLE=x"}, limit);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.write, -1);
        EXPECT_EQ(r.error, kWriteFailed);
        // The bytes accepted before the failure are there up to the limit, which shows that the
        // write went on until the output refused.
        EXPECT_EQ(r.output.size(), limit);
        // Only the copy of the later pages says so on standard error.
        EXPECT_EQ(printed.find("Bumming out") != std::string::npos, limit >= firstLink);
    }

    // A buffered file on a full disk accepts every write and fails only when flushed.
    FILE* full = std::fopen("/dev/full", "wb");
    // Skipped where the system has no such device.
    if (full) {
        std::vector<char> buffer(1 << 16);
        // Has to come before the first write to the stream, and the buffer has to last until the
        // stream is closed.
        std::setvbuf(full, buffer.data(), _IOFBF, buffer.size());
        TempDir dir;
        TempDir::write(dir.file("in.ogg"), input);
        FILE* in = std::fopen(dir.file("in.ogg"), "rb");
        oggcomment_state* state = oggcomment_new_state();
        ASSERT_EQ(oggcomment_open(state, in), 0);
        testing::internal::CaptureStderr();
        // Can fail here only if the write flushes before it returns; otherwise the error would
        // first show in the fclose below, after success had been reported.
        EXPECT_EQ(oggcomment_write(state, full), -1);
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(state->lastError, kWriteFailed);
        oggcomment_clear(state);
        std::fclose(in);
        std::fclose(full);
    }
}

// A file whose reads fail with an I/O error after `failAt` bytes.
struct FailingSource {
    std::string bytes;
    size_t failAt;
    size_t served = 0;
};

// Serves the bytes in order and then fails with -1 and errno, which stdio turns into a stream
// error. If the bytes run out before `failAt`, it returns 0, an ordinary end of file. `served`
// passes neither bound, so the subtractions cannot wrap.
ssize_t readFailing(void* cookie, char* buffer, size_t size) {
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->served >= source->failAt) {
        errno = EIO;
        return -1;
    }
    const size_t n =
        std::min({size, source->failAt - source->served, source->bytes.size() - source->served});
    std::memcpy(buffer, source->bytes.data() + source->served, n);
    source->served += n;
    return static_cast<ssize_t>(n);
}

TEST(OggCommentRewriterTest, ReadFailureDuringTheWriteGivesMinusOne) {
    // The headers come in the first chunk; the disk fails before the audio.
    FailingSource source{fixtureBytes("chained.ogg"), 4096};
    // The stream has a read function only, so seeking is not available to the rewriter here.
    // `source` must outlive the stream, which keeps its address.
    FILE* in =
        fopencookie(&source, "rb", cookie_io_functions_t{readFailing, nullptr, nullptr, nullptr});
    ASSERT_NE(in, nullptr);
    oggcomment_state* state = oggcomment_new_state();
    ASSERT_EQ(oggcomment_open(state, in), 0);
    TempDir dir;
    FILE* out = std::fopen(dir.file("out.ogg"), "wb");
    // A read error must not pass for the end of the file: input that merely ends after the headers
    // is written with result 0 in the truncation test, and confusing the two would report a
    // shortened copy as complete.
    EXPECT_EQ(oggcomment_write(state, out), -1);
    EXPECT_STREQ(state->lastError, "Error reading input. Output stream is incomplete.");
    std::fclose(out);
    std::fclose(in);
    oggcomment_clear(state);
}

// The first write uses up the input, so another needs a new open. The second call must fail
// without output instead of producing a file with headers and no audio.
TEST(OggCommentRewriterTest, WritesOncePerOpen) {
    const std::string input = fixtureBytes("tagged.ogg");
    oggcomment_state* state = oggcomment_new_state();
    MemoryStream in{input};
    ASSERT_EQ(oggcomment_open_callbacks(state, &in, MemoryStream::read, writeMemory), 0);
    MemoryOutput first;
    MemoryOutput second;
    EXPECT_EQ(oggcomment_write(state, &first), 0);
    EXPECT_EQ(oggcomment_write(state, &second), -1);
    EXPECT_EQ(second.bytes, "");
    oggcomment_clear(state);
}

// Inputs damaged at random go through the rewriter in tests/fuzz/OggRewriterFuzzer.cpp.
TEST(OggCommentRewriterTest, TruncatedInputNeverCrashes) {
    // Which message appears depends on where the cut falls, so each one the open can give is
    // accepted, while an empty or unknown text fails.
    const std::set<std::string> openErrors = {
        "Input truncated or empty.",
        "Input is not an Ogg bitstream.",
        "Error reading first page of Ogg bitstream.",
        "Error reading initial header packet.",
        "Ogg bitstream does not contain vorbis data.",
        "Corrupt secondary header.",
        "EOF before end of vorbis headers.",
        kInterleaved,
    };
    const std::string input = fixtureBytes("chained.ogg");
    const std::vector<Page> all = pages(input);
    ASSERT_EQ(all.size(), 6u);
    // The headers fill the first two pages, so this is the shortest length at which the open can
    // succeed.
    size_t headerEnd = all[0].bytes().size() + all[1].bytes().size();
    // Runs through the full length as well, so the uncut file is covered by the same checks.
    for (size_t length = 0; length <= input.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        const std::string cut = input.substr(0, length);
        const Rewrite r = rewrite(cut, {"TITLE=x"});
        if (length < headerEnd) {
            EXPECT_EQ(r.open, -1);
            EXPECT_TRUE(openErrors.count(r.error)) << r.error;
            continue;
        }
        // What the input holds in whole pages comes out, decoding as the input does; the
        // first stream gets its end once it has audio.
        ASSERT_EQ(r.write, 0) << r.error;
        const StreamPackets out = firstStreamPackets(r.output);
        // More than three packets means that audio was present. The output's first stream must
        // then end with the flag even if the cut removed it from the input, and a stream of
        // headers alone must not have it.
        EXPECT_EQ(out.endsWithEos, out.packets.size() > 3);
        EXPECT_EQ(out.packets.size(), firstStreamPackets(cut).packets.size());
        const Decoded in = decode(cut);
        const Decoded result = decode(r.output);
        // Some cuts give files vorbisfile will not open, and the output must then be refused too.
        // expectSameAudio does not fit here, since it demands files that open and hold a fair
        // amount of sound.
        EXPECT_EQ(result.opened, in.opened);
        EXPECT_TRUE(result.pcm == in.pcm);
    }
}
