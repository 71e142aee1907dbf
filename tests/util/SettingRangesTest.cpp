// Every number the settings store keeps, read back after garbage was stored under its name: a
// value outside the number's range, no number at all, or a value of another type reads as the
// reader's default, and one log line a run says so; the range's own ends read as stored.
#include "util/SettingRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/Logger.h"
#include "util/RegistryKey.h"
#include "util/SettingsNames.h"

namespace {

enum class Form { Unsigned, Signed, Text };

// The ranges as the program's readers need them; the sub key is where the value lives.
struct Setting {
    const char* name;
    Form form;
    double lowest;
    double highest;
    const char* rangeText;
    const char* subKey = kSettingsKey;
};

const Setting kSettings[] = {
    {"NumDirs", Form::Unsigned, 0, 100, "0..100"},
    {"Maximized", Form::Unsigned, 0, 1, "0..1"},
    {"FullScreen", Form::Unsigned, 0, 1, "0..1"},
    {"TopLeftx", Form::Signed, -32768, 32767, "-32768..32767"},
    {"TopLefty", Form::Signed, -32768, 32767, "-32768..32767"},
    {"BottomRightx", Form::Signed, -32768, 32767, "-32768..32767"},
    {"BottomRighty", Form::Signed, -32768, 32767, "-32768..32767"},
    {"LibGenresWidth", Form::Text, 0.005, 0.99, "0.005..0.99"},
    {"LibArtistsWidth", Form::Text, 0.005, 0.99, "0.005..0.99"},
    {"LibAlbumsWidth", Form::Text, 0.005, 0.99, "0.005..0.99"},
    {"LoadPlaylistWidth", Form::Unsigned, 1, 16384, "1..16384"},
    {"LoadPlaylistHeight", Form::Unsigned, 1, 16384, "1..16384"},
    {"LoadPlaylistNamesWidthPct", Form::Unsigned, 0, 100, "0..100"},
    {"ExpBools", Form::Unsigned, 0, 0xFFFF, "0..65535"},
    {"DisableLayeredWindows", Form::Unsigned, 0, 1, "0..1"},
    {"TextScale", Form::Unsigned, 0, 200, "0..200"},
    {"Volume", Form::Unsigned, 0, 100, "0..100"},
    {"ResumePlaying", Form::Unsigned, 0, 1, "0..1"},
    {"ResumeRow", Form::Unsigned, 0, 2147483647, "0..2147483647"},
    {"ResumeMilliseconds", Form::Unsigned, 0, 2147483647, "0..2147483647"},
    {"DbRev", Form::Unsigned, 0, 4294967295.0, "0..4294967295"},
    {"RemoteReceiverType", Form::Unsigned, 0, 5, "0..5"},
    {"InterKeyDelay", Form::Unsigned, 0, 999, "0..999", "Software\\Jukovant\\Irman"},
    {"SettingsDlgX", Form::Signed, -32768, 32767, "-32768..32767"},
    {"SettingsDlgY", Form::Signed, -32768, 32767, "-32768..32767"},
    {"HideGenre", Form::Unsigned, 0, 1, "0..1"},
    {"AlbumSort", Form::Unsigned, 0, 1, "0..1"},
    {"ReplayGain", Form::Unsigned, 0, 1, "0..1"},
    {"ReplayGainMultiplier", Form::Text, 0, 10, "0..10"},
    {"DisplayComments", Form::Unsigned, 0, 1, "0..1"},
    {"RunAtStartup", Form::Unsigned, 0, 1, "0..1"},
    {"Logging", Form::Unsigned, 0, 1, "0..1"},
};

// A garbage value: stored as a DWORD or as a text, with the number it stands for (none for
// text where a DWORD belongs, or for a text that is no number), and as the log shows it.
struct Garbage {
    bool asText;
    DWORD dword;
    std::string text;
    std::optional<double> number;
    std::string shown;
};

constexpr DWORD kDwordDefault = 77;
constexpr const char* kTextDefault = "0.125";

std::vector<Garbage> garbageFor(const Setting& s) {
    const bool isSigned = s.form == Form::Signed;
    const auto dword = [isSigned](DWORD value) {
        const double number = isSigned ? static_cast<double>(static_cast<int32_t>(value))
                                       : static_cast<double>(value);
        const std::string shown =
            isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
        return Garbage{false, value, "", number, shown};
    };
    const auto text = [](const std::string& value, std::optional<double> number,
                         std::string shown = "") {
        return Garbage{true, 0, value, number, shown.empty() ? "\"" + value + "\"" : shown};
    };
    if (s.form == Form::Text) {
        return {text("-5", -5),
                text("0", 0),
                text("1e308", 1e308),
                text("nan", std::nullopt),
                text("inf", std::nullopt),
                text("-inf", std::nullopt),
                text("1e999", std::nullopt),
                text("abc", std::nullopt),
                text("", std::nullopt),
                text("0.5x", std::nullopt),
                text("0x0.1p0", std::nullopt),
                text("0.25\nx", std::nullopt, "\"0.25?x\""),
                text(std::string(2000, '9'), std::nullopt, "\"" + std::string(40, '9') + "...\""),
                text(std::to_string(s.highest * 1.5), s.highest * 1.5),
                Garbage{false, 1, "", std::nullopt, "1"}};
    }
    std::vector<Garbage> values = {
        dword(0xFFFFFFFB),
        dword(0xFFFFFFFF),
        dword(0x80000000),
        dword(0x7FFFFFFF),
        dword(0),
        dword(0x10000),
        text("abc", std::nullopt),
        text("1", std::nullopt),
        text(std::string(2000, '7'), std::nullopt, "\"" + std::string(40, '7') + "...\""),
    };
    if (s.highest < 4294967295.0)
        values.push_back(dword(static_cast<DWORD>(s.highest) + 1));
    if (s.lowest > (isSigned ? -2147483648.0 : 0))
        values.push_back(dword(static_cast<DWORD>(static_cast<int64_t>(s.lowest) - 1)));
    return values;
}

class SettingRangesTest : public ::testing::Test {
protected:
    SettingRangesTest() : env_("JUKOVANT_CONFIG_DIR", dir_.path().c_str()) {
        SettingRanges::forgetReports();
    }
    ~SettingRangesTest() override { SettingRanges::forgetReports(); }

