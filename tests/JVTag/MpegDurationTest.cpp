#include "JVTag/MpegDuration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// Measures bytes held in memory, counting what the scan reads.
struct Measured {
    MpegDuration::Result result;
    size_t bytesRead = 0;
};

Measured measure(const std::string& bytes, uint64_t begin = 0, uint64_t end = UINT64_MAX) {
    Measured m;
    const MpegDuration::ReadAt read = [&](uint64_t offset, uint8_t* buffer, size_t size) {
        if (offset >= bytes.size())
            return size_t{0};
        size = std::min<size_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, size);
        m.bytesRead += size;
        return size;
    };
    m.result = MpegDuration::measure(read, begin, std::min<uint64_t>(end, bytes.size()));
    return m;
}

// One frame: its four header bytes, then zeros up to its length.
std::string frame(const char* header, size_t length) {
    std::string f(header, 4);
    f.resize(length, '\0');
    return f;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes (418 with the padding bit).
const char kMpeg1L3[] = "\xFF\xFB\x90\x00";
const char kMpeg1L3Padded[] = "\xFF\xFB\x92\x00";
const char kMpeg1L3At64k[] = "\xFF\xFB\x50\x00";  // 208 bytes

double ffprobeSeconds(const std::string& path) {
    const ProcessResult r = runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                        "format=duration", "-of", "csv=p=0", path});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::atof(r.out.c_str());
}

}  // namespace

TEST(MpegDurationTest, FixturesAgreeWithFfprobeWithinOneFrame) {
    using Method = MpegDuration::Method;
    const struct {
        const char* name;
        Method method;
    } cases[] = {
        {"cbr.mp3", Method::xing},          // LAME's Info header
        {"cbr-noheader.mp3", Method::cbr},  // timed by its bytes
        {"vbr.mp3", Method::xing},
        {"vbr-noheader.mp3", Method::scan},  // walked frame by frame
        {"mono8k.mp3", Method::xing},        // MPEG-2.5, 576 samples a frame
        {"mpeg2.mp3", Method::xing},         // MPEG-2, 22.05 kHz
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured m = measure(TempDir::read(fixture(c.name).c_str()));
        EXPECT_EQ(m.result.method, c.method);
        const double frameMs = 1000.0 * m.result.samplesPerFrame / m.result.sampleRate;
        EXPECT_LE(std::fabs(m.result.milliseconds - 1000 * ffprobeSeconds(fixture(c.name))),
                  frameMs);
    }
}

TEST(MpegDurationTest, VbriHeaderGivesTheFrameCount) {
    TempDir dir;
    // A VBRI frame (Fraunhofer's VBR header: 32 bytes after the frame header) before the
    // frames of a VBR stream that has no header of its own.
    const std::string audio = TempDir::read(fixture("vbr-noheader.mp3").c_str());
    std::string vbri = frame("\xFF\xFB\x90\x64", 417);
    std::memcpy(&vbri[36], "VBRI\x00\x01\x04\x00\x00\x50", 10);
    putBigEndian(vbri, 36 + 10, static_cast<uint32_t>(audio.size() + vbri.size()));
    putBigEndian(vbri, 36 + 14, 40);
    const std::string path = dir.file("vbri.mp3").str();
    TempDir::write(path.c_str(), vbri + audio);

    const Measured m = measure(vbri + audio);
    EXPECT_EQ(m.result.method, MpegDuration::Method::vbri);
    EXPECT_EQ(m.result.frames, 40u);
    EXPECT_EQ(m.result.milliseconds, 40 * 1152 * 1000 / 44100);
    EXPECT_LE(std::fabs(m.result.milliseconds - 1000 * ffprobeSeconds(path)), 1152000.0 / 44100);

    // A header that claims more bytes than follow it (a file cut short) is not believed:
    // the frames that are there are counted.
    std::string cut = vbri;
    putBigEndian(cut, 36 + 10, static_cast<uint32_t>(50 * (audio.size() + vbri.size())));
    putBigEndian(cut, 36 + 14, 2000);
    const Measured counted = measure(cut + audio);
    EXPECT_EQ(counted.result.method, MpegDuration::Method::scan);
    EXPECT_EQ(counted.result.milliseconds, measure(audio).result.milliseconds);
}

