// A field named by several Vorbis comments (two ARTIST comments, say) reads as one text,
// because a record keeps one text a field: the values in the file's order, each distinct
// value once, joined with "; ". The track number and the date take their first value
// alone, as they are read as one number. The FLAC and Ogg Vorbis readers gather their
// comments here; their writers use keepSeparateValues so that a record read and written
// back leaves such a field's comments as they were instead of one joined comment.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/CStringList.h"

class JVTag;
class TagHandler;

class VorbisCommentValues {
public:
    // One value of the field stored under key (a tag key, or the field's name when keys are
    // not translated). Empty keys and values are left out, as the record leaves them out.
    void add(const CString& key, const CString& value);
    // Sets each gathered field of the record to its reading.
    void store(JVTag& tag) const;

    // The text the values of key read as.
    static CString reading(const CString& key, const std::vector<CString>& values);

    // entries are the "NAME=value" comments a write is about to leave in the file, oldEntries
    // the file's comments now. A field the file names more than once whose single new entry
    // holds just the reading of its old comments is given back its old comments, in place.
    static void keepSeparateValues(const TagHandler& handler, const CStringList& oldEntries,
                                   CStringArray& entries);

private:
    // The values of each key, keys in the order they first appear.
    std::vector<std::pair<CString, std::vector<CString>>> fields_;
    std::unordered_map<std::string, size_t> index_;  // a key's place in fields_
};
