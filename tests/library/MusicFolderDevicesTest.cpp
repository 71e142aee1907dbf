// The record of the devices the music folders were on.
#include "library/MusicFolderDevices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// Checks that the record notices when a music folder is on another device than before, and that it
// survives saving and loading. The tests hand MusicFolderDevices a lookup that reads a map, so a
// folder can change device or vanish by editing that map between calls. The last test covers the
// real lookup against stat.
class MusicFolderDevicesTest : public ::testing::Test {
protected:
    // Devices as the test sets them; a folder not in the map cannot be looked up.
    MusicFolderDevices::Lookup lookup() {
        // Captures the fixture, not a copy of the map, so later changes to now reach objects built
        // earlier.
        return [this](const CString& folder, uint64_t& device) {
            const auto found = now.find(folder.str());
            if (found == now.end())
                return false;
            device = found->second;
            return true;
        };
    }
    CString file() const { return dir_.path() + "/" + MusicFolderDevices::kFileName; }

    TempDir dir_;
    std::map<std::string, uint64_t> now;
};

}  // namespace

TEST_F(MusicFolderDevicesTest, ARecordedFolderOnAnotherDeviceHasMoved) {
    now = {{"/a", 5}, {"/b", 6}, {"/c", 7}};
    MusicFolderDevices devices(lookup());
    devices.record("/a");
    devices.record("/b");
    devices.record("/gone");  // cannot be looked up: not recorded
    devices.record("/c");
    devices.record("/new\nline");
    CStringArray listed;
    listed.Add("/a");
    listed.Add("/b");
    // Drops "/c" although it was recorded, which is why its change from 7 to 1 goes unnoticed
    // below.
    devices.keepOnly(listed);
    ASSERT_TRUE(devices.write(dir_.path()));
    EXPECT_EQ(TempDir::read(file()), "5\t/a\n6\t/b\n");

    now = {{"/a", 9}, {"/b", 6}, {"/c", 1}};
    MusicFolderDevices again(lookup());
    again.read(dir_.path());
    EXPECT_EQ(again.size(), 2);
    EXPECT_TRUE(again.moved("/a"));
    EXPECT_FALSE(again.moved("/b"));
    EXPECT_FALSE(again.moved("/c"));  // never recorded
    now.erase("/a");
    EXPECT_FALSE(again.moved("/a"));  // cannot be looked up now
}

TEST_F(MusicFolderDevicesTest, DamagedLinesAreSkippedAndAMissingFileIsEmpty) {
    MusicFolderDevices devices(lookup());
    devices.read(dir_.path());
    EXPECT_EQ(devices.size(), 0);
    // Three lines are good: "/a", the largest 64-bit number, and "/b" without a line end. The
    // first tab ends the number, so a folder name may contain another. The rest lack a tab, a
    // number or a folder, have a letter in the number, or overflow 64 bits.
    TempDir::write(file(),
                   "12\t/a\nno tab\n\t/x\n34\t\nx5\t/y\n5x\t/z\n99999999999999999999999\t/w\n"
                   "18446744073709551615\t/music with\ttab\n7\t/b");
    devices.read(dir_.path());
    EXPECT_EQ(devices.size(), 3);
    now = {{"/a", 12}, {"/b", 8}, {"/music with\ttab", 1}};
    EXPECT_FALSE(devices.moved("/a"));
    EXPECT_TRUE(devices.moved("/b"));
    EXPECT_TRUE(devices.moved("/music with\ttab"));
}

TEST(MusicFolderDevicesStat, TheDefaultLookupIsTheFoldersDevice) {
    TempDir dir;
    struct stat st {};
    ASSERT_EQ(stat(dir.path(), &st), 0);
    uint64_t device = 0;
    ASSERT_TRUE(MusicFolderDevices::statDevice(dir.path(), device));
    EXPECT_EQ(device, static_cast<uint64_t>(st.st_dev));
    EXPECT_FALSE(MusicFolderDevices::statDevice(dir.path() + "/missing", device));
}
