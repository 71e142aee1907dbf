#include "JVTag/Id3v1Tag.h"

#include <cerrno>
#include <cstdlib>

#include "JVTag/GenreTable.h"
#include "JVTag/Id3TextCodec.h"
#include "platform/TextCodec.h"

namespace {

constexpr size_t kTitle = 3, kArtist = 33, kAlbum = 63, kYear = 93, kComment = 97;
constexpr size_t kTextWidth = 30, kYearWidth = 4;
// ID3v1.1: a zero byte after a comment of 28 bytes, then the track number.
constexpr size_t kTrackMark = 125, kTrack = 126, kGenre = 127;
constexpr unsigned char kNoGenre = 255;

// The track number at the start of a value ("3/12" gives 3), 0 when there is none ID3v1
// can hold.
unsigned char trackNumber(const CString& value) {
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const long track = std::strtol(text, &end, 10);
    return end != text && errno == 0 && track > 0 && track <= 255
               ? static_cast<unsigned char>(track)
               : 0;
}

}  // namespace

void Id3v1Tag::setText(size_t offset, size_t width, const CString& value) {
    std::string text = platform::isValidUtf8(value.str())
                           ? Id3TextCodec::encode(value.str(), Id3TextCodec::kLatin1)
                           : value.str();
    text.resize(width, '\0');
    bytes_.replace(offset, width, text);
}

bool Id3v1Tag::set(const CString& key, const CString& value) {
    if (bytes_.size() != kSize)
        return false;
    const std::string before = bytes_;
    const bool hasTrack = bytes_[kTrackMark] == '\0' && bytes_[kTrack] != '\0';
    if (key == "TIT2") {
        setText(kTitle, kTextWidth, value);
    } else if (key == "TPE1") {
        setText(kArtist, kTextWidth, value);
    } else if (key == "TALB") {
        setText(kAlbum, kTextWidth, value);
    } else if (key == "TYER") {
        setText(kYear, kYearWidth, value);
    } else if (key == "COMM") {
        // A comment of 29 or 30 bytes would take the track number's place.
        setText(kComment, hasTrack ? kTrackMark - kComment : kTextWidth, value);
    } else if (key == "TRCK") {
        // Only where the comment leaves the two bytes free.
        if (bytes_[kTrackMark] == '\0')
            bytes_[kTrack] = static_cast<char>(trackNumber(value));
    } else if (key == "TCON") {
        const int code = value.IsEmpty() ? -1 : genreCode(value.str());
        bytes_[kGenre] = static_cast<char>(code < 0 ? kNoGenre : code);
    }
    return bytes_ != before;
}