TEST(MpegDurationTest, JunkBeforeTheFirstFrameIsSkipped) {
    const std::string audio = TempDir::read(fixture("cbr-noheader.mp3").c_str());
    const Measured clean = measure(audio);
    std::mt19937 rng(5);
    std::string junk(3000, '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    // A free-format header (bitrate index 0), a header whose next frame is missing, and a
    // header with a reserved sample rate.
    std::memcpy(&junk[100], "\xFF\xFB\x00\x00", 4);
    std::memcpy(&junk[900], "\xFF\xFB\x90\x00", 4);
    std::memcpy(&junk[1700], "\xFF\xFB\x9C\x00", 4);
    const Measured m = measure(junk + audio);
    EXPECT_EQ(m.result.firstFrame, junk.size());
    EXPECT_EQ(m.result.method, MpegDuration::Method::cbr);
    EXPECT_EQ(m.result.milliseconds, clean.result.milliseconds);
}

TEST(MpegDurationTest, HeadersAndConstantBitratesAnswerWithoutReadingTheWholeFile) {
    // About 2.5 MB of CBR frames, padded as a 44.1 kHz stream is (417.96 bytes a frame).
    std::string cbr;
    for (int i = 0; i < 6000; ++i)
        cbr += i % 25 ? frame(kMpeg1L3Padded, 418) : frame(kMpeg1L3, 417);
    Measured m = measure(cbr);
    EXPECT_EQ(m.result.method, MpegDuration::Method::cbr);
    EXPECT_EQ(m.result.milliseconds, static_cast<int64_t>(cbr.size() * 8000 / 128000));
    EXPECT_NEAR(m.result.milliseconds, 6000 * 1152 * 1000.0 / 44100, 1152 * 1000.0 / 44100);
    EXPECT_LT(m.bytesRead, 100000u);

    // The same behind a Xing header that counts 5999 frames, at changing bitrates.
    std::string xing = frame(kMpeg1L3, 417);
    std::memcpy(&xing[36], "Xing\x00\x00\x00\x01", 8);
    putBigEndian(xing, 44, 5999);
    for (int i = 0; i < 5999; ++i) xing += i % 2 ? frame(kMpeg1L3, 417) : frame(kMpeg1L3At64k, 208);
    m = measure(xing);
    EXPECT_EQ(m.result.method, MpegDuration::Method::xing);
    EXPECT_EQ(m.result.milliseconds, 5999LL * 1152 * 1000 / 44100);
    EXPECT_LT(m.bytesRead, 100000u);

    // Without the header the frames of changing bitrates are counted one by one.
    m = measure(xing.substr(417));
    EXPECT_EQ(m.result.method, MpegDuration::Method::scan);
    EXPECT_EQ(m.result.frames, 5999u);
}

TEST(MpegDurationTest, EveryLayerAndVersion) {
    const struct {
        const char* header;
        size_t length;
        int samplesPerFrame;
        int sampleRate;
    } cases[] = {
        {"\xFF\xFF\x54\x00", 160, 384, 48000},   // MPEG-1 layer I, 160 kbit/s
        {"\xFF\xFD\xA4\x00", 576, 1152, 48000},  // MPEG-1 layer II, 192 kbit/s
        {"\xFF\xF3\x88\xC0", 288, 576, 16000},   // MPEG-2 layer III, 64 kbit/s, mono
        {"\xFF\xF5\x88\x00", 576, 1152, 16000},  // MPEG-2 layer II, 64 kbit/s
        {"\xFF\xE3\x48\xC0", 288, 576, 8000},    // MPEG-2.5 layer III, 32 kbit/s, mono
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string stream = repeat(frame(c.header, c.length), 50);
        const Measured m = measure(stream);
        EXPECT_EQ(m.result.sampleRate, static_cast<uint32_t>(c.sampleRate));
        EXPECT_EQ(m.result.samplesPerFrame, static_cast<uint32_t>(c.samplesPerFrame));
        EXPECT_EQ(m.result.method, MpegDuration::Method::cbr);
        EXPECT_EQ(m.result.milliseconds, static_cast<int64_t>(stream.size()) * 8000 /
                                             static_cast<int64_t>(m.result.bitrate));
        EXPECT_NEAR(m.result.milliseconds, 50.0 * c.samplesPerFrame * 1000 / c.sampleRate, 1);
    }
}

TEST(MpegDurationTest, ALostSyncIsFoundAgain) {
    std::string stream = repeat(frame(kMpeg1L3, 417) + frame(kMpeg1L3At64k, 208), 20);
    stream += std::string(777, '\x55');
    stream += repeat(frame(kMpeg1L3At64k, 208) + frame(kMpeg1L3, 417), 20);
    const Measured m = measure(stream);
    EXPECT_EQ(m.result.method, MpegDuration::Method::scan);
    EXPECT_EQ(m.result.frames, 80u);
}

TEST(MpegDurationTest, NoAudioIsUnknown) {
    std::mt19937 rng(9);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    for (const std::string& bytes :
         {std::string(), std::string(5000, '\0'), noise, std::string("\xFF\xFB\x90", 3)}) {
        const Measured m = measure(bytes);
        EXPECT_EQ(m.result.milliseconds, -1);
        EXPECT_EQ(MpegDuration::text(m.result), "");
    }
    // One frame that ends the data is audio.
    const Measured one = measure(frame(kMpeg1L3, 417));
    EXPECT_EQ(MpegDuration::text(one.result), "26");
    // The range given is the audio: a frame outside it is not seen.
    const std::string stream = repeat(frame(kMpeg1L3, 417), 10);
    EXPECT_EQ(measure(stream, 417 * 9 + 1).result.milliseconds, -1);
    EXPECT_EQ(measure(stream, 0, 417 * 5).result.milliseconds, 5 * 417 * 8000 / 128000);
}
