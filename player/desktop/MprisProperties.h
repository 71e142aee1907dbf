// The properties the player shows the desktop through MPRIS (the org.mpris.MediaPlayer2
// interfaces), made from what a MprisPlayerPort tells: the fixed ones of the application, the
// player's state, and the song's metadata in the names desktops read (xesam:title,
// mpris:length, ...). Times on the bus are microseconds.
#pragma once

#include <QString>
#include <QVariantMap>

#include "player/desktop/MprisPlayerPort.h"

namespace mpris {

extern const char* const kRootInterface;
extern const char* const kPlayerInterface;
// The id of "no song", which the desktops know.
extern const char* const kNoTrack;

// The song's id on the bus: the same file gives the same id, kNoTrack for no file.
QString trackId(const CString& file);
qlonglong microseconds(double seconds);
QString statusName(MprisStatus status);

// Empty for no song.
QVariantMap metadata(const MprisTrack& track);
QVariantMap rootProperties();
// Position changes all the time and is left out unless asked for: desktops read it when
// they need it, it is never announced.
QVariantMap playerProperties(MprisPlayerPort& port, bool withPosition);

}  // namespace mpris
