// The tag record of one audio file: a map from tag key (upper case) to text, with the file's
// path, the format handler chosen by the path's extension, and switches that change what a
// read collects or what a write does. Tag keys are ID3v2 frame names everywhere: TIT2 title,
// TPE1 artist, TALB album, TCON genre, TRCK track, TYER year, COMM comment, TLEN length in
// milliseconds, FILE path.
//
// Operations taking a path use a non-empty argument (and keep it), else the stored path;
// with neither, or with no handler for the extension, they fail (0 or "").
//
// A record serves one thread at a time; records of their own let threads read and write
// tags at once. A failed operation leaves its reason in lastError() (the last failure's,
// kept until another failure replaces it).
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

    int read(const CString& path, int convertKeys);
    int write();
    CString getComments(const CString& path, double* gain);
    CString getInfo(const CString& path);
    void getInfoLines(const CString& path, CStringList& lines);
    int getArt(const CString& path, BYTE** data, int* len, const CString& name);
    int hasMultipleValues(const CString& path);
    void setMessage(const CString& text);
    void getDeleteKeys(CStringList& keys);
    static int getExtensions(CStringList& list);
    static int isBasicKey(const CString& key);
    static const TagHandler* getHandler(const CString& path);

    // Used by the console tool only.
    int setArt(const CString& path, BYTE** data, int* len);
    CString convertKey(const CString& key);
    void setVal(const CString& key, const CString& value);

    const CString& getPath() const { return path; }
    // Why the last failed operation failed; "" while none has.
    const CString& lastError() const { return error; }
    // Logs reason, keeps it as lastError() and returns 0, the failure result.
    int fail(const CString& reason);

    KVMap* countMap = nullptr;  // attached for one read by hasMultipleValues; not owned
    int rawFrames = 0;          // mp3: every ID3 frame under its own identifier
    int collectInfo = 0;        // readers append "name = value\r\n" lines to infoText
    int collectComments = 0;    // readers append comment values and a blank to commentText
    CString infoText;
    CString commentText;
    int deleteWholeTag = 0;  // a write removes the whole tag
    // Fields to delete in the next write, value "1": by tag key or by the format's name.
    KVMap deleteKeys;
    // Set by a write that found the file already holding every value: nothing was written,
    // and the write returned 1.
    int unchanged = 0;
    // How a handler ends a write that would change nothing: a deletion of fields or of a tag
    // the file does not hold fails (0, the reason naming who and path); anything else sets
    // unchanged and gives 1.
    int nothingToChange(const CString& who, const CString& path);
    CString message;  // a note for the user left by a reader
    int hasMessage = 0;
    // What the last read of a damaged file had to pass over, for the user ("" after a read
    // of a whole file); noteDamage logs it too.
    CString damage;
    void noteDamage(const CString& what);

private:
    void reset();
    // Applies the path rule; false when the operation has no file or no handler.
    bool prepare(const CString& argument);

    CString path;
    const TagHandler* handler = nullptr;
    CString error;
};

// Sets one of a record's switches (rawFrames, collectInfo, collectComments) for the length
// of one read; every way out clears it again.
class TagSwitch {
public:
    explicit TagSwitch(int& flag) : flag_(flag) { flag_ = 1; }
    TagSwitch(const TagSwitch&) = delete;
    TagSwitch& operator=(const TagSwitch&) = delete;
    ~TagSwitch() { flag_ = 0; }

private:
    int& flag_;
};
