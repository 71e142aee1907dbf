// An mp3 write changes what it writes and nothing else: files with every kind of ID3 tag,
// made here (by mutagen, or byte by byte where mutagen cannot write the version), are
// written one field at a time as the library writes (a record holding the one field), as
// jvtag writes (the record read from the file, one field changed), deleted one field at a
// time, and given a picture; mutagen's whole reading of each tag before and after differs
// only in the field written and in its ID3v1 mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/JVTag/Id3TestBytes.h"
#include "tests/JVTag/MutagenOracle.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

using namespace id3test;

namespace {

// The files, made by mutagen from an untagged mp3 (argv[1]) in a folder (argv[2]). The
// ID3v1 tags are written by hand so that they differ from the ID3v2 tags beside them.
const char* const kMakeFiles = R"(
import sys, shutil
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, TRCK, TDRC, COMM, TXXX, TSOP, APIC
base, folder = sys.argv[1], sys.argv[2]
def v1(title, artist, album, year, comment, track, genre):
    f = lambda text, n: text.encode('latin1')[:n].ljust(n, b'\0')
    return (b'TAG' + f(title, 30) + f(artist, 30) + f(album, 30) + f(year, 4) +
            f(comment, 28) + b'\0' + bytes([track, genre]))
def full():
    return [TIT2(encoding=0, text=['Old title']), TPE1(encoding=1, text=['Band \u00e9']),
            TALB(encoding=0, text=['Old album']), TCON(encoding=0, text=['Jazz']),
            TRCK(encoding=0, text=['3/12']), TDRC(encoding=0, text=['2001-05-03']),
            COMM(encoding=0, lang='eng', desc='',
                 text=['a v2 comment longer than twenty-eight characters']),
            COMM(encoding=0, lang='eng', desc='iTunNORM', text=[' 00000A1B 00000C2D']),
            TXXX(encoding=0, desc='MOOD', text=['calm']),
            APIC(encoding=0, mime='image/png', type=3, desc='', data=b'\x89PNG tiny')]
def make(name, version, frames, v1tag=None):
    path = folder + '/' + name
    shutil.copy(base, path)
    if frames:
        tag = ID3()
        for frame in frames:
            tag.add(frame)
        if version == 3:
            tag.update_to_v23()
        tag.save(path, v2_version=version, v23_sep=None, v1=0)
    if v1tag:
        with open(path, 'ab') as f:
            f.write(v1tag)
old = v1('V1 title', 'V1 artist', 'V1 album', '1999', 'v1 comment', 7, 8)
make('v1 v23.mp3', 3, full(), old)
make('v1 v24.mp3', 4, full(), old)
make('v24 lists.mp3', 4,
     [TIT2(encoding=3, text=['One', 'Two']), TPE1(encoding=3, text=['A', 'B']),
      TCON(encoding=3, text=['Rock', 'Jazz']), TXXX(encoding=3, desc='MOOD', text=['a', 'b']),
      TSOP(encoding=3, text=['Sort']), TDRC(encoding=3, text=['2004-05-06'])])
make('v1 only.mp3', 3, [], old)
)";

// An ID3v2.2 tag as a common encoder writes it, with the sort and compilation frames that
// have 2.3 forms only outside the standard.
std::string v22Tag() {
    const std::string utf16 = bytes(
        "\x01\xFF\xFE"
        "B\0a\0n\0d\0 \0\xE9\0");
    return tag(2, frame22("TT2", latin1("Old title")) + frame22("TP1", utf16) +
                      frame22("TAL", latin1("Old album")) + frame22("TCO", latin1("(8)")) +
                      frame22("TRK", latin1("4/9")) + frame22("TYE", latin1("1998")) +
                      frame22("COM", bytes("\0eng\0a comment")) + frame22("TCP", latin1("1")) +
                      frame22("TST", latin1("Title sort")) + frame22("TSA", latin1("Album sort")) +
                      frame22("TSP", latin1("Artist sort")) +
                      frame22("TS2", latin1("Album artist sort")) +
                      frame22("TSC", latin1("Composer sort")) +
                      frame22("PIC", bytes("\0JPG\x03\0\xFF\xD8 tiny")));
}

