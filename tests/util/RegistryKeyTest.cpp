#include "util/RegistryKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kKey = "Software\\Jukovant";

// A registry store of the test's own: every key opened in the fixture lives in its folder.
class RegistryModeTest : public ::testing::Test {
protected:
    RegistryModeTest() : env_("JUKOVANT_CONFIG_DIR", dir_.path().c_str()) {}

    TempDir dir_;
    ScopedEnv env_;
    testsupport::LogCapture log_;
};

}  // namespace

TEST(RegistryKeyFileTest, WriteFileBytesAndOrder) {
    TempDir dir;
    RegistryKey skin(dir.file("SkinDefCustom.jvsd"));
    skin.writeString("b", "2");
    skin.writeString("A", "1");
    skin.writeString("c", "");
    ASSERT_TRUE(skin.writeFile());
    EXPECT_EQ(TempDir::read(dir.file("SkinDefCustom.jvsd")), "A: 1\r\nb: 2\r\n");
}

TEST(RegistryKeyFileTest, StoreWrittenAndReadBackThroughASecondObject) {
    TempDir dir;
    const CString file = dir.file("registry.dat");
    {
        RegistryKey a(file);
        a.writeString("key1", "val1");
        a.writeString("key11", "val1.1");
        a.writeString("key12", "val1.2");
        a.writeString("key13", "X val1.3");
        a.writeString("key14", "104");
        const std::pair<const char*, DWORD> numbers[] = {
            {"key2", 100}, {"key9", 900}, {"key8", 800}, {"key7", 700},
            {"key3", 300}, {"key4", 400}, {"key5", 500}, {"key39", 39}};
        for (const auto& [name, value] : numbers) a.writeDWORD(name, value);
        a.writeString("Colorrgb", "100,100,100");
        ASSERT_TRUE(a.writeFile());
    }
    EXPECT_EQ(TempDir::read(file),
              "Colorrgb: 100,100,100\r\nkey1: val1\r\nkey11: val1.1\r\nkey12: val1.2\r\n"
              "key13: X val1.3\r\nkey14: 104\r\nkey2: 100\r\nkey3: 300\r\nkey39: 39\r\n"
              "key4: 400\r\nkey5: 500\r\nkey7: 700\r\nkey8: 800\r\nkey9: 900\r\n");

    RegistryKey b(file);
    ASSERT_TRUE(b.readFile());
    char value[100];
    b.readString("key1", value, sizeof value, "default");
    EXPECT_STREQ(value, "val1");
    EXPECT_EQ(b.readDWORD("key2", 999), 100u);
    EXPECT_EQ(b.readDWORD("key39", 1), 39u);
    b.readString("key13", value, sizeof value, "default");
    EXPECT_STREQ(value, "X val1.3");
    EXPECT_EQ(b.readDWORD("key14", 999), 104u);
    EXPECT_EQ(b.readDWORD("Colorrgb", 999), 6579300u);
    EXPECT_EQ(b.readCString("missing", "fallback"), "fallback");
}

TEST(RegistryKeyFileTest, NothingToWriteLeavesTheFileUnchanged) {
    TempDir dir;
    const CString file = dir.file("SkinDefCustom.jvsd");
    TempDir::write(file, "Old: contents\r\n");
    RegistryKey skin(file);
    EXPECT_FALSE(skin.writeFile());  // empty map
    skin.writeString("a", "");
    skin.writeString("b", "");
    skin.writeString("", "no name");
    EXPECT_FALSE(skin.writeFile());
    EXPECT_EQ(TempDir::read(file), "Old: contents\r\n");
}

TEST(RegistryKeyFileTest, FailuresAreResults) {
    TempDir dir;
    RegistryKey unbound;
    EXPECT_FALSE(unbound.readFile());
    EXPECT_FALSE(unbound.writeFile());
    EXPECT_EQ(unbound.readCString("x", "d"), "d");
    EXPECT_EQ(unbound.readDWORD("x", 5), 5u);

    RegistryKey noFolder(dir.file("missing/SkinDefCustom.jvsd"));
    noFolder.writeString("a", "1");
    EXPECT_FALSE(noFolder.writeFile());

    RegistryKey missing(dir.file("SkinDef.jvsd"));
    EXPECT_TRUE(missing.readFile());
    EXPECT_EQ(missing.readCString("a", "d"), "d");
}

TEST(RegistryKeyFileTest, ReadFileKeepsTheFirstOccurrence) {
    TempDir dir;
    const CString file = dir.file("SkinDef.jvsd");
    TempDir::write(file, "A: 1\r\nA: 2\r\nB: inner  blanks\t kept  \r\nlast: lost");
    RegistryKey skin(file);
    ASSERT_TRUE(skin.readFile());
    EXPECT_EQ(skin.readCString("A", ""), "1");
    EXPECT_EQ(skin.readCString("B", ""), "inner  blanks\t kept");
    EXPECT_EQ(skin.readCString("last", "none"), "none");

    // What writeFile writes, readFile reads back unchanged.
    ASSERT_TRUE(skin.writeFile());
    RegistryKey again(file);
    ASSERT_TRUE(again.readFile());
    EXPECT_EQ(again.readCString("A", ""), "1");
    EXPECT_EQ(again.readCString("B", ""), "inner  blanks\t kept");
}

