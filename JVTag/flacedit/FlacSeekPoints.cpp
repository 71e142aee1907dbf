/*
 * Splits the description at each ';', lets the last character of an item choose how it is read,
 * has libFLAC append the matching points, and sorts the table once after the last item.
 */
#include "JVTag/flacedit/FlacSeekPoints.h"

#include <FLAC/metadata.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// False comes only from a failed libFLAC append; an item that is malformed or out of range adds
// nothing and still gives true, so the rest is read. The item must not be empty, as its last
// character is read.
bool appendItem(const std::string& item, FLAC__uint64 total, unsigned rate,
                FLAC__StreamMetadata* table) {
    if (item == "X")
        return FLAC__metadata_object_seektable_template_append_placeholders(table, 1);
    const char last = item.back();
    if (last == 'x') {
        const long long n = std::strtoll(item.c_str(), nullptr, 10);
        // The table has room for 2^32 points at most; more spaced points than samples are
        // not asked of libFLAC either.
        if (total > 0 && n > 0 && static_cast<unsigned long long>(n) <= total && n <= 0xFFFFFFFFLL)
            return FLAC__metadata_object_seektable_template_append_spaced_points(
                table, static_cast<unsigned>(n), total);
        return true;
    }
    if (last == 's') {
        const double seconds = std::strtod(item.c_str(), nullptr);
        const double samples = seconds * rate;
        // The bounds keep the cast to unsigned defined and the spacing above zero: at 44100 Hz
        // "10s" gives 441000 samples, while "0.00001s" gives 0.441 and is skipped.
        if (total > 0 && std::isfinite(samples) && samples >= 1.0 && samples <= 4294967295.0) {
            return FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
                table, static_cast<unsigned>(samples), total);
        }
        return true;
    }
    const char* text = item.c_str();
    const bool negative = *text == '-';
    const char* digits = negative ? text + 1 : text;
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits))
        return true;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // drop a good number.
    errno = 0;
    const unsigned long long n = std::strtoull(digits, nullptr, 10);
    if (errno == ERANGE || negative)
        return true;
    if ((n > 0 || std::strcmp(digits, "0") == 0) && (total == 0 || n < total))
        return FLAC__metadata_object_seektable_template_append_point(table, n);
    return true;
}

}  // namespace

int seek_points_to_template(const char* points, FLAC__uint64 total_samples, unsigned sample_rate,
                            FLAC__StreamMetadata* seektable) {
    const char* p = points;
    while (*p) {
        const char* end = std::strchr(p, ';');
        if (!end)
            end = p + std::strlen(p);
        const std::string item(p, static_cast<size_t>(end - p));
        // A failed append returns before the sort, leaving the points added so far in the table.
        if (!item.empty() && !appendItem(item, total_samples, sample_rate, seektable))
            return 0;
        p = *end ? end + 1 : end;
    }
    return FLAC__metadata_object_seektable_template_sort(seektable, /*compact=*/true) ? 1 : 0;
}
