// One song: a map from tag key ("TIT2", "TPE1", "TALB", "TCON", "TRCK", "TYER", "TLEN",
// "FILE", ...) to text, shared by reference count through RefPtr<CSong>. "FILE", the file's
// path, is the song's identity throughout the library. A pair is only stored with a non-empty
// key and value.
#pragma once

#include "library/RefCounted.h"
#include "library/RefPtr.h"
#include "platform/CMapString.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CSong;
using SongPtr = RefPtr<CSong>;

class CSong : public RefCounted<CSong> {
public:
    // The text a missing genre, artist, album or title reads as (with its leading blank).
    static constexpr const char* kUnknown = " unknown";

    CSong() = default;
    // A copy of every pair of other (not empty) with a non-empty key and value; count 0.
    explicit CSong(const SongPtr& other);
    CSong(const CSong&) = delete;
    CSong& operator=(const CSong&) = delete;

    // Stores the pair when key and value are both non-empty, replacing an earlier value.
    // Key and value end at their first zero byte, as the texts of the library's records do.
    // Returns 0.
    int set(const CString& key, const CString& value);
    // The value, "" when absent; with unknownIfEmpty an empty "TCON", "TPE1", "TALB" or
    // "TIT2" reads as " unknown".
    CString get(const CString& key, BOOL unknownIfEmpty) const;
    // The same without a copy: the stored value, or a shared "" or " unknown", valid while
    // the pair is neither replaced nor removed.
    const CString& value(const char* key, BOOL unknownIfEmpty) const;
    // 0 when the key was there and is removed, -1 when it was absent.
    int remove(const CString& key);
    // The title as the lists show it: a song without a title has its path for one, and shows
    // the file's name without folder and extension instead.
    static CString shownTitle(const CString& title, const CString& file);
    CString shownTitle() const;
    // "<title> by <artist> on <album> in <genre>", each empty one " unknown", the title as
    // shownTitle gives it.
    CString description() const;
    // 1 when "TIT2", "TALB", "TPE1" or "TCON" contains word, both folded (TextFold: case and
    // accents ignored).
    BOOL contains(const CString& word) const;

    // The pairs, walked in the map's own order.
    const CMapStringToString& pairs() const { return map; }

private:
    friend class RefCounted<CSong>;
    ~CSong() = default;

    CMapStringToString map{10};
};
