// The tag record of one audio file: a map from tag key (upper case) to text, with the file's
// path, the format handler chosen by the path's extension, and switches that change what a
// read collects or what a write does. Tag keys are ID3v2 frame names everywhere: TIT2 title,
// TPE1 artist, TALB album, TCON genre, TRCK track, TYER year, COMM comment, TLEN length in
// milliseconds, FILE path.
//
// Operations taking a path use a non-empty argument (and keep it), else the stored path;
// with neither, or with no handler for the extension, they fail (0 or "").
#pragma once

#include "JVTag/TagHandler.h"
#include "platform/CStringList.h"
#include "util/KVMap.h"

class JVTag : public KVMap {
public:
    JVTag() { reset(); }
    explicit JVTag(const CString& path) : path(path) { reset(); }

    void set(const CString& key, const CString& value) override;
    CString get(const CString& key) override;

    int read(CString path, int convertKeys);
    int write();
    CString getComments(CString path, double* gain);
    CString getInfo(CString path);
    void getInfoLines(CString path, CStringList& lines);
    int getArt(CString path, BYTE** data, int* len, CString name);
    int hasMultipleValues(CString path);
    void setMessage(const CString& text);
    void getDeleteKeys(CStringList& keys);
    static int getExtensions(CStringList& list);
    static int isBasicKey(const CString& key);
    static TagHandler* getHandler(const CString& path);

    // Used by the console tool only.
    int setArt(CString path, BYTE** data, int* len);
    CString convertKey(CString key);
    void setVal(CString key, const CString& value);

    const CString& getPath() const { return path; }

    KVMap* countMap = nullptr;  // attached for one read by hasMultipleValues; not owned
    int rawFrames = 0;          // mp3: every ID3 frame under its own identifier
    int collectInfo = 0;        // readers append "name = value\r\n" lines to infoText
    int collectComments = 0;    // readers append comment values and a blank to commentText
    CString infoText;
    CString commentText;
    int deleteWholeTag = 0;  // a write removes the whole tag
    KVMap deleteKeys;        // format field names to delete in the next write, value "1"
    CString message;         // a note for the user left by a reader
    int hasMessage = 0;

private:
    void reset();
    // Applies the path rule; false when the operation has no file or no handler.
    bool prepare(const CString& argument);

    CString path;
    TagHandler* handler = nullptr;
};
