// The album art kept for the desktop: only a regular file of the cache's own counts as a kept
// picture, and a link found at a picture's name is set aside and the picture written anew.
#include "player/desktop/MprisArtCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/PlantedLinks.h"
#include "tests/support/TempDir.h"

namespace {

struct OnePicture : TrackReader {
    std::vector<BYTE> picture;
    CString readComments(const CString&, double*) override { return ""; }
    bool readPicture(const CString&, const CString&, std::vector<BYTE>& out) override {
        out = picture;
        return true;
    }
};

}  // namespace

TEST(MprisArtCacheTest, ALinkAtAPicturesNameIsSetAsideAndThePictureWrittenAnew) {
    testsupport::LogCapture log;
    TempDir root;
    OnePicture reader;
    reader.picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    const std::string bytes(reader.picture.begin(), reader.picture.end());
    MprisArtCache cache(reader, root.file("art"));
    const CString path = cache.pictureFor("/m/a.flac", "Album");
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_EQ(TempDir::read(path), bytes);
    const testsupport::PlantedLinks links(root.file("elsewhere"));
    for (const testsupport::LinkTarget& target : links.targets()) {
        SCOPED_TRACE(target.kind);
        testsupport::PlantedLinks::plant(path, target);
        EXPECT_EQ(cache.pictureFor("/m/a.flac", "Album"), path);
        testsupport::PlantedLinks::expectSetAside(path, target, log.text());
        EXPECT_EQ(TempDir::read(path), bytes);
    }
    links.expectTargetsUntouched();
}