    static void store(const Setting& s, const Garbage& g) {
        RegistryKey key(HKEY_LOCAL_MACHINE, s.subKey, FALSE);
        if (g.asText)
            key.writeString(s.name, g.text.c_str());
        else
            key.writeDWORD(s.name, g.dword);
    }
    // The value a reader of the setting's form gets, as text.
    static std::string read(const Setting& s) {
        RegistryKey key(HKEY_LOCAL_MACHINE, s.subKey, FALSE);
        if (s.form == Form::Text)
            return key.readCString(s.name, kTextDefault).str();
        return std::to_string(key.readDWORD(s.name, kDwordDefault));
    }
    std::vector<std::string> reports(const Setting& s) const {
        return log_.linesStarting(std::string("Settings: ") + s.name + " ");
    }

    TempDir dir_;
    ScopedEnv env_;
    testsupport::LogCapture log_;
};

TEST_F(SettingRangesTest, GarbageReadsAsTheDefaultAndIsLoggedOnce) {
    for (const Setting& s : kSettings) {
        for (const Garbage& g : garbageFor(s)) {
            SCOPED_TRACE(std::string(s.name) + " = " + g.shown);
            SettingRanges::forgetReports();
            const size_t before = reports(s).size();
            store(s, g);
            const bool kept = g.number && *g.number >= s.lowest && *g.number <= s.highest;
            const std::string defaultText =
                s.form == Form::Text ? kTextDefault : std::to_string(kDwordDefault);
            const std::string storedText = g.asText ? g.text : std::to_string(g.dword);
            const std::string expected = kept ? storedText : defaultText;
            EXPECT_EQ(read(s), expected);
            EXPECT_EQ(read(s), expected);
            const std::vector<std::string> lines = reports(s);
            if (kept) {
                EXPECT_EQ(lines.size(), before);
                continue;
            }
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_EQ(lines.back(), std::string("Settings: ") + s.name + " = " + g.shown +
                                        " is out of range (" + s.rangeText + "); " + defaultText +
                                        " is used");
        }
    }
}

TEST_F(SettingRangesTest, TheEndsOfEachRangeAndAMissingValueReadQuietly) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        for (const double end : {s.lowest, s.highest}) {
            Garbage g;
            if (s.form == Form::Text) {
                g = Garbage{true, 0, std::to_string(end), end, ""};
            } else {
                const auto value = static_cast<DWORD>(static_cast<int64_t>(end));
                g = Garbage{false, value, "", end, ""};
            }
            store(s, g);
            EXPECT_EQ(read(s), g.asText ? g.text : std::to_string(g.dword));
        }
        RegistryKey(HKEY_LOCAL_MACHINE, s.subKey, FALSE).deleteValue(s.name);
        EXPECT_EQ(read(s), s.form == Form::Text ? kTextDefault : std::to_string(kDwordDefault));
        EXPECT_EQ(reports(s), std::vector<std::string>{});
    }
}

