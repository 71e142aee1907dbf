// Base of the handlers whose formats name their fields in their own way (Vorbis comments,
// WMA attributes): the two translation maps (filled by the constructor, read only after),
// the translation of a read's field names, the info and
// comment texts built from a read with translation off, and the rule by which a write merges
// the record into the file's old comments.
#pragma once

#include "JVTag/TagHandler.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"
#include "util/KVMap.h"

class MappedTagHandler : public TagHandler {
public:
    CString getComments(JVTag& tag, double* gain, const CString& path) const override;
    CString getInfo(JVTag& tag, const CString& path) const override;
    // The format's name for a tag key ("" for keys never written); unknown keys unchanged.
    // Tag keys are matched ignoring case, so "tpe1" finds the name of "TPE1".
    CString toFormatKey(const CString& key) const override;
    // The tag key for a format name; unknown names unchanged. Where the format's names
    // ignore case (Vorbis comments), names are upper-cased first, so that "artist" and
    // "ARTIST" name one field and can never both be written.
    CString toTagKey(const CString& key) const override { return tagKeyOf(key, 1); }

protected:
    // Maps tagKey to formatName for writing and, with readBack, formatName to tagKey.
    void addKey(const char* tagKey, const char* formatName, bool readBack);
    void addReadOnlyKey(const char* formatName, const char* tagKey);
    // The Vorbis comment names of the Ogg and FLAC handlers.
    void addVorbisCommentKeys();
    // toTagKey when convertKeys is 1; else the name (upper-cased where names ignore case).
    CString tagKeyOf(const CString& name, int convertKeys) const;
    // A reader's bookkeeping for one field of the file: the record (translated when
    // convertKeys is 1), the counting map, and the info and comment texts.
    void storeField(JVTag& tag, const CString& name, const CString& value, int convertKeys) const;
    // The comments a write leaves in the file, as "NAME=value" entries; none when the whole
    // tag is deleted. Every comment the edit does not touch keeps its name, case and place. A
    // field the record holds with the text the file reads for it (several comments read
    // joined) is left as it is; a field it holds with another text becomes one comment under
    // the format's name, in the place of the field's first comment (last for a new field),
    // and an empty text removes it. Fields named in deleteKeys (by tag key or by comment
    // name, without regard to case where names ignore it) are removed. Whether the comments
    // changed.
    bool mergeComments(JVTag& tag, const CStringList& oldEntries, CStringArray& entries) const;

    static CString entryName(const CString& entry);
    static CString entryValue(const CString& entry);

    // Only contains() and getKeys() are used once the constructor is done: they never
    // change the map, so threads share it safely.
    KVMap formatToTag;
    KVMap tagToFormat;
    bool namesIgnoreCase = true;
};
