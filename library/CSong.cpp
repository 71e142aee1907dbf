#include "library/CSong.h"

#include <cstring>
#include <string>

#include "util/TextFold.h"

CSong::CSong(const SongPtr& other) {
    CString key;
    CString value;
    const CMapStringToString& from = other->map;
    for (POSITION pos = from.GetStartPosition(); pos;) {
        from.GetNextAssoc(pos, key, value);
        set(key, value);
    }
}

namespace {

// A text up to its first zero byte: the text itself when it holds none.
bool endsAtZero(const CString& text) {
    return std::strlen(text.c_str()) == static_cast<size_t>(text.GetLength());
}

}  // namespace

int CSong::set(const CString& key, const CString& value) {
    // A text that begins with a zero byte has a length but would be cut to nothing, so it is
    // refused like an empty one.
    if (key.IsEmpty() || value.IsEmpty() || key[0] == '\0' || value[0] == '\0')
        return 0;
    // Both end at their first zero, as record texts do; a key holding one more would not
    // fit its record.
    CString& stored = endsAtZero(key) ? map[key] : map[CString(key.c_str())];
    stored = endsAtZero(value) ? value : CString(value.c_str());
    return 0;
}

CString CSong::get(const CString& key, BOOL unknownIfEmpty) const {
    return value(key, unknownIfEmpty);
}

const CString& CSong::value(const char* key, BOOL unknownIfEmpty) const {
    static const CString none;
    static const CString unknown(kUnknown);
    // A hit is never empty, because set() stores no empty value.
    if (const CString* stored = map.PLookup(key))
        return *stored;
    if (unknownIfEmpty && (std::strcmp(key, "TCON") == 0 || std::strcmp(key, "TPE1") == 0 ||
                           std::strcmp(key, "TALB") == 0 || std::strcmp(key, "TIT2") == 0))
        return unknown;
    return none;
}

CString CSong::shownTitle(const CString& title, const CString& file) {
    // Only a title equal to the path is shortened: "/music/a.b.mp3" becomes "a.b".
    if (title.IsEmpty() || title != file)
        return title;
    const std::string& path = file.str();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".mp3" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // A path ending in a slash leaves no name, so the title is returned as it is.
    return name.empty() ? title : CString(name.c_str());
}

CString CSong::shownTitle() const {
    return shownTitle(get("TIT2", TRUE), get("FILE", FALSE));
}

CString CSong::description() const {
    return shownTitle() + " by " + get("TPE1", TRUE) + " on " + get("TALB", TRUE) + " in " +
           get("TCON", TRUE);
}

int CSong::remove(const CString& key) {
    return map.RemoveKey(key) ? 0 : -1;
}

BOOL CSong::contains(const CString& word) const {
    const std::string folded = TextFold::fold(word.c_str());
    for (const char* key : {"TIT2", "TALB", "TPE1", "TCON"}) {
        CString value;
        // Read from the map rather than through get(), so that a search for "unknown" does not
        // find songs merely lacking a tag.
        if (!map.Lookup(key, value))
            continue;
        if (TextFold::fold(value.c_str()).find(folded) != std::string::npos)
            return 1;
    }
    return 0;
}

// Self-check of the song record's set, get and remove.

#include "selfcheck/SelfCheck.h"

namespace {

class CSongCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        SongPtr song(new CSong);
        song->set("lone", "val");
        song->set("ltwo", "val");
        song->set("label3", "val3");
        const CString Val1 = song->get("lone", TRUE);
        const CString Val2 = song->get("ltwo", TRUE);
        const CString Val3 = song->get("label3", TRUE);
        // Equality alone would also hold if each get() returned the same text; the next check
        // rules that out.
        SELF_CHECK(result, Val1 == Val2, "Val1 == Val2");
        SELF_CHECK(result, Val1 != Val3, "Val1 != Val3");
        song->remove("lone");
        song->remove("ltwo");
        song->remove("label3");
        // The " unknown" stand-in is only for the four main keys.
        const CString Val4 = song->get("lone", TRUE);
        SELF_CHECK(result, Val4 == "", "Val4 == \"\"");
    }
};

CSongCheck cSongCheck("CSongFunctions");

}  // namespace
