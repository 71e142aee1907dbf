// A field named by several Vorbis comments (two ARTIST comments, say) reads as one text,
// because a record keeps one text a field: the values in the file's order, each distinct
// value once, joined with "; ". The track number and the date take their first value
// alone, as they are read as one number. The FLAC and Ogg Vorbis readers gather their
// comments here; their writers compare a record's text with reading() and leave a field
// whose text did not change as it was, instead of one joined comment.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/CString.h"

class JVTag;

class VorbisCommentValues {
public:
    // One value of the field stored under key (a tag key, or the field's name when keys are
    // not translated). Empty keys and values are left out, as the record leaves them out.
    void add(const CString& key, const CString& value);
    // Sets each gathered field of the record to its reading.
    void store(JVTag& tag) const;

    // The text the values of key read as.
    static CString reading(const CString& key, const std::vector<CString>& values);

private:
    // The values of each key, keys in the order they first appear.
    std::vector<std::pair<CString, std::vector<CString>>> fields_;
    std::unordered_map<std::string, size_t> index_;  // a key's place in fields_
};
