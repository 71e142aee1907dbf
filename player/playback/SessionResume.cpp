/*
 * Stores the open entry as row, file and position, and opens it again at the next start. While
 * running, the place goes to the place file; a close writes it to the settings and removes that
 * file, so finding the file at start means there was no close. Restoring waits for two calls,
 * restorePlaylist() and engineStarted(), in either order; the later one triggers resume(), which
 * acts once. The file name is checked against the row both when storing and when resuming, because
 * a row number alone may point to another song after the playlist changes.
 */
#include "player/playback/SessionResume.h"

#include <algorithm>
#include <cmath>

#include "config/JVConfig.h"
#include "util/SettingsNames.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/NumberText.h"

namespace {

// The largest position the store keeps, in milliseconds: more would read back as out of range.
constexpr double kMaxMilliseconds = settings::kResumeMillisecondsHighest;

// Whole seconds for the log, cut and not rounded: 83.9 gives 83.
CString secondsText(double seconds) {
    return IntToString(static_cast<int>(seconds));
}

}  // namespace

SessionResume::SessionResume(const PlaylistModel& playlist,
                             std::unique_ptr<SessionPlayback> playback, PlaceFile placeFile)
    : playlist_(playlist), playback_(std::move(playback)), placeFile_(std::move(placeFile)) {}

// A row out of range or without a song gives an empty text, which never equals the non-empty file
// names it is compared with.
CString SessionResume::fileAt(int row) const {
    if (row < 0 || row >= playlist_.entryCount())
        return CString();
    const SongPtr song = playlist_.entryAt(row);
    return song ? song->get("FILE", 1) : CString();
}

// The file name decides whether an entry is stored: when it is empty, the row and position are not
// even read and the place keeps row -1.
SessionResume::Place SessionResume::storedPlace() {
    Place place;
    JVConfig::readString(settings::kResumeFile, place.file, settings::kResumeFileDefault);
    if (place.file.IsEmpty())
        return place;
    DWORD row = settings::kResumeRowDefault;
    DWORD milliseconds = settings::kResumeMillisecondsDefault;
    JVConfig::readDword(settings::kResumeRow, &row, settings::kResumeRowDefault);
    JVConfig::readDword(settings::kResumeMilliseconds, &milliseconds,
                        settings::kResumeMillisecondsDefault);
    // The range keeps the row within an int; a row beyond it reads as the default.
    place.row = static_cast<int>(row);
    place.seconds = milliseconds / 1000.0;
    return place;
}

void SessionResume::storePlace(const Place& place) {
    if (place.row < 0 || place.file.IsEmpty()) {
        // Clearing the file name is enough to forget the entry; the row and position left behind
        // are ignored by storedPlace().
        JVConfig::writeString(settings::kResumeFile, "");
        return;
    }
    // A NaN would pass through the clamp, and converting it to an integer is undefined, so a
    // position that is not finite counts as 0. Otherwise 12.3456 s is stored as 12346 ms and reads
    // back as 12.346 s.
    const double seconds = std::isfinite(place.seconds) ? place.seconds : 0;
    const double milliseconds = std::clamp(std::round(seconds * 1000.0), 0.0, kMaxMilliseconds);
    JVConfig::writeDword(settings::kResumeRow, static_cast<DWORD>(place.row));
    JVConfig::writeDword(settings::kResumeMilliseconds, static_cast<DWORD>(milliseconds));
    JVConfig::writeString(settings::kResumeFile, place.file);
}

SessionResume::Place SessionResume::currentPlace() {
    Place place;
    place.row = playback_->openRow();
    const CString open = playback_->openFile();
    // The row must still name the file the player holds: anything else is not carried over.
    if (place.row >= 0 && !open.IsEmpty() && fileAt(place.row) == open) {
        place.file = open;
        place.seconds = playback_->openSeconds();
    } else {
        place.row = -1;
    }
    return place;
}

void SessionResume::save() {
    const Place place = currentPlace();
    if (place.row >= 0)
        logger.log("Resume: stored row", IntToString(place.row), place.file, "at",
                   secondsText(place.seconds) + " s");
    // The settings are written before the place file goes, so a run cut off between the two steps
    // still leaves a place to find. A storeRunning() after this would write the file again, and
    // the next start would prefer it to the settings.
    storePlace(place);
    placeFile_.remove();
}

bool SessionResume::storeRunning() {
    const Place place = currentPlace();
    // A place with row -1 is written as well, so that an entry kept earlier does not stand for a
    // player that now holds nothing.
    if (!placeFile_.write(place))
        return false;
    if (place.row >= 0)
        logger.log("Resume: place kept, row", IntToString(place.row), place.file, "at",
                   IntToString(static_cast<int>(std::lround(place.seconds * 1000))) + " ms");
    else
        logger.log("Resume: place kept, nothing open");
    return true;
}

void SessionResume::restorePlaylist() {
    // The place file comes first because it is newer than the settings, which only a close
    // updates. It is not removed here.
    if (placeFile_.read(stored_))
        logger.write("Resume: the last run ended without closing; its place is taken from",
                     placeFile_.path());
    else
        stored_ = storedPlace();
    CString problems;
    const int result = playback_->loadPlaylist(kPlaylistName, problems);
    if (result < 0)
        logger.log("Resume: no playlist", kPlaylistName, "to restore; the playlist stays empty");
    else if (result > 0)
        logger.write("Resume: entries of", kPlaylistName, "not found:", problems);
    playlistRestored_ = true;
    resume();
}

void SessionResume::engineStarted(bool working, bool play) {
    engineStarted_ = true;
    engineWorks_ = working;
    play_ = play;
    resume();
}

void SessionResume::resume() {
    // The entry's row means something only once the playlist is loaded, and opening it needs the
    // engine, so the first of the two calls returns here.
    if (resumed_ || !playlistRestored_ || !engineStarted_)
        return;
    // Set before the checks below: an entry turned down by one of them is not tried again in this
    // run.
    resumed_ = true;
    const Place& place = stored_;
    if (place.row < 0) {
        logger.log("Resume: no entry stored");
        return;
    }
    if (!engineWorks_) {
        logger.log("Resume: no player to open", place.file);
        return;
    }
    const CString row = IntToString(place.row);
    // Tested apart from the file comparison, which would also fail here, so that the log tells a
    // shortened playlist from a changed one.
    if (place.row >= playlist_.entryCount()) {
        logger.write("Resume: row", row, "is past the playlist's end; not resumed");
        return;
    }
    if (fileAt(place.row) != place.file) {
        logger.write("Resume: row", row, "no longer holds", place.file + "; not resumed");
        return;
    }
    if (!FileUtil::Exists(place.file)) {
        logger.write("Resume: the file is gone:", place.file);
        playback_->resumedFileGone(place.file);
        return;
    }
    logger.log("Resume: row", row, place.file, "at", secondsText(place.seconds) + " s",
               play_ ? "playing" : "waiting for Play");
    playback_->resumeEntry(place.row, place.seconds, play_);
}