TEST(RegistryKeyFileTest, ReadDWORDTable) {
    struct Case {
        const char* name;
        const char* text;
        DWORD expected;
    };
    const Case cases[] = {
        {"Color", "10,20,30", 1971210},
        {"BgColor", "100 , 100 , 100", 6579300},
        {"TextColorSel", "10 20 30", 1971210},
        {"Color", "12", 12},
        {"Size", "10,20,30", 10},
        {"color", "10,20,30", 10},
        {"Width", "  42px", 42},
        {"Width", "abc", 0},
        {"Width", "-1", 0xFFFFFFFF},
        {"Width", "4294967295", 4294967295u},
    };
    RegistryKey skin(CString("unused"));
    for (const Case& c : cases) {
        skin.writeString(c.name, c.text);
        EXPECT_EQ(skin.readDWORD(c.name, 7), c.expected) << c.name << " = " << c.text;
    }
    EXPECT_EQ(skin.readDWORD("MissingColor", 7), 7u);
    skin.writeDWORD("Big", 4000000000u);
    EXPECT_EQ(skin.readCString("Big", ""), "4000000000");
    EXPECT_EQ(skin.readDWORD("Big", 0), 4000000000u);
}

TEST(RegistryKeyFileTest, StringReadsStayInsideTheBuffer) {
    RegistryKey skin(CString("unused"));
    const std::string long1200(1200, 'x');
    skin.writeString("Long", long1200.c_str());
    EXPECT_EQ(skin.readCString("Long", "").str(), std::string(998, 'x'));

    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    skin.writeString("Name", "abcdefghij");
    skin.readString("Name", buffer, 8, "default");
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(buffer[8], '#');
    std::memset(buffer, '#', sizeof buffer);
    skin.readString("Missing", buffer, 4, "default");
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(buffer[4], '#');
    // The default may be the buffer itself.
    std::strcpy(buffer, "keep");
    skin.readString("Missing", buffer, sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "keep");
}

TEST(RegistryKeyFileTest, BinaryDeleteAndCopyFrom) {
    RegistryKey defaults(CString("SkinDef.jvsd"));
    const BYTE fallback[3] = {1, 2, 3};
    BYTE block[3] = {};
    EXPECT_FALSE(defaults.writeBinary("Blob", fallback, 3));
    defaults.readBinary("Blob", block, 3, fallback);
    EXPECT_EQ(std::memcmp(block, fallback, 3), 0);
    DWORD size = 3;
    EXPECT_FALSE(defaults.queryValue("Blob", block, size, REG_BINARY));
    EXPECT_FALSE(defaults.setValue("Blob", fallback, 3, REG_BINARY));

    defaults.writeString("Font", "A");
    defaults.writeString("Color", "1,2,3");
    defaults.writeString("Gone", "x");
    defaults.deleteValue("Gone");
    EXPECT_EQ(defaults.readCString("Gone", "deleted"), "deleted");

    RegistryKey custom(CString("SkinDefCustom.jvsd"));
    custom.writeString("Color", "4,5,6");
    EXPECT_EQ(defaults.copyFrom(custom), 1);
    EXPECT_EQ(defaults.readCString("Color", ""), "4,5,6");
    EXPECT_EQ(defaults.readCString("Font", ""), "A");
}

TEST_F(RegistryModeTest, ValuesRoundTripThroughTheStore) {
    const BYTE table[4] = {0x0a, 0xff, 0x00, 0x80};
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
        ASSERT_TRUE(key.isRegistryMode());
        key.writeString("SkinName", "JV \"Classic\"");
        key.writeDWORD("DbRev", 42);
        EXPECT_TRUE(key.writeBinary("ColorPickerMRU", table, 4));
        key.writeString("Gone", "x");
        key.deleteValue("Gone");
    }
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    EXPECT_EQ(key.readCString("SkinName", ""), "JV \"Classic\"");
    EXPECT_EQ(key.readDWORD("DbRev", 0), 42u);
    BYTE block[4] = {};
    key.readBinary("ColorPickerMRU", block, 4, table + 1);
    EXPECT_EQ(std::memcmp(block, table, 4), 0);
    EXPECT_EQ(key.readCString("Gone", "deleted"), "deleted");
    EXPECT_NE(TempDir::read(dir_.file("registry")).find("\"DbRev\"=dword:0000002a"),
              std::string::npos);

    // The receivers' sub keys are keys of their own.
    RegistryKey irman(HKEY_LOCAL_MACHINE, "Software\\Jukovant\\Irman", TRUE);
    EXPECT_EQ(irman.readDWORD("DbRev", 7), 7u);
}

