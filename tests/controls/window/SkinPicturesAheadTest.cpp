// A skin's pictures read ahead on a thread: every bitmap of the folder the reader takes, and
// only those; the skin takes them for its own folder, in place of reading the files, under the
// same cap, and forgets them at its next load.
#include "controls/window/SkinPicturesAhead.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "controls/window/Skin.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

void saveAheadPicture(const CString& path, int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromUtf8(path.c_str()), "BMP"));
}

// A folder with a good bitmap, one cut short, a text file and a folder named like a bitmap.
void fillAheadFolder(const TempDir& folder) {
    saveAheadPicture(folder.file("Good.bmp"), 20, 10, qRgb(0, 90, 200));
    saveAheadPicture(folder.file("Cut.bmp"), 20, 10, qRgb(200, 0, 0));
    std::filesystem::resize_file(folder.file("Cut.bmp").str(), 100);
    std::ofstream(folder.file("Notes.txt").str()) << "not a picture";
    std::filesystem::create_directory(folder.file("Dir.bmp").str());
    // Neither a pipe nor an empty file holds the reading up.
    ASSERT_EQ(mkfifo(folder.file("Pipe.bmp").c_str(), 0600), 0);
    std::ofstream(folder.file("Empty.bmp").str());
}

TEST(SkinPicturesAheadTest, ReadsTheBitmapsOfTheFolderTheReaderTakesOnce) {
    TempDir folder;
    fillAheadFolder(folder);
    SkinPicturesAhead ahead(folder.path());
    EXPECT_EQ(ahead.folder(), folder.path());
    SkinPicturesAhead::Pictures pictures = ahead.take();
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(pictures.count("Good.bmp"), 1u);
    EXPECT_EQ(pictures["Good.bmp"].size(), QSize(20, 10));
    EXPECT_EQ(pictures["Good.bmp"].pixel(3, 3), qRgb(0, 90, 200));
    EXPECT_TRUE(ahead.take().empty());
    // A folder that is not there reads as nothing.
    EXPECT_TRUE(SkinPicturesAhead(folder.file("Gone")).take().empty());

    // Past 32 MiB the rest is left for the skin to read as asked: 3000x3000 pictures take
    // 34 MiB each.
    TempDir large;
    for (const char* name : {"A.bmp", "B.bmp"}) saveAheadPicture(large.file(name), 3000, 3000, 0);
    saveAheadPicture(large.file("C.bmp"), 20, 10, 0);
    SkinPicturesAhead::Pictures few = SkinPicturesAhead(large.path()).take();
    EXPECT_EQ(few.size(), 1u);
    EXPECT_EQ(few.count("C.bmp"), 1u);
}

TEST(SkinPicturesAheadTest, TheSkinTakesThemForItsOwnFolderUnderItsCapUntilItsNextLoad) {
    testsupport::LogCapture log;
    ASSERT_TRUE(log.opened());
    TempDir folder;
    TempDir other;
    fillAheadFolder(folder);
    saveAheadPicture(other.file("Other.bmp"), 4, 4, qRgb(1, 2, 3));
    RegistryKey definition(folder.file("SkinDef.jvsd"));

    Skin skin;
    skin.load(folder.path(), definition);
    skin.takeAhead(folder.path(), SkinPicturesAhead(folder.path()).take());
    // Pictures of another folder are not the skin's.
    skin.takeAhead(other.path(), SkinPicturesAhead(other.path()).take());
    // The file is gone: the picture comes from what was read ahead.
    std::filesystem::remove(folder.file("Good.bmp").str());
    EXPECT_EQ(skin.picture("Good.bmp").pixel(3, 3), qRgb(0, 90, 200));
    // What the reader refused, the skin reads itself and says why.
    EXPECT_TRUE(skin.picture("Cut.bmp").isNull());
    EXPECT_NE(log.text().find("Cut.bmp cannot be read as a bitmap"), std::string::npos) << log.text();
    EXPECT_TRUE(skin.picture("Other.bmp").isNull());

    // The next load forgets what was read ahead and not yet taken.
    saveAheadPicture(folder.file("Late.bmp"), 4, 4, qRgb(9, 9, 9));
    skin.takeAhead(folder.path(), SkinPicturesAhead(folder.path()).take());
    skin.load(folder.path(), definition);
    std::filesystem::remove(folder.file("Late.bmp").str());
    EXPECT_TRUE(skin.picture("Late.bmp").isNull());

    // A picture read ahead past the cap of the pictures as read is not drawn.
    Skin small(Skin::Limits{100, 100});
    saveAheadPicture(folder.file("Big.bmp"), 20, 20, qRgb(5, 5, 5));
    small.load(folder.path(), definition);
    small.takeAhead(folder.path(), SkinPicturesAhead(folder.path()).take());
    EXPECT_TRUE(small.picture("Big.bmp").isNull());
    EXPECT_NE(log.text().find("Big.bmp is not drawn"), std::string::npos) << log.text();
}

}  // namespace
