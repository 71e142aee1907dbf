// The tests draw with their own fonts: only the families scripts/install-deps.sh installs are
// there, and every generic name and every face the tests do not have comes to DejaVu, whatever
// the machine prefers (tests/fonts/fonts.conf, given by the harness).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>
#include <cstdlib>
#include <string>

namespace {

TEST(TestFontsTest, OnlyTheInstalledFamiliesAreThere) {
    const char* config = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(std::string(config).ends_with("/tests/fonts/fonts.conf")) << config;

    // (Qt lists the generic names beside the families.)
    const QStringList generic{"Sans Serif", "Serif", "Monospace"};
    for (const QString& family : QFontDatabase::families()) {
        const bool ours = generic.contains(family) || family.startsWith("DejaVu ") || family.startsWith("Noto Sans CJK ") ||
                          family.startsWith("Noto Sans Mono CJK ") ||
                          family.startsWith("Noto Serif CJK ") || family == "Noto Color Emoji";
        EXPECT_TRUE(ours) << family.toStdString() << " is not one of the tests' fonts";
    }
    // fonts-dejavu-core's three families, with nothing of fonts-dejavu-extra.
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Serif"));
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Sans Mono"));
    EXPECT_FALSE(QFontDatabase::families().contains("DejaVu Sans Condensed"));
}

TEST(TestFontsTest, EveryNameComesToDejaVu) {
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family().toStdString(),
        "DejaVu Sans");
    EXPECT_EQ(
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family().toStdString(),
        "DejaVu Sans Mono");
    const struct {
        const char* asked;
        QFont::StyleHint hint;
        const char* drawn;
    } cases[] = {
        {"Sans Serif", QFont::SansSerif, "DejaVu Sans"},
        {"Serif", QFont::Serif, "DejaVu Serif"},
        {"Monospace", QFont::TypeWriter, "DejaVu Sans Mono"},
        // What a desktop brings or a skin names: none of it is there.
        {"Noto Sans", QFont::AnyStyle, "DejaVu Sans"},
        {"Roboto", QFont::AnyStyle, "DejaVu Sans"},
        {"Liberation Sans", QFont::AnyStyle, "DejaVu Sans"},
        {"Arial", QFont::AnyStyle, "DejaVu Sans"},
        {"Tahoma", QFont::AnyStyle, "DejaVu Sans"},
        {"Cantarell", QFont::AnyStyle, "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        QFont font(c.asked);
        font.setStyleHint(c.hint);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.drawn) << c.asked;
    }
}

TEST(TestFontsTest, JapaneseAndEmojiHaveTheirFallbacks) {
    const QFont sans("DejaVu Sans");
    // DejaVu has neither; the tests' Noto fonts have both.
    EXPECT_FALSE(QRawFont::fromFont(sans).supportsCharacter(QChar(0x65E5)));
    for (const char* family : {"Noto Sans CJK JP", "Noto Color Emoji"})
        EXPECT_TRUE(QFontDatabase::families().contains(family)) << family;
    EXPECT_TRUE(QRawFont::fromFont(QFont("Noto Sans CJK JP")).supportsCharacter(QChar(0x65E5)));
    EXPECT_TRUE(QRawFont::fromFont(QFont("Noto Color Emoji")).supportsCharacter(char32_t(0x1F600)));
}

}  // namespace
