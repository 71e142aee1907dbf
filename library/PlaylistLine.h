// One line of an m3u playlist file and the file it names. Playlists are written as UTF-8
// text with CRLF line ends and one absolute path a line, the form other players read too. A
// path that a line cannot hold as it is (a line end or another control byte in it, bytes that
// are not UTF-8, white space at its end) is written as a file:// URL instead, which other
// players read as well and which reads back as the very same path.
//
// Reading follows the usual m3u rules: blank lines and lines starting with '#' (comments
// and extended-m3u directives) name nothing, and a relative line names a file relative to
// the folder of the playlist file, never to the program's current folder.
#pragma once

#include "platform/CString.h"

class PlaylistLine {
public:
    enum class Kind {
        kNothing,  // blank, a comment or a directive
        kFile,     // path holds the file the line names
        kUnusable  // reason says why the line names no local file
    };

    // The line (without its line end) that names path; false when path is not absolute, so
    // that no line of a saved playlist depends on the folder it is read from.
    static bool encode(const CString& path, CString& line);
    // What a line of a playlist file in folder names.
    static Kind decode(const CString& line, const CString& folder, CString& path, CString& reason);

private:
    static bool needsUrl(const CString& path);
    static CString toUrl(const CString& path);
    static bool fromUrl(const CString& url, CString& path, CString& reason);
    static CString resolve(const CString& line, const CString& folder);
};