enum class Flow { kLibrary, kTool, kDelete, kPicture };

struct Field {
    const char* key;     // the record's key
    const char* value;   // what is written
    const char* v2;      // mutagen's key of the ID3v2 frame, or the start of its keys
    const char* v1;      // mutagen's key of the ID3v1 field
    const char* v1Text;  // what the ID3v1 field then holds, as mutagen shows it
};

const Field kFields[] = {
    {"TIT2", "New title \xE2\x98\xBA", "TIT2", "TIT2", "'New title ?'"},
    {"TPE1", "New artist", "TPE1", "TPE1", "'New artist'"},
    {"TALB", "New album", "TALB", "TALB", "'New album'"},
    {"TCON", "Blues", "TCON", "TCON", "'0'"},
    {"TRCK", "9", "TRCK", "TRCK", "'9'"},
    {"TYER", "2010", "TDRC", "TDRC", "'2010'"},
    {"COMM", "New comment", "COMM::", "COMM", "'New comment'"},
};
const Field kPicture = {"APIC", "", "APIC:", "", ""};

// Whether a frame key belongs to the field: the key itself, or one that starts with a key
// ending in ':' (the comments without a description, the pictures).
bool belongs(const std::string& key, const std::string& field) {
    if (field.empty())
        return false;
    return field.back() == ':' ? key.compare(0, field.size(), field) == 0 : key == field;
}

// The keys whose frames differ between two readings of one tag.
std::vector<std::string> changedKeys(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        if (found == after.end() || found->second != value)
            keys.push_back(key);
    }
    for (const auto& [key, value] : after) {
        if (!before.count(key))
            keys.push_back(key);
    }
    return keys;
}

bool holds(const std::map<std::string, std::string>& frames, const std::string& field) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const auto& entry) { return belongs(entry.first, field); });
}

