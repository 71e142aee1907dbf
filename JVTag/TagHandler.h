// One audio format's tag reader and writer. Handlers are process-wide objects registered
// under their file extension (TagRegistry) and shared by every JVTag record; they are used
// from one thread at a time. Results: 1 success, 0 failure (reason in the log).
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class JVTag;

class TagHandler {
public:
    TagHandler() = default;
    TagHandler(const TagHandler&) = delete;
    TagHandler& operator=(const TagHandler&) = delete;
    virtual ~TagHandler() = default;

    // Fills tag from the file; convertKeys 1 stores tag keys, 0 the format's own names.
    virtual int read(JVTag& tag, CString& path, int convertKeys) = 0;
    virtual int write(JVTag& tag, CString& path) = 0;
    // The comment text; gain receives the track's ReplayGain in dB when the file has one.
    virtual CString getComments(JVTag& tag, double* gain, CString& path) = 0;
    // Every field, one "name = value\r\n" line each.
    virtual CString getInfo(JVTag& tag, CString& path) = 0;
    virtual CString toFormatKey(CString& key) = 0;
    virtual CString toTagKey(CString& key) = 0;
    // On 1, *data is a new[] block of *len bytes that the caller deletes. The base looks for
    // a picture file in the track's folder.
    virtual int getArt(JVTag& tag, CString& path, BYTE** data, int* len, CString& name);
    // Stores the picture in the file's tag at once. The base does nothing and returns 0.
    virtual int setArt(JVTag& tag, CString& path, BYTE** data, int* len);
};

// The picture file of the track's folder: folder.jpg, cover.jpg, then name + ".jpg".
int findFolderArt(JVTag& tag, CString& path, BYTE** data, int* len, CString& name);
