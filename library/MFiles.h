// The library's flat file list: every audio file's full path, sorted in byte order (so "B"
// comes before "a"), each at most once, and beside each path the tag line of what the song
// was filed under (MTags). It answers "is this file in the library, and where would it go"
// by binary search, and lets a song be taken out of the tree by the labels it was filed
// under. Stored as Jukovant.jvfls (the paths) and Jukovant.jvtgs (the tag lines), each one
// string array in the framework's archive form; entry i of one belongs to entry i of the
// other. A list whose inserts all have an empty genre is a plain sorted set of paths.
#pragma once

#include "library/CSong.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/WinTypes.h"

class DbFileSet;

class MFiles {
public:
    MFiles() = default;
    MFiles(const MFiles&) = delete;
    MFiles& operator=(const MFiles&) = delete;

    // The folder and the paths folder + "/Jukovant.jvfls" and folder + "/Jukovant.jvtgs".
    void setDir(const CString& folder);

    // 1 and the path's index when it is in the list; 0 and the index where it would go.
    BOOL find(const CString& path, int& index) const;
    void add(const CString& path, const CString& genre, const CString& artist, const CString& album,
             const CString& title, const CString& length);
    // Inserts the path at index and, when genre is not empty, the tag line of the five fields.
    void insertAt(int index, const CString& path, const CString& genre, const CString& artist,
                  const CString& album, const CString& title, const CString& length);
    void remove(const CString& path);
    void removeAt(int index);
    // A new song with "TCON", "TPE1", "TALB", "TIT2", "FILE" and "TLEN" from the path's tag
    // line; an empty song for a path that is not in the list.
    SongPtr getSong(const CString& path) const;
    // The path at index; "" outside 0 to getSize() - 1.
    CString getAt(int index) const;
    int getSize() const { return paths.GetSize(); }
    void clear();

    // Replaces both files together (see DbFileSet): 0, or -1 when they cannot be written,
    // with the old files unchanged.
    int write();
    // Adds both files to a set being saved.
    bool stage(DbFileSet& set) const;
    // Reads both files: 0, with count = the number of paths, or -1 when the two hold
    // different numbers of entries. -1 (count 0) when a file cannot be opened or is damaged:
    // not a whole archive, paths out of order or repeated, or a tag line that does not parse.
    int read();

    CString fileListPath;
    CString folder;
    CString tagLinesPath;
    CStringArray paths;
    CStringArray tagLines;
    int count = 0;
};
