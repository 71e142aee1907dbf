/*
 * Translates between tag keys and a format's own field names, and works out which comments a write
 * leaves in the file. The add functions fill the two maps, one for each direction, before any
 * lookup. For a read, storeField() takes one field at a time and feeds the record, the counts and
 * the texts as the record's switches ask. For a write, mergeComments() compares old comments and
 * record by tag key, so different names for one key count as one field.
 */
#include "JVTag/MappedTagHandler.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "JVTag/JVTag.h"
#include "JVTag/VorbisCommentValues.h"
#include "util/NumberText.h"
#include "util/String.h"

// Reads without translation, so values are filed under the format's names. The switch is cleared
// only after the returned text has been copied.
CString MappedTagHandler::getInfo(JVTag& tag, const CString& path) const {
    TagSwitch collect(tag.collectInfo);
    read(tag, path, 0);
    return tag.infoText;
}

CString MappedTagHandler::getComments(JVTag& tag, double* gain, const CString& path) const {
    {
        TagSwitch collect(tag.collectComments);
        read(tag, path, 0);
    }
    // The read above left keys untranslated, so the gain is found under its format name. atof()
    // stops at the unit, so "-6.20 dB" gives -6.2; without the field *gain keeps its value.
    const CString replayGain = tag.get("REPLAYGAIN_TRACK_GAIN");
    if (!replayGain.IsEmpty() && gain)
        *gain = std::atof(replayGain);
    return tag.commentText;
}

// An empty result and an unknown key differ: with the Vorbis names "tpe1" gives "ARTIST", "TLEN"
// gives "" (not written), and an unmapped key comes back as it was passed.
CString MappedTagHandler::toFormatKey(const CString& key) const {
    CString format;
    if (tagToFormat.lookup(key, format))
        return format;
    return tagToFormat.lookup(String::toUpper(key), format) ? format : key;
}

// Where names ignore case, "artist" becomes "ARTIST" and then, with convertKeys, "TPE1". An
// unmapped name also comes back upper-cased, so formatToTag needs upper-case names for such
// formats.
CString MappedTagHandler::tagKeyOf(const CString& key, int convertKeys) const {
    const CString name = namesIgnoreCase ? String::toUpper(key) : key;
    CString tagKey;
    return convertKeys && formatToTag.lookup(name, tagKey) ? tagKey : name;
}

void MappedTagHandler::addKey(const char* tagKey, const char* formatName, bool readBack) {
    tagToFormat.set(tagKey, formatName);
    if (readBack)
        formatToTag.set(formatName, tagKey);
}

void MappedTagHandler::addVorbisCommentKeys() {
    addKey("TCON", "GENRE", true);
    addKey("TPE1", "ARTIST", true);
    addKey("TALB", "ALBUM", true);
    addKey("TIT2", "TITLE", true);
    addKey("TRCK", "TRACKNUMBER", true);
    addKey("TYER", "DATE", true);
    // One way only: COMM is written as COMMENTS, but a COMMENTS field read from a file keeps that
    // name.
    addKey("COMM", "COMMENTS", false);
    // The empty name makes mergeComments() skip these keys, so they never become comments.
    addKey("TLEN", "", false);
    addKey("FILE", "", false);
}

// Lets a further name be read as tagKey without changing the name that a write uses.
void MappedTagHandler::addReadOnlyKey(const char* formatName, const char* tagKey) {
    formatToTag.set(formatName, tagKey);
}

void MappedTagHandler::storeField(JVTag& tag, const CString& name, const CString& value,
                                  int convertKeys) const {
    const CString key = tagKeyOf(String::toUpper(name), convertKeys);
    // Empty values are dropped here, so they are neither counted nor added to the texts.
    if (key.IsEmpty() || value.IsEmpty())
        return;
    tag.set(key, value);
    if (tag.countMap && JVTag::isBasicKey(key)) {
        tag.countMap->set(key, IntToString(std::atoi(tag.countMap->get(key)) + 1));
    }
    if (tag.collectInfo)
        tag.infoText += name + " = " + value + "\r\n";
    if (tag.collectComments &&
        (key.CompareNoCase("DESCRIPTION") == 0 || key.CompareNoCase("COMMENTS") == 0)) {
        tag.commentText += value + " ";
    }
}

