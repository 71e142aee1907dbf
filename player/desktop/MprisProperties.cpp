/*
 * Turns what a MprisPlayerPort reports into the names and value types that go out on the bus.
 * playerProperties reads the port and has metadata describe the song, which in turn uses trackId,
 * microseconds and fileUrl; rootProperties is fixed and asks the port nothing. No state is kept
 * here, so the callers do the comparing and announcing. MprisCallQueue uses trackId and
 * microseconds too, to check a SetPosition against the song held.
 */
#include "player/desktop/MprisProperties.h"

#include <QCryptographicHash>
#include <QDBusObjectPath>
#include <QStringList>
#include <QUrl>
#include <cmath>

namespace mpris {

const char* const kRootInterface = "org.mpris.MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";
const char* const kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

namespace {

QString text(const CString& value) {
    return QString::fromUtf8(value.c_str());
}

QString fileUrl(const CString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(text(path)).toEncoded());
}

// What the library reads as an empty tag goes to the desktop as no value at all.
void putText(QVariantMap& map, const char* key, const CString& value, bool asList) {
    if (value.IsEmpty())
        return;
    if (asList)
        map.insert(key, QStringList{text(value)});
    else
        map.insert(key, text(value));
}

}  // namespace

QString trackId(const CString& file) {
    if (file.IsEmpty())
        return kNoTrack;
    // An object path takes only letters, digits and '_': the file's path goes in as a hash.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(file.c_str()), QCryptographicHash::Sha1);
    // The first 16 of the 40 hex digits are kept. The id must depend on the path alone, since a
    // desktop sends it back with SetPosition and MprisCallQueue computes it anew to compare.
    return "/org/jukovant/track/t" + QString::fromLatin1(hash.toHex().left(16));
}

qlonglong microseconds(double seconds) {
    // Rounded, not cut, so 1.5 s gives 1500000. The queue bounds a SetPosition with the same
    // function, so the very length announced is still accepted as a position.
    return static_cast<qlonglong>(std::llround(seconds * 1e6));
}

QString statusName(MprisStatus status) {
    switch (status) {
        case MprisStatus::kPlaying:
            return "Playing";
        case MprisStatus::kPaused:
            return "Paused";
        case MprisStatus::kStopped:
            break;
    }
    return "Stopped";
}

QVariantMap metadata(const MprisTrack& track) {
    QVariantMap map;
    if (track.file.IsEmpty())
        return map;
    // Sent as an object path, not a string; MprisService reads it back as that type to tell one
    // song from another, and takes a missing id for no song.
    map.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(trackId(track.file))));
    if (track.lengthSeconds > 0)
        map.insert("mpris:length", microseconds(track.lengthSeconds));
    putText(map, "xesam:title", track.title, false);
    putText(map, "xesam:artist", track.artist, true);
    putText(map, "xesam:album", track.album, false);
    putText(map, "xesam:genre", track.genre, true);
    map.insert("xesam:url", fileUrl(track.file));
    if (!track.artFile.IsEmpty())
        map.insert("mpris:artUrl", fileUrl(track.artFile));
    return map;
}

QVariantMap rootProperties() {
    return {
        {"Identity", QString("Jukovant")},
        {"DesktopEntry", QString("jukovant")},
        {"CanQuit", true},
        {"CanRaise", true},
        {"CanSetFullscreen", false},
        {"Fullscreen", false},
        {"HasTrackList", false},
        {"SupportedUriSchemes", QStringList{"file"}},
        {"SupportedMimeTypes",
         QStringList{"audio/mpeg", "audio/ogg", "audio/flac", "audio/x-ms-wma"}},
    };
}

QVariantMap playerProperties(MprisPlayerPort& port, bool withPosition) {
    const MprisTrack track = port.track();
    const bool hasSong = !track.file.IsEmpty();
    const bool hasEntries = port.entryCount() > 0;
    QVariantMap map{
        {"PlaybackStatus", statusName(port.status())},
        {"Rate", 1.0},
        {"MinimumRate", 1.0},
        {"MaximumRate", 1.0},
        {"Metadata", metadata(track)},
        {"Volume", port.volume() / 100.0},
        {"CanGoNext", hasEntries},
        {"CanGoPrevious", hasEntries},
        {"CanPlay", hasEntries || hasSong},
        {"CanPause", hasEntries || hasSong},
        {"CanSeek", hasSong && track.lengthSeconds > 0},
        {"CanControl", true},
    };
    // Without a song the 0 still becomes a qlonglong, so Position keeps its 64-bit type on the
    // bus.
    if (withPosition)
        map.insert("Position", hasSong ? microseconds(port.positionSeconds()) : 0);
    return map;
}

}  // namespace mpris
