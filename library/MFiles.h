// The library's flat file list: every audio file's full path, sorted in byte order (so "B"
// comes before "a"), each at most once, and beside each path the tag line of what the song
// was filed under (MTags). It answers "is this file in the library, and where would it go"
// by binary search, and lets a song be taken out of the tree by the labels it was filed
// under. Stored as Jukovant.jvfls (the paths) and Jukovant.jvtgs (the tag lines), each one
// string array in the framework's archive form; entry i of one belongs to entry i of the
// other. A list whose adds all have an empty genre is a plain sorted set of paths.
//
// Changes wait until merge(): added paths beside the sorted list (AddedFiles), removed ones
// marked in it. So a batch of k changes to a list of n paths costs one sort of k and one pass
// over n, where a sorted insert each would move the list's tail k times. contains(), getSong()
// and getSize() see what waits; every member that answers with a position, and saving,
// merges first.
//
// One thread at a time; while changes wait, a const member may merge them too. The library
// merges at the end of each batch and after each change outside one (MDatabase), so threads
// that only read it never meet waiting changes.
#pragma once

#include <vector>

#include "library/AddedFiles.h"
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

    // Whether the path is in the list, counting the changes that wait.
    bool contains(const CString& path) const;
    // 1 and the path's index when it is in the list; 0 and the index where it would go.
    BOOL find(const CString& path, int& index) const;
    // Adds the path and, when genre is not empty, the tag line of the five fields; false when
    // the path is there already.
    bool add(const CString& path, const CString& genre, const CString& artist, const CString& album,
             const CString& title, const CString& length);
    // false when the path is not there.
    bool remove(const CString& path);
    // Brings the changes that wait into the sorted list.
    void merge() const;
    // A new song with "TCON", "TPE1", "TALB", "TIT2", "FILE" and "TLEN" from the path's tag
    // line; an empty song for a path that is not in the list.
    SongPtr getSong(const CString& path) const;
    // The path at index; "" outside 0 to getSize() - 1.
    CString getAt(int index) const;
    int getSize() const { return paths.GetSize() - removedCount + added.size(); }
    // The sorted paths and their tag lines (none in a plain set of paths).
    const CStringArray& getPaths() const;
    const CStringArray& getTagLines() const;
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
    // Takes over the lists other holds after its read(), with its count; other is left
    // empty. For a list with no changes waiting.
    void takeLoaded(MFiles& other);

    CString fileListPath;
    CString folder;
    CString tagLinesPath;
    int count = 0;

private:
    // The binary search of find over the sorted list alone, where a removed path still is.
    BOOL search(const CString& path, int& index) const;
    bool isRemoved(int index) const {
        return removedCount > 0 && removed[static_cast<size_t>(index)];
    }
    // Changes wait only while the list keeps one tag line beside every path, or none at all:
    // then the merge sets each line beside its path. A list that mixes the two takes each
    // change at once, and its lines fall where single inserts always put them.
    bool regular() const {
        return tagLines.GetSize() == 0 || tagLines.GetSize() == paths.GetSize();
    }
    void insertAt(int index, const CString& path, const CString& line, bool hasLine);
    void removeAt(int index);
    // Drops the removed entries from the sorted list, keeping its order.
    void dropRemoved() const;

    mutable CStringArray paths;
    mutable CStringArray tagLines;
    mutable AddedFiles added;
    // Entries of paths removed since the last merge (sized on the first one).
    mutable std::vector<bool> removed;
    mutable int removedCount = 0;
};
