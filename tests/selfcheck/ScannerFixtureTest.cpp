// The value that the key/value scanner's self-check treats as a failure ("key10", a digit, a
// tab, a blank and every printable character but '#') is in fact read back whole by the
// scanner: the self-check keeps its inverted step, this test holds the real round trip.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "util/ConfigFileParser.h"
#include "util/RegistryKey.h"

namespace {

TEST(ScannerFixture, PrintableValueWithTabAndBlankComesBackWhole) {
    std::string value = "0\t ";
    for (char c = '!'; c <= '~'; ++c)
        if (c != '#')
            value += c;
    ASSERT_EQ(value.size(), 96u);

    TempDir dir;
    const CString path = dir.file("pairs.testdat");
    TempDir::write(path, "key9: val9\r\nkey10: " + value + "\r\nkey11: 100 , 100 , 100\r\n");
    kvstack pairs;
    ParseConfigFile(path, pairs);
    ASSERT_EQ(pairs.size(), 3u);
    pairs.pop();
    EXPECT_STREQ(pairs.top().key, "key10");
    EXPECT_EQ(std::string(pairs.top().value), value);
}

}  // namespace
