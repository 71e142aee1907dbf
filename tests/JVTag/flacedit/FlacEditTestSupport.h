// Helpers of the FLAC metadata editor tests: fixtures copied into a temporary folder, the
// editor run on a vector with its output captured, and FLAC files read back with libFLAC.
#pragma once

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <getopt.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "JVTag/flacedit/FlacEditOptions.h"
#include "JVTag/flacedit/FlacEditRun.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace flacedit_test {

// JV_TEST_DATA, else the data folder beside this header's folder (the test runner does not
// always pass the variable on).
inline std::string fixturePath(const char* name) {
    if (const char* data = std::getenv("JV_TEST_DATA"); data && *data)
        return std::string(data) + "/audio/" + name;
    const std::string here = __FILE__;
    const std::string tests = here.substr(0, here.rfind("/JVTag/flacedit/"));
    return tests + "/data/audio/" + name;
}

// Copies a fixture into the folder; returns the copy's path.
inline std::string copyFixture(const TempDir& dir, const char* name, const char* as = nullptr) {
    const std::string bytes = TempDir::read(fixturePath(name).c_str());
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    const CString path = dir.file(as ? as : name);
    TempDir::write(path, bytes);
    return path.str();
}

inline std::string readBytes(const std::string& path) {
    return TempDir::read(path.c_str());
}

