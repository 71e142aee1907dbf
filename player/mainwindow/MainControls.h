// The ids of the main window's controls; every table of the window (layout records, hover
// notices, focus moves) names its controls by them.
#pragma once

#include "platform/WinTypes.h"

namespace ctl {
// Each id must be unique: the layout keeps sizes and places in maps keyed by it, so with a shared
// number one control would overwrite the place of another.
constexpr UINT kGenreList = 372;
constexpr UINT kArtistList = 206;
constexpr UINT kAlbumList = 217;
constexpr UINT kSongList = 222;
constexpr UINT kPlaylistList = 224;
constexpr UINT kGenreTitle = 241;
constexpr UINT kArtistTitle = 427;
constexpr UINT kAlbumTitle = 428;
constexpr UINT kSongTitle = 429;
constexpr UINT kPlaylistTitle = 430;
constexpr UINT kStatusLabel = 149;
constexpr UINT kPositionLabel = 151;
constexpr UINT kSearchLabel = 166;
constexpr UINT kSearchEdit = 561;
constexpr UINT kSearchButton = 308;
constexpr UINT kSearchClearButton = 310;
constexpr UINT kSearchCloseButton = 306;
constexpr UINT kPlayButton = 267;
constexpr UINT kPauseButton = 275;
constexpr UINT kStopButton = 439;
constexpr UINT kReverseButton = 277;
constexpr UINT kForwardButton = 282;
constexpr UINT kRandomButton = 285;
constexpr UINT kShuffleButton = 288;
constexpr UINT kClearButton = 291;
constexpr UINT kLoadButton = 294;
constexpr UINT kSaveButton = 296;
constexpr UINT kMenuButton = 253;
constexpr UINT kMinimizeButton = 256;
// Gets the same position as kRestoreButton in the layout; the frame shows one of the two at a
// time.
constexpr UINT kMaximizeButton = 437;
constexpr UINT kRestoreButton = 298;
constexpr UINT kExitButton = 438;
constexpr UINT kLogoButton = 591;
constexpr UINT kMusicButton = 300;
constexpr UINT kPicturesButton = 302;
constexpr UINT kVideoButton = 304;
constexpr UINT kVolumeSlider = 139;
constexpr UINT kPositionSlider = 137;
// Placed as a square with the height of the control box, so the layout looks up no size for it.
constexpr UINT kAlbumArt = 542;
}  // namespace ctl
