// The settings store's key and the names of the values the program keeps in it, each with the
// default a reader takes when the value is missing. The names are what earlier versions stored
// too: changing one loses what users have set, so a name here is never edited, only added.
//
// Every number among them has its range in SettingRanges, which each read of it passes: a value
// out of range reads as the default, and is logged.
//
// A name without a default constant has none that all its readers share; the comment next to it
// says what each reader takes instead, and those readers keep their own default.
//
// Every name the program reads or writes through Settings is here, and in the table at the end
// (kValues and, for the remote receivers' sub keys, kReceiverValues), which a test holds the
// program's reads and writes against.
//
// Skin definition keys (colours, borders, fonts, background modes) are not here: they are read
// from the skin's SkinDef.jvsd and SkinDefCustom.jvsd files, not from the settings store.
#pragma once

#include <string_view>

#include "platform/WinTypes.h"

// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kSettingsKey = "Software\\Jukovant";

namespace settings {

// ---------------------------------------------------------------------------------------------
// The data folder and the library.

// The data folder; empty means the XDG data folder.
inline constexpr const char* kDbLocation = "DbLocation";
inline constexpr const char* kDbLocationDefault = "";
// The music folders of the old registry form, moved into the data folder's folder list at the
// first start that finds no list and deleted then: NumDirs counts them and each is a value
// named kOldFolderPrefix, "_" and two digits (Dir_00 to Dir_99). Missing or out of range, the
// count is not known, and every one of the hundred values is looked at.
inline constexpr const char* kNumDirs = "NumDirs";
inline constexpr DWORD kNumDirsDefault = 100;
inline constexpr const char* kOldFolderPrefix = "Dir";
inline constexpr const char* kOldFolderDefault = "";

// ---------------------------------------------------------------------------------------------
// The main window's place and size.

// 1 when the window was maximized when last closed.
inline constexpr const char* kMaximized = "Maximized";
inline constexpr DWORD kMaximizedDefault = 0;
// 1 when the window covered the screen (F11) when last closed.
inline constexpr const char* kFullScreen = "FullScreen";
inline constexpr DWORD kFullScreenDefault = 0;
// The restored window's corners in screen coordinates, negative ones as their two's
// complement; 0 for all four means no place was stored.
inline constexpr const char* kTopLeftX = "TopLeftx";
inline constexpr DWORD kTopLeftXDefault = 0;
inline constexpr const char* kTopLeftY = "TopLefty";
inline constexpr DWORD kTopLeftYDefault = 0;
inline constexpr const char* kBottomRightX = "BottomRightx";
inline constexpr DWORD kBottomRightXDefault = 0;
inline constexpr const char* kBottomRightY = "BottomRighty";
inline constexpr DWORD kBottomRightYDefault = 0;
// The genres, artists and albums columns' shares of the library width, as "%f" text.
inline constexpr const char* kLibGenresWidth = "LibGenresWidth";
inline constexpr const char* kLibGenresWidthDefault = ".25";
inline constexpr const char* kLibArtistsWidth = "LibArtistsWidth";
inline constexpr const char* kLibArtistsWidthDefault = ".25";
inline constexpr const char* kLibAlbumsWidth = "LibAlbumsWidth";
inline constexpr const char* kLibAlbumsWidthDefault = ".25";
// The songs column's share, written after a column drag as earlier versions did; never read,
// as the songs column always takes what the other three leave. No default.
inline constexpr const char* kLibSongsWidth = "LibSongsWidth";

// ---------------------------------------------------------------------------------------------
// The playlist loader and editor.

// The dialog's size in pixels when last laid out.
inline constexpr const char* kLoadPlaylistWidth = "LoadPlaylistWidth";
inline constexpr DWORD kLoadPlaylistWidthDefault = 500;
inline constexpr const char* kLoadPlaylistHeight = "LoadPlaylistHeight";
inline constexpr DWORD kLoadPlaylistHeightDefault = 400;
// The playlist names list's share of the dialog's width, in percent, set by dragging the
// divider between the two lists.
inline constexpr const char* kLoadPlaylistNamesWidthPct = "LoadPlaylistNamesWidthPct";
inline constexpr DWORD kLoadPlaylistNamesWidthPctDefault = 25;

// ---------------------------------------------------------------------------------------------
// The export of the library's tags.

// The folder and the file name (without extension) exported to; empty means the dialog's
// own choice.
inline constexpr const char* kExpDir = "ExpDir";
inline constexpr const char* kExpDirDefault = "";
inline constexpr const char* kExpFile = "ExpFile";
inline constexpr const char* kExpFileDefault = "";
// The HTML template file; empty means the one shipped in the resources.
inline constexpr const char* kExpHtmlTmpl = "ExpHtmlTmpl";
inline constexpr const char* kExpHtmlTmplDefault = "";
// The tag keys exported beside the basic ones, as typed.
inline constexpr const char* kExpExtraKeys = "ExpExtraKeys";
inline constexpr const char* kExpExtraKeysDefault = "";
// The dialog's check boxes, one bit each; all set by default.
inline constexpr const char* kExpBools = "ExpBools";
inline constexpr DWORD kExpBoolsDefault = 0xFFFF;

// ---------------------------------------------------------------------------------------------
// The display and the colours.

// The skin in use: a folder name under the skins folder.
inline constexpr const char* kSkinName = "SkinName";
inline constexpr const char* kSkinNameDefault = "JVClassic";
// A skins folder of the user's own choice. No shared default: the display settings take the
// data folder's "skins" folder, while the data folder chooser takes "" (no separate folder).
inline constexpr const char* kSkinsDir = "SkinsDir";
// The text size in percent, one of the display page's choices; 0, the default, is Automatic.
inline constexpr const char* kTextScale = "TextScale";
inline constexpr DWORD kTextScaleDefault = 0;
// 1 turns off the shaped (colour-keyed) skinned dialogs.
inline constexpr const char* kDisableLayeredWindows = "DisableLayeredWindows";
inline constexpr DWORD kDisableLayeredWindowsDefault = 0;
// The colour picker's palette, as 4 little-endian bytes a colour. No default constant: a
// missing or mis-sized value keeps the palette in memory (the built-in one at first).
inline constexpr const char* kColorPickerTable = "ColorPickerTable";
// The palette cells' ages (a permutation of 1 to 20), one byte a cell; missing, the ages in
// memory stay, and a value that is no permutation gives the built-in ages.
inline constexpr const char* kColorPickerMRU = "ColorPickerMRU";
// The user's own colours, stored as the palette; missing, those in memory (all white at first)
// stay.
inline constexpr const char* kColorPickerCustom = "ColorPickerCustom";

// ---------------------------------------------------------------------------------------------
// Playing.

// The audio output the player uses (an mpv "ao" value such as pulse, alsa or null); empty
// leaves the choice to mpv.
inline constexpr const char* kAudioOutput = "AudioOutput";
inline constexpr const char* kAudioOutputDefault = "";
// The volume in percent, kept across runs. No fixed default: a missing value keeps the play
// loop's current base volume. Turning ReplayGain on writes 75.
inline constexpr const char* kVolume = "Volume";
// 1 plays the song that was playing at the last close as soon as the program has started
// again; 0, the default, opens it where it stood and waits for Play.
inline constexpr const char* kResumePlaying = "ResumePlaying";
inline constexpr DWORD kResumePlayingDefault = 0;
// The entry that was playing or paused at the last close: its row in the playlist "Last", its
// file (so that a playlist changed since can be told), and where it stood in milliseconds.
// An empty file means nothing was playing.
inline constexpr const char* kResumeRow = "ResumeRow";
inline constexpr DWORD kResumeRowDefault = 0;
inline constexpr const char* kResumeFile = "ResumeFile";
inline constexpr const char* kResumeFileDefault = "";
inline constexpr const char* kResumeMilliseconds = "ResumeMilliseconds";
inline constexpr DWORD kResumeMillisecondsDefault = 0;
// The latest place stored, in milliseconds (24 days): beyond any song.
inline constexpr DWORD kResumeMillisecondsHighest = 2147483647;

// ---------------------------------------------------------------------------------------------
// The new-version check.

// The product's web address that the logo opens, so that a packager can point it home; its
// default is the About box's address.
inline constexpr const char* kWebAddress = "WebAddress";

// The web server asked whether a newer release exists ("host" or "host:port"); empty, the
// default, sends nothing.
inline constexpr const char* kVersionCheckHost = "VersionCheckHost";
inline constexpr const char* kVersionCheckHostDefault = "";
// The time of the last check, made or only tried, in 32-bit seconds since 1970; 0 means
// never. The name is the one earlier versions stored it under.
inline constexpr const char* kDbRev = "DbRev";
inline constexpr DWORD kDbRevDefault = 0;

// ---------------------------------------------------------------------------------------------
// The remote receivers.

// The receiver in use, a RemoteReceiver::Type: 0 none, 1 Irman, 2 USB-UIRT, 3 Tira, 4 Linux
// input, 5 LIRC.
inline constexpr const char* kRemoteReceiverType = "RemoteReceiverType";
inline constexpr DWORD kRemoteReceiverTypeDefault = 0;
// The values below are under each receiver's own sub key of kSettingsKey, one of these.
inline constexpr const char* kIrmanKey = "Software\\Jukovant\\Irman";
inline constexpr const char* kUsbUirtKey = "Software\\Jukovant\\UsbUirt";
inline constexpr const char* kTiraKey = "Software\\Jukovant\\Tira";
inline constexpr const char* kLinuxInputKey = "Software\\Jukovant\\LinuxInput";
inline constexpr const char* kLircKey = "Software\\Jukovant\\Lirc";
// The serial port the receiver is on, such as COM1.
inline constexpr const char* kPort = "Port";
inline constexpr const char* kPortDefault = "";
// The milliseconds within which a repeat of the same key is ignored. No shared default: the
// receiver takes RemoteReceiver::kDefaultInterKeyDelay, the remote settings page shows 0.
inline constexpr const char* kInterKeyDelay = "InterKeyDelay";
// Each learned key is stored under its three-digit number ("%03d"): the code itself as bytes
// (default all zero, unlearned), and beside it the number with these suffixes, the key's
// description and the name of the remote it was learned from.
inline constexpr const char* kKeyDescSuffix = "_desc";
inline constexpr const char* kKeyDescDefault = "";
inline constexpr const char* kKeyRemoteSuffix = "_remote";
inline constexpr const char* kKeyRemoteDefault = "";
// The learned keys' numbers run from 0 to one less than this.
inline constexpr int kLearnedKeys = 26;

// ---------------------------------------------------------------------------------------------
// The settings sheet.

// The sheet's top-left corner when last closed; either being 0 means no place was stored.
inline constexpr const char* kSettingsDlgX = "SettingsDlgX";
inline constexpr DWORD kSettingsDlgXDefault = 0;
inline constexpr const char* kSettingsDlgY = "SettingsDlgY";
inline constexpr DWORD kSettingsDlgYDefault = 0;
// 1 hides the genres column.
inline constexpr const char* kHideGenre = "HideGenre";
inline constexpr DWORD kHideGenreDefault = 0;
// 1 sorts albums by name rather than by year.
inline constexpr const char* kAlbumSort = "AlbumSort";
inline constexpr DWORD kAlbumSortDefault = 0;
// 1 applies the songs' ReplayGain to the volume.
inline constexpr const char* kReplayGain = "ReplayGain";
inline constexpr DWORD kReplayGainDefault = 0;
// The factor the ReplayGain is multiplied by, as text.
inline constexpr const char* kReplayGainMultiplier = "ReplayGainMultiplier";
inline constexpr const char* kReplayGainMultiplierDefault = "2.0";
// 1 shows the tags' comments.
inline constexpr const char* kDisplayComments = "DisplayComments";
inline constexpr DWORD kDisplayCommentsDefault = 0;
// 1 starts the program at login.
inline constexpr const char* kRunAtStartup = "RunAtStartup";
inline constexpr DWORD kRunAtStartupDefault = 0;
// The main log's level: 0 writes only what is always written.
inline constexpr const char* kLogging = "Logging";
inline constexpr DWORD kLoggingDefault = 1;

// ---------------------------------------------------------------------------------------------
// The table of every name above, so that a name the program uses can be checked against it.

// How a value is stored.
enum class Stored { Number, Text, Bytes };

struct Value {
    const char* name;
    Stored stored;
};

// The values of kSettingsKey itself. The old folder values (kOldFolderPrefix) are numbered and
// not in the list; isListed knows them.
inline constexpr Value kValues[] = {
    {kDbLocation, Stored::Text},
    {kNumDirs, Stored::Number},
    {kMaximized, Stored::Number},
    {kFullScreen, Stored::Number},
    {kTopLeftX, Stored::Number},
    {kTopLeftY, Stored::Number},
    {kBottomRightX, Stored::Number},
    {kBottomRightY, Stored::Number},
    {kLibGenresWidth, Stored::Text},
    {kLibArtistsWidth, Stored::Text},
    {kLibAlbumsWidth, Stored::Text},
    {kLibSongsWidth, Stored::Text},
    {kLoadPlaylistWidth, Stored::Number},
    {kLoadPlaylistHeight, Stored::Number},
    {kLoadPlaylistNamesWidthPct, Stored::Number},
    {kExpDir, Stored::Text},
    {kExpFile, Stored::Text},
    {kExpHtmlTmpl, Stored::Text},
    {kExpExtraKeys, Stored::Text},
    {kExpBools, Stored::Number},
    {kSkinName, Stored::Text},
    {kSkinsDir, Stored::Text},
    {kTextScale, Stored::Number},
    {kDisableLayeredWindows, Stored::Number},
    {kColorPickerTable, Stored::Bytes},
    {kColorPickerMRU, Stored::Bytes},
    {kColorPickerCustom, Stored::Bytes},
    {kAudioOutput, Stored::Text},
    {kVolume, Stored::Number},
    {kResumePlaying, Stored::Number},
    {kResumeRow, Stored::Number},
    {kResumeFile, Stored::Text},
    {kResumeMilliseconds, Stored::Number},
    {kWebAddress, Stored::Text},
    {kVersionCheckHost, Stored::Text},
    {kDbRev, Stored::Number},
    {kRemoteReceiverType, Stored::Number},
    {kSettingsDlgX, Stored::Number},
    {kSettingsDlgY, Stored::Number},
    {kHideGenre, Stored::Number},
    {kAlbumSort, Stored::Number},
    {kReplayGain, Stored::Number},
    {kReplayGainMultiplier, Stored::Text},
    {kDisplayComments, Stored::Number},
    {kRunAtStartup, Stored::Number},
    {kLogging, Stored::Number},
};

// The receivers' sub keys, and the values of each. The learned keys' values are numbered and
// not in the list; isListed knows them.
inline constexpr const char* kReceiverKeys[] = {kIrmanKey, kUsbUirtKey, kTiraKey, kLinuxInputKey,
                                                kLircKey};
inline constexpr Value kReceiverValues[] = {
    {kPort, Stored::Text},
    {kInterKeyDelay, Stored::Number},
};

namespace names {

constexpr bool inList(std::string_view name, const auto& list) {
    for (const Value& value : list) {
        if (name == value.name)
            return true;
    }
    return false;
}

// The number of `digits` decimal digits that name starts with, below `below`; -1 when none.
constexpr int leadingNumber(std::string_view name, size_t digits, int below) {
    if (name.size() < digits)
        return -1;
    int number = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number < below ? number : -1;
}

}  // namespace names

// True when name, compared exactly, is a value this table names under keyPath: one of the
// lists, an old folder value ("Dir_00" to "Dir_99") or a learned key's value ("000",
// "000_desc", "000_remote" up to kLearnedKeys).
constexpr bool isListed(std::string_view keyPath, std::string_view name) {
    if (keyPath == kSettingsKey) {
        if (names::inList(name, kValues))
            return true;
        const std::string_view prefix = kOldFolderPrefix;
        return name.size() == prefix.size() + 3 && name.substr(0, prefix.size()) == prefix &&
               name[prefix.size()] == '_' &&
               names::leadingNumber(name.substr(prefix.size() + 1), 2, 100) >= 0;
    }
    bool receiver = false;
    for (const char* key : kReceiverKeys) receiver = receiver || keyPath == key;
    if (!receiver)
        return false;
    if (names::inList(name, kReceiverValues))
        return true;
    if (names::leadingNumber(name, 3, kLearnedKeys) < 0)
        return false;
    const std::string_view rest = name.substr(3);
    return rest.empty() || rest == kKeyDescSuffix || rest == kKeyRemoteSuffix;
}

}  // namespace settings