class Mp3WriteMutagenTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.file("base.mp3").str();
        const ProcessResult encoded = runProcess(
            {"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "1", "-c:a", "libmp3lame",
             "-id3v2_version", "0", "-write_xing", "0", "-map_metadata", "-1", base});
        ASSERT_EQ(encoded.status, 0) << encoded.err;
        const ProcessResult made =
            runProcess({"/usr/bin/python3", "-c", kMakeFiles, base, dir.path().str()});
        ASSERT_EQ(made.status, 0) << made.err;
        TempDir::write(dir.file("v22.mp3"), v22Tag() + TempDir::read(base.c_str()));
    }

    // Writes the field into the file in the flow's way; the facade's result.
    static int writeField(const std::string& path, Flow flow, const Field& field) {
        JVTag tag(path.c_str());
        switch (flow) {
            case Flow::kLibrary:
                tag.set(field.key, field.value);
                return tag.write();
            case Flow::kTool:
                EXPECT_EQ(tag.read(path.c_str(), 1), 1) << tag.lastError();
                tag.set(field.key, field.value);
                return tag.write();
            case Flow::kDelete:
                tag.deleteKeys.set(field.key, "1");
                return tag.write();
            case Flow::kPicture: {
                std::string picture = "\x89PNG another picture";
                BYTE* data = reinterpret_cast<BYTE*>(picture.data());
                int length = static_cast<int>(picture.size());
                tag.set("mimetype", "image/png");
                return tag.setArt(path.c_str(), &data, &length);
            }
        }
        return 0;
    }

    struct Run {
        std::string original;
        std::string path;
        Flow flow;
        const Field* field;
        std::string name;
    };
    // Only the run's field differs between the readings before and after its write, and it
    // does differ.
    static void expectOnlyTheField(const Run& run, const Id3Reading& before,
                                   const Id3Reading& after) {
        ASSERT_EQ(before.error, "");
        ASSERT_EQ(after.error, "");
        // A 2.4 tag stays 2.4; a 2.2 tag becomes 2.3, as does a new tag.
        const std::string version =
            before.version.empty() || before.version == "2.2" ? "2.3" : before.version;
        if (run.flow != Flow::kDelete || !before.version.empty()) {
            EXPECT_EQ(after.version, version);
        }

        const Field& field = *run.field;
        const std::vector<std::string> changed = changedKeys(before.v2, after.v2);
        if (run.flow != Flow::kDelete) {
            EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                                    [&](const std::string& key) { return belongs(key, field.v2); }))
                << "the ID3v2 tag's " << field.v2 << " is as it was";
        }
        for (const std::string& key : changed) {
            EXPECT_TRUE(belongs(key, field.v2))
                << "ID3v2 " << key << " was\n  "
                << (before.v2.count(key) ? before.v2.at(key) : "(none)") << "\nand is\n  "
                << (after.v2.count(key) ? after.v2.at(key) : "(none)");
        }
        for (const std::string& key : changedKeys(before.v1, after.v1)) {
            EXPECT_TRUE(run.flow != Flow::kPicture && key == field.v1)
                << "ID3v1 " << key << " was\n  "
                << (before.v1.count(key) ? before.v1.at(key) : "(none)") << "\nand is\n  "
                << (after.v1.count(key) ? after.v1.at(key) : "(none)");
        }

        // And the field itself did change, in both tags where there are two.
        const bool hasV1 = !before.v1.empty();
        if (run.flow == Flow::kDelete) {
            EXPECT_FALSE(holds(after.v2, field.v2));
            EXPECT_FALSE(after.v1.count(field.v1));
        } else if (run.flow == Flow::kPicture) {
            EXPECT_TRUE(holds(after.v2, field.v2));
            JVTag art;
            BYTE* data = nullptr;
            int length = 0;
            ASSERT_EQ(art.getArt(run.path.c_str(), &data, &length, ""), 1);
            std::unique_ptr<BYTE[]> owned(data);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)),
                      "\x89PNG another picture");
        } else {
            EXPECT_TRUE(holds(after.v2, field.v2));
            if (hasV1) {
                ASSERT_TRUE(after.v1.count(field.v1));
                EXPECT_NE(after.v1.at(field.v1).find(field.v1Text), std::string::npos)
                    << after.v1.at(field.v1);
            }
            JVTag back;
            ASSERT_EQ(back.read(run.path.c_str(), 1), 1);
            if (std::string(field.key) == "COMM") {
                double gain = 0;
                EXPECT_NE(JVTag().getComments(run.path.c_str(), &gain).Find(field.value), -1);
            } else {
                EXPECT_EQ(back.get(field.key), field.value);
            }
        }
    }

    TempDir dir;
    std::string base;
};

}  // namespace

TEST_F(Mp3WriteMutagenTest, AWriteChangesOnlyTheFieldItWritesInEitherTag) {
    const char* const files[] = {"v1 v23.mp3", "v1 v24.mp3", "v24 lists.mp3", "v22.mp3",
                                 "v1 only.mp3"};
    const struct {
        Flow flow;
        const char* name;
    } flows[] = {{Flow::kLibrary, "library"},
                 {Flow::kTool, "tool"},
                 {Flow::kDelete, "delete"},
                 {Flow::kPicture, "picture"}};
    std::vector<Run> runs;
    std::vector<std::string> paths;
    for (const char* file : files) {
        const std::string original = dir.file(file).str();
        paths.push_back(original);
        for (const auto& flow : flows) {
            std::vector<const Field*> fields;
            if (flow.flow == Flow::kPicture) {
                fields.push_back(&kPicture);
            } else {
                for (const Field& field : kFields) fields.push_back(&field);
            }
            for (const Field* field : fields) {
                const std::string name =
                    std::string(file) + " " + flow.name + " " + field->key + ".mp3";
                const std::string path = dir.file(name.c_str()).str();
                TempDir::write(path.c_str(), TempDir::read(original.c_str()));
                const int result = writeField(path, flow.flow, *field);
                if (flow.flow != Flow::kDelete) {
                    EXPECT_EQ(result, 1) << name;
                }
                runs.push_back({original, path, flow.flow, field, name});
                paths.push_back(path);
            }
        }
    }
    const std::map<std::string, Id3Reading> readings = readId3WithMutagen(paths);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        expectOnlyTheField(run, readings.at(run.original), readings.at(run.path));
    }
}