bool MappedTagHandler::mergeComments(JVTag& tag, const CStringList& oldEntries,
                                     CStringArray& entries) const {
    entries.RemoveAll();
    // Entries stay empty; a file without comments reports no change.
    if (tag.deleteWholeTag)
        return !oldEntries.IsEmpty();
    std::set<std::string> deleted;
    CString name, flag;
    for (POSITION pos = tag.deleteKeys.first(); pos;) {
        tag.deleteKeys.next(pos, name, flag);
        // Held as tag keys, so "TPE1" and "artist" both delete the same field.
        deleted.insert(toTagKey(name).str());
    }
    // What the file reads for each field now.
    std::map<std::string, std::vector<CString>> values;
    for (POSITION pos = oldEntries.GetHeadPosition(); pos;) {
        const CString& entry = oldEntries.GetNext(pos);
        std::vector<CString>& field = values[toTagKey(entryName(entry)).str()];
        if (!entryValue(entry).IsEmpty())
            field.push_back(entryValue(entry));
    }
    // The fields the record changes, each with the one comment it becomes ("" for none).
    // Keys stored by the console tool keep their own case, so values are fetched by the
    // exact key rather than through the record's upper-casing get().
    std::map<std::string, CString> changed;
    CStringList keys;
    tag.getKeys(keys);
    for (POSITION pos = keys.GetHeadPosition(); pos;) {
        const CString& key = keys.GetNext(pos);
        const CString format = toFormatKey(key);
        if (format.IsEmpty())
            continue;
        // Goes through the format name because the way back may differ: COMM becomes COMMENTS,
        // which stays COMMENTS, the key its old comments are filed under. Looking for COMM itself
        // would miss them.
        const CString field = toTagKey(format);
        const CString value = tag.KVMap::get(key);
        // A deletion wins over a value the record still holds for that field.
        if (deleted.count(field.str()) ||
            value == VorbisCommentValues::reading(field, values[field.str()])) {
            continue;
        }
        changed[field.str()] = value.IsEmpty() ? CString() : format + "=" + value;
    }
    // Every other comment keeps its name and its place; a changed field takes the place of
    // its first comment, a new one goes last.
    bool differs = !changed.empty();
    for (POSITION pos = oldEntries.GetHeadPosition(); pos;) {
        const CString& entry = oldEntries.GetNext(pos);
        const std::string field = toTagKey(entryName(entry)).str();
        const auto change = changed.find(field);
        // With ARTIST=A, TITLE=T, ARTIST=B in the file and C in the record, the first ARTIST
        // becomes ARTIST=C and empties the change, so the second adds nothing. The result is
        // ARTIST=C, TITLE=T.
        if (change != changed.end()) {
            if (!change->second.IsEmpty())
                entries.Add(change->second);
            change->second.Empty();  // placed
        } else if (deleted.count(field)) {
            // Set only when the file really holds the field, so deleting an absent one is no
            // change.
            differs = true;
        } else {
            entries.Add(entry);
        }
    }
    // What is still unplaced is new to the file, and is added in the order of the tag keys.
    for (const auto& [field, entry] : changed) {
        if (!entry.IsEmpty())
            entries.Add(entry);
    }
    return differs;
}

CString MappedTagHandler::entryName(const CString& entry) {
    return String::field(entry, "=", 1);
}

CString MappedTagHandler::entryValue(const CString& entry) {
    // An entry without '=' is all name.
    return entry.Find('=') < 0 ? CString() : String::Extract(entry, "=", "");
}