// A vector as a shell hands it over, in writable storage the editor may reorder.
class Argv {
public:
    explicit Argv(const std::vector<std::string>& args) : storage_(args) {
        for (auto& arg : storage_) pointers_.push_back(arg.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

struct RunResult {
    int result;
    std::string out;
    std::string err;
};

// The whole binding (flacedit_run) on "bogus" + args, standard output and error captured.
inline RunResult runEditor(const std::vector<std::string>& args) {
    std::vector<std::string> all{"bogus"};
    all.insert(all.end(), args.begin(), args.end());
    Argv argv(all);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = flacedit_run(argv.argc(), argv.argv());
    RunResult run{result, "", ""};
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

// The FLAC tag writer's vector: remove every comment, then set the given NAME=VALUE items.
inline std::vector<std::string> writerVector(const std::string& path,
                                             const std::vector<std::string>& items) {
    std::vector<std::string> args{"--remove-all-tags"};
    for (const auto& item : items) args.push_back("--set-tag=" + item);
    args.push_back(path);
    return args;
}

// Only the parse, with the getopt reset done here; the record is freed on destruction.
class Parsed {
public:
    explicit Parsed(const std::vector<std::string>& args) {
        std::vector<std::string> all{"bogus"};
        all.insert(all.end(), args.begin(), args.end());
        Argv argv(all);
        flacedit_init_options(&options);
        optarg = nullptr;
        optind = 0;
        opterr = 0;
        testing::internal::CaptureStderr();
        result = flacedit_parse_options(argv.argc(), argv.argv(), &options);
        err = testing::internal::GetCapturedStderr();
    }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed() { flacedit_free_options(&options); }

    const FlacEditOperation& op(unsigned i) const { return options.ops.operations[i]; }

    FlacEditOptions options;
    int result = 0;
    std::string err;
};

struct CommentBlock {
    bool present = false;
    std::string vendor;
    std::vector<std::string> comments;
};

inline CommentBlock readComments(const std::string& path) {
    CommentBlock block;
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (FLAC__metadata_chain_read(chain, path.c_str())) {
        FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
        FLAC__metadata_iterator_init(it, chain);
        do {
            if (FLAC__metadata_iterator_get_block_type(it) != FLAC__METADATA_TYPE_VORBIS_COMMENT)
                continue;
            const auto& vc = FLAC__metadata_iterator_get_block(it)->data.vorbis_comment;
            block.present = true;
            block.vendor.assign(reinterpret_cast<const char*>(vc.vendor_string.entry),
                                vc.vendor_string.length);
            for (FLAC__uint32 i = 0; i < vc.num_comments; i++)
                block.comments.emplace_back(reinterpret_cast<const char*>(vc.comments[i].entry),
                                            vc.comments[i].length);
            break;
        } while (FLAC__metadata_iterator_next(it));
        FLAC__metadata_iterator_delete(it);
    } else {
        ADD_FAILURE() << "libFLAC cannot read " << path;
    }
    FLAC__metadata_chain_delete(chain);
    return block;
}

inline std::vector<FLAC__MetadataType> blockTypes(const std::string& path) {
    std::vector<FLAC__MetadataType> types;
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (FLAC__metadata_chain_read(chain, path.c_str())) {
        FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
        FLAC__metadata_iterator_init(it, chain);
        do {
            types.push_back(FLAC__metadata_iterator_get_block_type(it));
        } while (FLAC__metadata_iterator_next(it));
        FLAC__metadata_iterator_delete(it);
    }
    FLAC__metadata_chain_delete(chain);
    return types;
}

// Deletes every VORBIS_COMMENT block of the file with libFLAC.
inline void dropCommentBlock(const std::string& path) {
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    ASSERT_TRUE(FLAC__metadata_chain_read(chain, path.c_str()));
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    FLAC__metadata_iterator_init(it, chain);
    bool more = true;
    while (more) {
        if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
            ASSERT_TRUE(FLAC__metadata_iterator_delete_block(it, false));
        }
        more = FLAC__metadata_iterator_next(it);
    }
    FLAC__metadata_iterator_delete(it);
    ASSERT_TRUE(FLAC__metadata_chain_write(chain, true, false));
    FLAC__metadata_chain_delete(chain);
}

struct DecodedAudio {
    std::vector<FLAC__int32> samples;  // interleaved
    bool decoded = false;              // decoded to the end with no error and the MD5 matched
};

inline DecodedAudio decodeAudio(const std::string& path) {
    struct State {
        DecodedAudio audio;
        bool error = false;
    } state;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                    const FLAC__int32* const buffer[],
                    void* client) -> FLAC__StreamDecoderWriteStatus {
        auto* s = static_cast<State*>(client);
        for (unsigned i = 0; i < frame->header.blocksize; i++) {
            for (unsigned ch = 0; ch < frame->header.channels; ch++)
                s->audio.samples.push_back(buffer[ch][i]);
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
        static_cast<State*>(client)->error = true;
    };
    bool ok = FLAC__stream_decoder_init_file(decoder, path.c_str(), write, nullptr, error,
                                             &state) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    ok = ok && FLAC__stream_decoder_process_until_end_of_stream(decoder);
    ok = FLAC__stream_decoder_finish(decoder) && ok;  // false when the MD5 differs
    FLAC__stream_decoder_delete(decoder);
    state.audio.decoded = ok && !state.error;
    return state.audio;
}

using testsupport::AsUnprivilegedUser;

inline unsigned fileMode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The audio of a file before an edit, compared with what is decoded afterwards.
class AudioSnapshot {
public:
    explicit AudioSnapshot(const std::string& path) : path_(path), before_(decodeAudio(path)) {
        EXPECT_TRUE(before_.decoded) << path;
        EXPECT_FALSE(before_.samples.empty());
    }
    void expectIntact() const {
        const DecodedAudio after = decodeAudio(path_);
        EXPECT_TRUE(after.decoded) << path_ << ": the stream or its MD5 check failed";
        EXPECT_TRUE(after.samples == before_.samples) << path_ << ": the audio changed";
        const ProcessResult test = runProcess({"/usr/bin/flac", "-s", "-t", path_});
        EXPECT_EQ(test.status, 0) << path_ << ": flac -t failed: " << test.err;
    }

private:
    std::string path_;
    DecodedAudio before_;
};

// A FLAC file of sox-made audio in the folder, encoded by the flac tool (with its own
// ReplayGain tags when encoderGain is set); returns its path. synth is sox's effect chain.
inline std::string makeFlac(const TempDir& dir, const std::string& name, unsigned rate,
                            unsigned channels, unsigned bits, const std::vector<std::string>& synth,
                            bool encoderGain = false) {
    const std::string wav = dir.file((name + ".wav").c_str()).str();
    std::vector<std::string> sox{"/usr/bin/sox",
                                 "-n",
                                 "-r",
                                 std::to_string(rate),
                                 "-c",
                                 std::to_string(channels),
                                 "-b",
                                 std::to_string(bits),
                                 wav};
    sox.insert(sox.end(), synth.begin(), synth.end());
    const ProcessResult made = runProcess(sox);
    EXPECT_EQ(made.status, 0) << made.err;
    const std::string flac = dir.file(name.c_str()).str();
    std::vector<std::string> encode{"/usr/bin/flac", "-s", "-f", "-o", flac};
    if (encoderGain)
        encode.push_back("--replay-gain");
    encode.push_back(wav);
    const ProcessResult encoded = runProcess(encode);
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    return flac;
}

// The value of the first comment NAME=..., or empty.
inline std::string commentValue(const CommentBlock& block, const std::string& name) {
    for (const auto& c : block.comments) {
        if (c.size() > name.size() && c.compare(0, name.size() + 1, name + "=") == 0)
            return c.substr(name.size() + 1);
    }
    return "";
}

}  // namespace flacedit_test
