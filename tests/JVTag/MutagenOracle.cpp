#include "tests/JVTag/MutagenOracle.h"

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

}  // namespace

MutagenReading readWithMutagen(const std::string& path) {
    MutagenReading reading;
    const ProcessResult run = runProcess({"/usr/bin/python3", "-c", kScript, path});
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
        std::string value;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[i + 1] == 'n' ? '\n' : line[i + 1];
                ++i;
            } else {
                value += line[i];
            }
        }
        if (name == "!error") {
            reading.readable = false;
            reading.error = value;
        } else if (name == "!length") {
            reading.length = std::stod(value);
        } else {
            reading.tags[name].push_back(value);
        }
    }
    return reading;
}
