#include "JVTag/TextConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string run(int (*fn)(const char*, char**), const char* text, int expectedResult = 0) {
    char* out = nullptr;
    EXPECT_EQ(fn(text, &out), expectedResult);
    std::string result = out ? out : "<null>";
    std::free(out);
    return result;
}

}  // namespace

TEST(TextConvertTest, CopiesValidTextAndRepairsInvalidBytes) {
    for (auto fn : {to_utf8_from_local, from_utf8_to_console}) {
        EXPECT_EQ(run(fn, "TITLE=Caf\xC3\xA9 \xF0\x9F\x8E\xB5"),
                  "TITLE=Caf\xC3\xA9 \xF0\x9F\x8E\xB5");
        EXPECT_EQ(run(fn, "caf\xE9"), "caf\xC3\xA9");            // a Latin-1 byte
        EXPECT_EQ(run(fn, "x\xC3"), "x\xC3\x83");                // a cut sequence
        EXPECT_EQ(run(fn, "\xE4\xC3\xA4"), "\xC3\xA4\xC3\xA4");  // mixed
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(fn, "", -1), "<null>");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unicode translation error 87\n");
    }
}