TEST_F(RegistryModeTest, WrongTypesAndSizesReadAsTheDefault) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    key.writeString("Text", "12");
    key.writeDWORD("Number", 5);
    const BYTE two[2] = {1, 2};
    key.writeBinary("Two", two, 2);

    EXPECT_EQ(key.readDWORD("Text", 9), 9u);
    EXPECT_EQ(key.readCString("Number", "d"), "d");
    const BYTE fallback[3] = {7, 8, 9};
    BYTE block[3] = {};
    key.readBinary("Two", block, 3, fallback);
    EXPECT_EQ(std::memcmp(block, fallback, 3), 0);
    // The caller's own block as its default stays as it was.
    BYTE own[3] = {4, 5, 6};
    key.readBinary("Two", own, 3, own);
    EXPECT_EQ(own[0], 4);
    EXPECT_EQ(own[2], 6);

    DWORD size = sizeof(DWORD);
    DWORD number = 0;
    EXPECT_TRUE(key.queryValue("Number", &number, size, REG_DWORD));
    EXPECT_EQ(number, 5u);
    size = sizeof(DWORD);
    EXPECT_FALSE(key.queryValue("Number", &number, size, REG_SZ));
}

TEST_F(RegistryModeTest, StringsThatDoNotFitReadAsTheDefault) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    const std::string fits(998, 'a');
    const std::string tooLong(999, 'b');
    key.writeString("Fits", fits.c_str());
    key.writeString("TooLong", tooLong.c_str());
    EXPECT_EQ(key.readCString("Fits", "d").str(), fits);
    EXPECT_EQ(key.readCString("TooLong", "d"), "d");

    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    key.writeString("Name", "abcdefgh");
    key.readString("Name", buffer, 8, "dflt-longer");
    EXPECT_STREQ(buffer, "dflt-lo");
    EXPECT_EQ(buffer[8], '#');
    key.readString("Name", buffer, 9, "dflt");
    EXPECT_STREQ(buffer, "abcdefgh");
}

TEST_F(RegistryModeTest, AKeyThatCannotBeOpenedGivesDefaultsAndWritesNothing) {
    // A regular file where the store's folder belongs: the store cannot be opened at all.
    TempDir::write(dir_.file("plain"), "not a folder");
    ScopedEnv inside("JUKOVANT_CONFIG_DIR", dir_.file("plain").c_str());
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    EXPECT_FALSE(key.isRegistryMode());
    EXPECT_FALSE(key.isFileMode());
    EXPECT_FALSE(key.writeString("SkinName", "x"));
    EXPECT_FALSE(key.writeDWORD("Logging", 1));
    EXPECT_FALSE(key.writeBinary("Blob", "ab", 2));
    EXPECT_EQ(key.readCString("SkinName", "d"), "d");
    EXPECT_EQ(key.readDWORD("Logging", 3), 3u);
    EXPECT_EQ(TempDir::read(dir_.file("plain")), "not a folder");
    EXPECT_NE(log_.text().find("registry: cannot open " + dir_.file("plain").str() +
                               "/registry: Not a directory"),
              std::string::npos)
        << log_.text();
}

TEST_F(RegistryModeTest, ADamagedStoreIsSetAsideAndWritesWorkAgain) {
    const std::string damaged = "this is not a registry file\n";
    TempDir::write(dir_.file("registry"), damaged);
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    ASSERT_TRUE(key.isRegistryMode());
    EXPECT_EQ(key.readCString("SkinName", "d"), "d");
    EXPECT_TRUE(key.writeString("SkinName", "x"));
    EXPECT_EQ(TempDir::read(dir_.file("registry.damaged")), damaged);
    RegistryKey again(HKEY_LOCAL_MACHINE, kKey, FALSE);
    EXPECT_EQ(again.readCString("SkinName", "d"), "x");
}

TEST_F(RegistryModeTest, SetFileLeavesRegistryMode) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kKey, FALSE);
    key.writeString("SkinName", "registry");
    key.setFile(dir_.file("SkinDef.jvsd"));
    EXPECT_TRUE(key.isFileMode());
    EXPECT_FALSE(key.isRegistryMode());
    EXPECT_EQ(key.readCString("SkinName", "file"), "file");
    key.writeString("SkinName", "skin");
    EXPECT_TRUE(key.writeFile());
    EXPECT_EQ(TempDir::read(dir_.file("SkinDef.jvsd")), "SkinName: skin\r\n");
    RegistryKey check(HKEY_LOCAL_MACHINE, kKey, FALSE);
    EXPECT_EQ(check.readCString("SkinName", ""), "registry");
}
