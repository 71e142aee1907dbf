/*
 * Gives one file's tag a single interface, whatever its format. The file operations run prepare()
 * first, which settles the path and the handler, and then pass the record itself to that handler,
 * which finds the switches there and leaves its results there. Results travel as return values,
 * with 0 or an empty string for failure and the reason kept in error. Keys go through set() and
 * get() in upper case, while setVal() stores them as translated.
 */
#include "JVTag/JVTag.h"

#include <cstdlib>

#include "JVTag/TagRegistry.h"
#include "util/FExtension.h"
#include "util/Logger.h"
#include "util/String.h"

// Called from the constructors, so it must leave path alone: one of them has already stored it.
void JVTag::reset() {
    handler = nullptr;
    countMap = nullptr;
    rawFrames = 0;
    collectInfo = 0;
    collectComments = 0;
    deleteWholeTag = 0;
    hasMessage = 0;
}

void JVTag::set(const CString& key, const CString& value) {
    KVMap::set(String::toUpper(key), value);
}

CString JVTag::get(const CString& key) {
    return KVMap::get(String::toUpper(key));
}

// A handler once found is kept for later calls, while a failed lookup is tried again on the next
// one. Failures here set error without logging, unlike fail().
bool JVTag::prepare(const CString& argument) {
    if (!argument.IsEmpty())
        path = argument;
    if (path.IsEmpty()) {
        error = "no file given";
        return false;
    }
    if (!handler)
        handler = getHandler(path);
    if (!handler)
        error = "no tag handler for " + path;
    return handler != nullptr;
}

int JVTag::fail(const CString& reason) {
    logger.log(reason);
    error = reason;
    return 0;
}

// The old damage note is cleared before anything can fail, so it cannot be taken for a result of
// this read.
int JVTag::read(const CString& argument, int convertKeys) {
    damage = CString();
    if (!prepare(argument))
        return 0;
    return handler->read(*this, path, convertKeys);
}

void JVTag::noteDamage(const CString& what) {
    logger.log(what);
    damage = what;
}

// Cleared first, so that a 1 left by an earlier write does not outlive it. The empty argument
// selects the stored path.
int JVTag::write() {
    unchanged = 0;
    if (!prepare(""))
        return 0;
    return handler->write(*this, path);
}

// A requested deletion that found nothing is a failure, but values that already match are a
// success. The whole-tag case is tested first, so it decides the message when both kinds of
// deletion are set.
int JVTag::nothingToChange(const CString& who, const CString& path) {
    if (deleteWholeTag)
        return fail(who + ": " + path + " has no tag to delete");
    if (deleteKeys.count() > 0)
        return fail(who + ": " + path + " holds none of the fields to delete");
    unchanged = 1;
    return 1;
}

CString JVTag::getComments(const CString& argument, double* gain) {
    if (!prepare(argument))
        return CString();
    return handler->getComments(*this, gain, path);
}

CString JVTag::getInfo(const CString& argument) {
    if (!prepare(argument))
        return CString();
    return handler->getInfo(*this, path);
}

// Every line of the text ends in "\r\n", so the last field is the empty rest, and the loop stops
// before it.
void JVTag::getInfoLines(const CString& argument, CStringList& lines) {
    const CString text = getInfo(argument);
    const int n = String::fieldCount(text, "\r\n");
    for (int i = 1; i < n; ++i) lines.AddTail(String::field(text, "\r\n", i));
}

int JVTag::getArt(const CString& argument, BYTE** data, int* len, const CString& name) {
    if (!prepare(argument))
        return 0;
    return handler->getArt(*this, path, data, len, name);
}

int JVTag::setArt(const CString& argument, BYTE** data, int* len) {
    if (!prepare(argument))
        return 0;
    return handler->setArt(*this, path, data, len);
}

// Counts how often each basic key occurs in one read. Two ARTIST comments in a format that maps
// them to TPE1 bring that count to 2, and the result is 1. The read also fills this record, and if
// it fails, only the fields counted so far matter.
int JVTag::hasMultipleValues(const CString& argument) {
    if (!prepare(argument))
        return 0;
    KVMap counts;
    {
        countMap = &counts;
        TagSwitch raw(rawFrames);
        read(path, 1);
        // Detached before counts goes out of scope, or later reads would write through a dangling
        // pointer.
        countMap = nullptr;
    }
    CStringList basic;
    TagRegistry::instance().getBasicKeys(basic);
    for (POSITION pos = basic.GetHeadPosition(); pos;) {
        if (std::atoi(counts.get(basic.GetNext(pos))) > 1)
            return 1;
    }
    return 0;
}

void JVTag::setMessage(const CString& text) {
    message = text;
    hasMessage = 1;
}

// Appends to keys without emptying it first; the flag values are dropped.
void JVTag::getDeleteKeys(CStringList& keys) {
    CString key, value;
    for (POSITION pos = deleteKeys.first(); pos;) {
        deleteKeys.next(pos, key, value);
        keys.AddTail(key);
    }
}

int JVTag::getExtensions(CStringList& list) {
    TagRegistry::instance().extensions(list);
    return 1;
}

int JVTag::isBasicKey(const CString& key) {
    return TagRegistry::instance().isBasicKey(key);
}

// Lower-casing lets "SONG.MP3" and "song.mp3" find the same handler. The result is null when none
// is registered.
const TagHandler* JVTag::getHandler(const CString& path) {
    return TagRegistry::instance().find(String::toLower(FExtension(path).ext()));
}

CString JVTag::convertKey(const CString& key) {
    if (!prepare(""))
        return key;
    return handler->toFormatKey(key);
}

// Bypasses set() so that a translated key keeps its case. Without a handler the key is stored as
// given.
void JVTag::setVal(const CString& key, const CString& value) {
    const CString tagKey = prepare("") ? handler->toTagKey(key) : key;
    KVMap::set(tagKey, value);
}

// Self-check of the facade on "../testdata/1.flac": its artist is rewritten with a time stamp,
// read back through a second facade, and restored.

#include "platform/CTime.h"
#include "selfcheck/SelfCheck.h"

namespace {

class JVTagCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        const CString path = "../testdata/1.flac";
        JVTag tag;
        tag.read(path, 1);
        const CString oldName = tag.get("TPE1");
        // The time stamp makes the name differ from one left by an earlier run, so a match shows
        // that this write reached the file.
        const CString name = "artist name " + CTime::GetCurrentTime().Format("%Y%m%d:%H%M%S ");
        BYTE* data = nullptr;
        int length = 0;
        const int r = tag.getArt(path, &data, &length, "test");
        // The picture buffer belongs to the caller; deleting null is harmless.
        delete[] data;
        SELF_CHECK(result, TRUE == r, "TRUE == r");
        tag.set("TPE1", name);
        tag.write();

        JVTag check;
        check.read(path, 1);
        const CString namecheck = check.get("TPE1");
        SELF_CHECK(result, name == namecheck, "name == namecheck");
        // Restored only over an artist this check wrote: a file it could not read or write is
        // left alone.
        if (namecheck == name) {
            check.set("TPE1", oldName);
            check.write();
        }
    }
};

JVTagCheck jvTagCheck("JVTag");

}  // namespace
