/*
 * Runs short Python scripts under python3 and turns the lines they print into C++ values for tests
 * to compare with. A script gets file paths as arguments and prints tab-separated lines, which the
 * matching function splits into a list, a map or a struct. Two of the scripts escape backslashes
 * and newlines so that a value stays on one line, and unescaped() reverses that; the ID3 script
 * prints Python reprs, which are kept as they stand. The functions share no state, so they can be
 * called in any order.
 */
#include "tests/JVTag/MutagenOracle.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/Process.h"

namespace {

// Prints one line a value, "name<TAB>value", with newlines in values escaped; then length.
const char* const kScript = R"(
import sys, mutagen
from mutagen.asf import ASF
path = sys.argv[1]
def out(name, value):
    text = str(value).replace('\\', '\\\\').replace('\n', '\\n')
    print(name + '\t' + text)
try:
    f = mutagen.File(path, easy=True)
except Exception as e:
    out('!error', type(e).__name__ + ': ' + str(e))
    sys.exit(0)
if f is None:
    out('!error', 'not a file mutagen knows')
    sys.exit(0)
names = {'Title': 'title', 'Author': 'artist', 'WM/AlbumTitle': 'album', 'WM/Genre': 'genre',
         'WM/TrackNumber': 'tracknumber', 'WM/Year': 'date', 'WM/AlbumArtist': 'albumartist'}
if isinstance(f, ASF):
    for key, values in (f.tags or {}).items():
        if key in names:
            for v in values:
                out(names[key], v.value if hasattr(v, 'value') else v)
else:
    for key, values in (f.tags or {}).items():
        for v in (values if isinstance(values, list) else [values]):
            out(key.lower(), v)
if getattr(f, 'info', None) is not None and getattr(f.info, 'length', None) is not None:
    out('!length', repr(float(f.info.length)))
)";

// For each file: "@<path>", then "<part>\t<key>\t<repr>" lines (part v2 or v1), a version
// line and an error line where there is one.
const char* const kId3Script = R"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError, ParseID3v1
for path in sys.argv[1:]:
    print('@' + path)
    try:
        tag = ID3(path, load_v1=False)
        print('version\t\t%d.%d' % tag.version[:2])
        for frame in tag.values():
            print('v2\t' + frame.HashKey + '\t' + repr(frame))
    except ID3NoHeaderError:
        pass
    except Exception as e:
        print('error\t\t' + type(e).__name__ + ': ' + str(e).replace('\n', ' '))
    with open(path, 'rb') as f:
        f.seek(0, 2)
        f.seek(max(0, f.tell() - 128))
        tail = f.read()
    frames = ParseID3v1(tail) if tail[:3] == b'TAG' else None
    for key, frame in (frames or {}).items():
        print('v1\t' + key + '\t' + repr(frame))
)";

// One line a comment, "name<TAB>value", with backslashes and newlines escaped.
const char* const kCommentsScript = R"(
import sys, mutagen
f = mutagen.File(sys.argv[1])
for key, value in f.tags:
    print(key + '\t' + value.replace('\\', '\\\\').replace('\n', '\\n'))
)";

// Reads left to right, taking a backslash and its follower as one unit; replacing "\n" and "\\" in
// two passes would misread some values. A value holding a real backslash and then an n arrives as
// \\n: the first pair gives the backslash and the n is copied plainly. A lone backslash at the end
// is kept.
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> readCommentsWithMutagen(const std::string& path) {
    const ProcessResult run = runProcess({"/usr/bin/python3", "-c", kCommentsScript, path});
    // A failed run is recorded as a test failure but does not stop the function: whatever was
    // printed is still parsed.
    EXPECT_EQ(run.status, 0) << path << ": " << run.err;
    std::vector<std::pair<std::string, std::string>> comments;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The first tab alone separates name from value, so tabs inside a value survive.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            comments.emplace_back(line.substr(0, tab), unescaped(line.substr(tab + 1)));
    }
    return comments;
}

std::map<std::string, Id3Reading> readId3WithMutagen(const std::vector<std::string>& paths) {
    std::vector<std::string> args = {"/usr/bin/python3", "-c", kId3Script};
    args.insert(args.end(), paths.begin(), paths.end());
    const ProcessResult run = runProcess(args);
    std::map<std::string, Id3Reading> readings;
    if (run.status != 0) {
        // One process serves all paths, so its failure is reported for each of them.
        for (const std::string& path : paths) readings[path].error = "python3 failed: " + run.err;
        return readings;
    }
    std::istringstream lines(run.out);
    std::string line;
    Id3Reading* reading = nullptr;
    while (std::getline(lines, line)) {
        if (line.compare(0, 1, "@") == 0) {
            // Creates the entry even if no line follows, so a file without tags gets an empty
            // reading. The pointer stays good while further paths are added, because inserting
            // into a std::map moves no elements.
            reading = &readings[line.substr(1)];
            continue;
        }
        const size_t tab = line.find('\t');
        // Version and error lines have an empty key: in "version<TAB><TAB>2.3" the tabs are at 7
        // and 8, the key has length 0 and the value starts at 9.
        const size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        if (!reading || second == std::string::npos)
            continue;
        const std::string part = line.substr(0, tab);
        const std::string key = line.substr(tab + 1, second - tab - 1);
        const std::string value = line.substr(second + 1);
        if (part == "version")
            reading->version = value;
        else if (part == "error")
            reading->error = value;
        else
            (part == "v2" ? reading->v2 : reading->v1)[key] = value;
    }
    return readings;
}

MutagenReading readWithMutagen(const std::string& path) {
    MutagenReading reading;
    const ProcessResult run = runProcess({"/usr/bin/python3", "-c", kScript, path});
    // A non-zero status means the interpreter or script itself broke. A file mutagen rejects ends
    // with status 0 and a "!error" line instead, handled below.
    if (run.status != 0) {
        reading.error = "python3 failed: " + run.err;
        return reading;
    }
    reading.readable = true;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string name = line.substr(0, tab);
        const std::string value = unescaped(line.substr(tab + 1));
        if (name == "!error") {
            reading.readable = false;
            reading.error = value;
        } else if (name == "!length") {
            // The script prints the repr of a float, which reads back as the same double, so
            // lengths can be compared without loss from printing.
            reading.length = std::stod(value);
        } else {
            // A name with several values is printed once for each, and they gather here in printed
            // order.
            reading.tags[name].push_back(value);
        }
    }
    return reading;
}
