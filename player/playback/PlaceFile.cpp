/*
 * Stores and reloads a playback place as a short text record: row and milliseconds on the first
 * line, the song's file after it. The write side normalises what it is given, and the read side
 * checks the whole record before touching the caller's Place. Both use the one path fixed at
 * construction. Failed writes set a flag kept between calls, so a run of failures logs once and
 * the next success logs the recovery.
 */
#include "player/playback/PlaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileOpen.h"
#include "platform/Paths.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/SettingsNames.h"

namespace {

// The largest position kept, in milliseconds, as in the settings.
constexpr double kMaxMilliseconds = settings::kResumeMillisecondsHighest;

// A whole decimal number of text within low..high.
bool number(std::string_view text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop == end test refuses trailing characters, so "12x" fails although 12 was parsed;
    // empty text fails with an error code.
    return error == std::errc() && stop == end && value >= low && value <= high;
}

}  // namespace

PlaceFile::PlaceFile() : path_(platform::configDir() + "/place") {}

bool PlaceFile::write(const Place& place) const {
    const bool open = place.row >= 0 && !place.file.IsEmpty();
    const double seconds = std::isfinite(place.seconds) ? place.seconds : 0;
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined; 61.0004 s becomes 61000.
    const long long milliseconds = open ? static_cast<long long>(std::fmin(
                                              std::fmax(std::round(seconds * 1000.0), 0.0),
                                              kMaxMilliseconds))
                                        : 0;
    // With nothing open this gives "-1 0", a line end and an empty second line, which read()
    // accepts as a valid record.
    const std::string text = std::to_string(open ? place.row : -1) + " " +
                             std::to_string(milliseconds) + "\n" +
                             (open ? place.file.str() : std::string()) + "\n";
    // The settings folder is made with the settings file; the place may come first.
    if (const int slash = path_.ReverseFind('/'); slash > 0)
        platform::makeFolders(path_.Left(slash));
    CString error;
    if (!platform::writeFileAtomically(path_.c_str(), text, &error)) {
        if (!failing_)
            logger.write("Resume: the place could not be stored:", error);
        failing_ = true;
        return false;
    }
    if (failing_)
        logger.write("Resume: the place is stored again");
    failing_ = false;
    return true;
}

bool PlaceFile::read(Place& place) const {
    struct stat st {};
    CString error;
    const int fd = platform::openRegularFile(path_.c_str(), st, error, platform::Links::kRefuse);
    if (fd < 0) {
        if (errno != ENOENT)
            logger.write("Resume: the place of the last run cannot be read:", error);
        return false;
    }
    std::string bytes;
    // An oversized file is not read at all; bytes stays empty and the file is reported below as
    // damaged.
    const bool small = st.st_size <= kMaxBytes;
    const bool read = small && platform::readToEnd(fd, bytes);
    ::close(fd);
    if (small && !read) {
        logger.write("Resume: the place of the last run cannot be read:", path_);
        return false;
    }
    const size_t lineEnd = bytes.find('\n');
    const size_t space = bytes.find(' ');
    long long row = 0, milliseconds = 0;
    // A space found only after the first line end belongs to the song's file, not to the numbers.
    const bool whole = small && lineEnd != std::string::npos && space < lineEnd &&
                       bytes.size() > lineEnd + 1 && bytes.back() == '\n' &&
                       bytes.find('\0') == std::string::npos;
    if (!whole || !number(std::string_view(bytes).substr(0, space), -1, INT32_MAX, row) ||
        !number(std::string_view(bytes).substr(space + 1, lineEnd - space - 1), 0,
                static_cast<long long>(kMaxMilliseconds), milliseconds)) {
        logger.write("Resume: the place of the last run in", path_, "is damaged; it is not used");
        return false;
    }
    place = Place();
    // Drops only the final line end, so line ends within the name survive: for "3 61000", then
    // "/a", lineEnd is 7, size 11 and the length 2.
    const std::string file = bytes.substr(lineEnd + 1, bytes.size() - lineEnd - 2);
    if (row >= 0 && !file.empty()) {
        place.row = static_cast<int>(row);
        place.file = file.c_str();
        place.seconds = static_cast<double>(milliseconds) / 1000.0;
    }
    return true;
}

void PlaceFile::remove() const {
    FileUtil::Delete(path_);
}
