// Many threads reading tags through the shared handlers at once get exactly what one thread
// gets. The sanitizer pass runs this program under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "JVTag/JVTag.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Everything the library and the window read from one file: the record after a translated
// read, the info and comment texts, the gain and the duplicate check.
std::string snapshot(const CString& path) {
    std::string out;
    JVTag tag;
    out += "read=" + std::to_string(tag.read(path, 1)) + "\n";
    CString key, value;
    for (POSITION pos = tag.first(); pos;) {
        tag.next(pos, key, value);
        out += key.str() + "=" + value.str() + "\n";
    }
    out += "info=" + JVTag().getInfo(path).str() + "\n";
    double gain = 0;
    out += "comments=" + JVTag().getComments(path, &gain).str() + "\n";
    out += "gain=" + std::to_string(gain) + "\n";
    out += "multiple=" + std::to_string(JVTag().hasMultipleValues(path)) + "\n";
    return out;
}

}  // namespace

TEST(ConcurrentReadTest, EightThreadsReadWhatOneThreadReads) {
    TempDir dir;
    const char* sources[] = {"tagged.ogg",      "duplicates.ogg", "chained.ogg",   "tagged.flac",
                             "art.flac",        "untagged.flac",  "tagged.wma",    "untagged.wma",
                             "tagged-v23.mp3",  "tagged-v24.mp3", "tagged-v1.mp3", "vbr.mp3",
                             "tagged-both.mp3", "cbr.mp3"};
    std::vector<CString> files;
    for (int copy = 0; copy < 22; ++copy) {
        for (const char* source : sources) {
            const CString path = dir.file((std::to_string(copy) + "-" + source).c_str());
            TempDir::write(path, TempDir::read(fixture(source).c_str()));
            files.push_back(path);
        }
    }
    ASSERT_GE(files.size(), 300u);

    std::map<std::string, std::string> expected;
    for (const CString& path : files) expected[path.str()] = snapshot(path);

    std::vector<std::string> seen(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) seen[i] = snapshot(files[i]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(seen[i], expected[files[i].str()]) << files[i].c_str();
}
