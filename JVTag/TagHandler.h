// One audio format's tag reader and writer. Handlers are process-wide objects registered
// under their file extension (TagRegistry) and shared by every JVTag record. They hold no
// state of a call: everything a call needs comes with it (the record, the path, the key
// switch), so any number of threads may use one handler at once, each with its own record.
// Results: 1 success, 0 failure; a failure logs its reason and leaves it in the record
// (JVTag::lastError).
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
    virtual int read(JVTag& tag, const CString& path, int convertKeys) const = 0;
    virtual int write(JVTag& tag, const CString& path) const = 0;
    // The comment text; gain receives the track's ReplayGain in dB when the file has one.
    virtual CString getComments(JVTag& tag, double* gain, const CString& path) const = 0;
    // Every field, one "name = value\r\n" line each.
    virtual CString getInfo(JVTag& tag, const CString& path) const = 0;
    virtual CString toFormatKey(const CString& key) const = 0;
    virtual CString toTagKey(const CString& key) const = 0;
    // On 1, *data is a new[] block of *len bytes that the caller deletes. The base looks for
    // a picture file in the track's folder.
    virtual int getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
                       const CString& name) const;
    // Stores the picture in the file's tag at once. The base stores nothing and returns 0
    // with the reason.
    virtual int setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const;
};

// The picture file of the track's folder: folder.jpg, cover.jpg, then name + ".jpg".
int findFolderArt(JVTag& tag, const CString& path, BYTE** data, int* len, const CString& name);