// Once a run means once whatever is stored next, and a refusal while the log is still closed
// (the program reads Logging before it opens its log) is told at the next read.
TEST_F(SettingRangesTest, ALineIsWrittenOnceARunAndNotLostBeforeTheLogOpens) {
    const Setting& volume =
        *std::find_if(std::begin(kSettings), std::end(kSettings),
                      [](const Setting& s) { return s.name == std::string("Volume"); });
    store(volume, Garbage{false, 500, "", 500, ""});
    {
        testsupport::LogCapture inner;
        logger.close();
        EXPECT_EQ(read(volume), "77");
    }
    EXPECT_EQ(reports(volume), std::vector<std::string>{});
    EXPECT_EQ(read(volume), "77");
    store(volume, Garbage{false, 0xFFFFFFFF, "", std::nullopt, ""});
    EXPECT_EQ(read(volume), "77");
    EXPECT_EQ(reports(volume), std::vector<std::string>{
                                   "Settings: Volume = 500 is out of range (0..100); 77 is used"});
}

// The table the readers use lists exactly the numbers above, so that a new number comes with
// its garbage.
TEST_F(SettingRangesTest, EveryNumberOfTheStoreHasItsRange) {
    std::vector<std::string> listed;
    for (const SettingRanges::Range& range : SettingRanges::all()) listed.push_back(range.name);
    std::vector<std::string> tested;
    for (const Setting& s : kSettings) tested.push_back(s.name);
    std::sort(listed.begin(), listed.end());
    std::sort(tested.begin(), tested.end());
    EXPECT_EQ(listed, tested);
}

// A name that keeps no number, and every read in file mode (the skin definitions), is not
// checked: a skin's own values have rules of their own.
TEST_F(SettingRangesTest, OtherNamesAndTheSkinFilesReadAsStored) {
    {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeDWORD("SomethingElse", 0xFFFFFFFF);
        EXPECT_EQ(key.readDWORD("SomethingElse", 1), 0xFFFFFFFFu);
        key.writeString(settings::kSkinName, "nan");
        EXPECT_EQ(key.readCString(settings::kSkinName, "x"), "nan");
    }
    RegistryKey skin(dir_.file("SkinDef.jvsd"));
    skin.writeString("Volume", "500");
    EXPECT_EQ(skin.readDWORD("Volume", 1), 500u);
    EXPECT_EQ(log_.linesStarting("Settings:"), std::vector<std::string>{});
}

}  // namespace
