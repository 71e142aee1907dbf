// A load makes the skin of a folder with the definition the settings read: a copy of it, no
// definition file read, the pictures read before forgotten, and one changed() for the windows
// that draw with the skin.
#include "controls/window/Skin.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/TempDir.h"

namespace {

void savePicture(const CString& path, QRgb colour) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromUtf8(path.c_str()), "BMP"));
}

TEST(SkinLoadTest, ALoadTakesACopyOfTheDefinitionForgetsThePicturesAndAnnouncesIt) {
    TempDir folder;  // no SkinDef.jvsd: the definition comes only from the caller
    const CString picture = folder.file("Panel.bmp");
    savePicture(picture, qRgb(200, 0, 0));
    RegistryKey definition(folder.file("SkinDef.jvsd"));
    definition.writeDWORD("BorderPanel", 12);

    Skin skin;
    int changes = 0;
    QObject::connect(&skin, &Skin::changed, [&changes] { ++changes; });
    skin.load(folder.path(), definition);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(skin.folder(), folder.path());
    EXPECT_EQ(skin.number("BorderPanel", 5), 12u);
    EXPECT_EQ(skin.picture("Panel.bmp").pixel(1, 1), qRgb(200, 0, 0));

    // The settings' definition changes on (a skin picked on the Display page) and the files
    // change beneath the skin: neither reaches it before the next load.
    definition.writeDWORD("BorderPanel", 30);
    savePicture(picture, qRgb(0, 0, 200));
    EXPECT_EQ(skin.number("BorderPanel", 5), 12u);
    EXPECT_EQ(skin.picture("Panel.bmp").pixel(1, 1), qRgb(200, 0, 0));

    skin.load(folder.path(), definition);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(skin.number("BorderPanel", 5), 30u);
    EXPECT_EQ(skin.picture("Panel.bmp").pixel(1, 1), qRgb(0, 0, 200));

    // An empty definition is a skin of defaults.
    skin.load(folder.path(), RegistryKey());
    EXPECT_EQ(skin.number("BorderPanel", 5), 5u);
}

}  // namespace
