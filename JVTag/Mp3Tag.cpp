#include "JVTag/Mp3Tag.h"

#include <id3/tag.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "JVTag/FieldValues.h"
#include "JVTag/GenreTable.h"
#include "JVTag/Id3Helpers.h"
#include "JVTag/Id3Tag.h"
#include "JVTag/Id3TextCodec.h"
#include "JVTag/Id3v2Tag.h"
#include "JVTag/JVTag.h"
#include "JVTag/Mp3File.h"
#include "JVTag/Mp3TagEdit.h"
#include "util/Logger.h"
#include "util/String.h"

namespace {

using Frame = Id3v2Frames::Frame;

// One mp3 file opened for one operation: its bytes read once, its ID3v2 tag checked.
class Mp3Source {
public:
    // False (reason in error) when the file cannot be read or its ID3v2 tag is damaged.
    bool open(const CString& path) {
        if (!file.open(path)) {
            error = file.error();
            return false;
        }
        if (hasV2() && !v2.load(file.v2Tag())) {
            error = "damaged ID3v2 tag in " + path + ": " + v2.error();
            return false;
        }
        if (!v2.unconverted.empty())
            logger.log("Mp3Tag: ID3v2.2 frames without an ID3v2.3 form in", path + ":",
                       unconvertedList());
        return true;
    }
    // The ID3v2.2 frames that have no 2.3 form, "XYZ, CRM".
    CString unconvertedList() const {
        CString list;
        for (const std::string& id : v2.unconverted)
            list += (list.IsEmpty() ? "" : ", ") + CString(id.c_str());
        return list;
    }
    bool hasV2() const { return !file.v2Tag().empty(); }
    bool hasV1() const { return !file.v1Tag().empty(); }
    const MpegDuration::Result& duration() {
        if (!measured_) {
            duration_ = file.duration();
            measured_ = true;
        }
        return duration_;
    }
    // An mp3 file holds a tag or MPEG audio; anything else is no mp3 file.
    bool looksLikeMp3() { return hasV2() || hasV1() || duration().milliseconds >= 0; }
    bool parseV2(Id3Tag& tag) { return hasV2() && tag.parseV2(3, v2.frames); }
    bool parseV1(Id3Tag& tag) { return hasV1() && tag.parseV1(file.v1Tag()); }

    Mp3File file;
    Id3v2Tag v2;
    CString error;

private:
    MpegDuration::Result duration_;
    bool measured_ = false;
};

// The format of a file named .mp3 that holds another kind of audio the programs know, by
// its first bytes after any ID3v2 tag; null for anything else. An ID3v2 tag put in front of
// such a file is one more damage, so it is neither read nor written as mp3.
const char* otherFormat(Mp3File& file) {
    static const unsigned char kAsf[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    uint8_t head[16] = {};
    const size_t got = file.readAt(file.audioBegin(), head, sizeof head);
    if (got >= 4 && std::memcmp(head, "fLaC", 4) == 0)
        return "FLAC";
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return "Ogg";
    if (got == sizeof kAsf && std::memcmp(head, kAsf, sizeof kAsf) == 0)
        return "Windows Media (ASF)";
    return nullptr;
}

// Opens the file for an operation; the record gets the reason when it cannot be used.
bool openSource(Mp3Source& source, const CString& path, JVTag& tag) {
    if (!source.open(path))
        return tag.fail("Mp3Tag: " + source.error);
    if (const char* format = otherFormat(source.file))
        return tag.fail("Mp3Tag: " + path + " holds " + format +
                        " audio, not MPEG audio: its name says mp3; it is left as it is");
    if (!source.looksLikeMp3())
        return tag.fail("Mp3Tag: neither MPEG audio nor an ID3 tag in " + path);
    return true;
}

// The edit a write starts from: the ID3v2 tag in the version it is written back in (a 2.4
// tag as 2.4, the others as 2.3), the ID3v1 tag as it is. False (the reason in the record)
// when the tag cannot be written back whole.
bool startEdit(Mp3Source& source, const CString& path, JVTag& tag,
               std::optional<Mp3TagEdit>& edit) {
    if (!source.v2.unconverted.empty())
        return tag.fail("Mp3Tag: the ID3v2.2 frames " + source.unconvertedList() + " of " + path +
                        " have no ID3v2.3 form; the tag is left as it is");
    const bool is24 = source.v2.storedMajor == 4;
    edit.emplace(is24 ? 4 : 3, is24 ? source.v2.frames24 : source.v2.frames, source.file.v1Tag());
    return true;
}

// The values of a text frame's contents: the texts between its terminators.
std::vector<std::string> frameValues(const Frame& frame) {
    if (frame.flags & Id3v2Tag::kEncrypted)
        return {};
    return Id3TextCodec::textValues(
        std::string_view(frame.data)
            .substr((frame.flags & Id3v2Tag::kGrouped) && !frame.data.empty() ? 1 : 0));
}

// Every value of the text frames with the identifier, in the tag's order. A 2.4 tag's
// values come from the conversion, which keeps them apart.
std::vector<std::string> v2Values(const Id3v2Tag& v2, const char* id) {
    std::vector<std::string> values;
    if (v2.storedMajor == 4) {
        for (const auto& text : v2.textValues) {
            if (text.id == id)
                values.insert(values.end(), text.values.begin(), text.values.end());
        }
        return values;
    }
    for (const Frame& frame : v2.frames) {
        if (frame.id == id) {
            const std::vector<std::string> more = frameValues(frame);
            values.insert(values.end(), more.begin(), more.end());
        }
    }
    return values;
}

// The values that are not empty, each once, in their order.
std::vector<std::string> distinctValues(const std::vector<std::string>& values) {
    std::vector<std::string> kept;
    for (const std::string& value : values) {
        if (!value.empty() && std::find(kept.begin(), kept.end(), value) == kept.end())
            kept.push_back(value);
    }
    return kept;
}

// Several values of one field as one text: in the file's order, each once, joined by "; ".
CString joinedValues(const std::vector<std::string>& values) {
    return joinFieldValues(std::vector<CString>(values.begin(), values.end()));
}

// The artist: the lead artists, else the first of band, conductor and composer present.
CString v2Artist(const Id3v2Tag& v2) {
    for (const char* id : {"TPE1", "TPE2", "TPE3", "TCOM"}) {
        const CString artist = joinedValues(v2Values(v2, id));
        if (!artist.IsEmpty())
            return artist;
    }
    return CString();
}

// Several genres with each code given by its name ("Rock; Jazz"); one genre as the frame
// holds it ("(17)"), which the library names itself and a write keeps as it was.
CString v2Genre(const Id3v2Tag& v2, ID3_Tag* parsed) {
    const std::vector<std::string> texts = v2Values(v2, "TCON");
    std::vector<std::string> genres;
    for (const std::string& value : texts) {
        const std::vector<std::string> named = genreValues(value);
        genres.insert(genres.end(), named.begin(), named.end());
    }
    if (texts.size() <= 1 && distinctValues(genres).size() <= 1)
        return id3Genre(parsed);
    return joinedValues(genres);
}

// The first value of a 2.4 frame, "" when there is none: the 2.3 form of a frame with
// several track numbers or dates no longer holds the first apart.
std::string first24(const Id3v2Tag& v2, const char* id) {
    if (v2.storedMajor != 4)
        return std::string();
    const std::vector<std::string> values = v2Values(v2, id);
    return values.empty() ? std::string() : values.front();
}

CString v2Track(const Id3v2Tag& v2, ID3_Tag* parsed) {
    const std::string track = first24(v2, "TRCK");
    return track.empty() ? id3Track(parsed) : CString(track);
}

// The year of the first recording date of a 2.4 tag, else of the TYER frame.
CString v2Year(const Id3v2Tag& v2, ID3_Tag* parsed) {
    const std::string date = first24(v2, "TDRC");
    const bool year = date.size() >= 4 && std::all_of(date.begin(), date.begin() + 4,
                                                      [](char c) { return c >= '0' && c <= '9'; });
    return year ? CString(date.substr(0, 4)) : id3Year(parsed);
}

// The basic fields as the library reads them: the ID3v1 tag's, each replaced by the ID3v2
// tag's where that has one. Fields with several values give them all; year and track only
// the first. The ID3v1 tag is only parsed when the ID3v2 tag leaves a field empty.
void basicFields(Mp3Source& source, KVMap& out) {
    Id3Tag v2;
    source.parseV2(v2);
    const std::pair<const char*, CString> values[] = {
        {"TCON", v2Genre(source.v2, v2.get())},
        {"TPE1", v2Artist(source.v2)},
        {"TALB", joinedValues(v2Values(source.v2, "TALB"))},
        {"TIT2", joinedValues(v2Values(source.v2, "TIT2"))},
        {"TYER", v2Year(source.v2, v2.get())},
        {"TRCK", v2Track(source.v2, v2.get())}};
    const bool whole = std::all_of(std::begin(values), std::end(values),
                                   [](const auto& value) { return !value.second.IsEmpty(); });
    if (!whole) {
        Id3Tag v1;
        source.parseV1(v1);
        out.set("TCON", id3Genre(v1.get()));
        out.set("TPE1", id3Artist(v1.get()));
        out.set("TALB", id3Album(v1.get()));
        out.set("TIT2", id3Title(v1.get()));
        out.set("TYER", id3Year(v1.get()));
        out.set("TRCK", id3Track(v1.get()));
    }
    for (const auto& [key, value] : values) {
        if (!value.IsEmpty())
            out.set(key, value);
    }
}

}  // namespace

CString Mp3Tag::toTagKey(const CString& key) const {
    return String::toUpper(key);
}

CString Mp3Tag::getDuration(const CString& path) {
    Mp3File file;
    if (!file.open(path))
        return CString();
    return MpegDuration::text(file.duration());
}

int Mp3Tag::read(JVTag& tag, const CString& path, int) const {
    if (path.IsEmpty())
        return 0;
    Mp3Source source;
    if (!openSource(source, path, tag))
        return 0;
    // A note for the tag editor, which shows it before an edit.
    if (!source.v2.unconverted.empty())
        tag.setMessage("ID3v2.2 frames " + source.unconvertedList() +
                       " have no ID3v2.3 form: the tag cannot be written");
    else if (source.v2.storedMajor == 2)
        tag.setMessage("ID3v2.2 tag will be converted to ID3v2.3");
    if (!tag.rawFrames) {
        tag.set("TLEN", MpegDuration::text(source.duration()));
        basicFields(source, tag);
        return 1;
    }
    Id3Tag v1;
    source.parseV1(v1);
    dumpId3Frames(v1.get(), tag);
    if (KVMap* counts = tag.countMap) {
        // Only the ID3v2 frames are counted: the count of a key emptied reads as 0.
        CString key, value;
        for (POSITION pos = counts->first(); pos;) {
            counts->next(pos, key, value);
            counts->set(key, "");
        }
    }
    Id3Tag v2;
    source.parseV2(v2);
    dumpId3Frames(v2.get(), tag);
    return 1;
}

int Mp3Tag::write(JVTag& tag, const CString& path) const {
    if (path.IsEmpty())
        return tag.fail("Mp3Tag: no file given");
    Mp3Source source;
    if (!openSource(source, path, tag))
        return 0;
    if (tag.deleteWholeTag) {
        if (!source.hasV2() && !source.hasV1())
            return tag.fail("Mp3Tag: " + path + " has no tag to delete");
        if (!source.file.replaceTags("", ""))
            return tag.fail("Mp3Tag: " + source.file.error());
        return 1;
    }
    std::optional<Mp3TagEdit> edit;
    if (!startEdit(source, path, tag, edit))
        return 0;
    KVMap current;
    basicFields(source, current);
    CString key, value;
    for (POSITION pos = tag.first(); pos;) {
        tag.next(pos, key, value);
        if (!current.contains(key))
            current.set(key, joinedValues(v2Values(source.v2, key)));
    }
    CString refusal;
    if (!edit->apply(tag, current, refusal)) {
        if (!refusal.IsEmpty())
            return tag.fail("Mp3Tag: " + refusal + "; " + path + " is left as it is");
        return tag.nothingToChange("Mp3Tag", path);
    }
    std::string v2, v1;
    if (!edit->render(v2, v1))
        return tag.fail("Mp3Tag: the ID3v2 tag would be too large for " + path);
    if (!source.file.replaceTags(v2, v1))
        return tag.fail("Mp3Tag: " + source.file.error());
    return 1;
}

CString Mp3Tag::getComments(JVTag& tag, double* gain, const CString& path) const {
    if (path.IsEmpty())
        return CString();
    Mp3Source source;
    Id3Tag v2;
    if (source.open(path))
        source.parseV2(v2);
    else
        tag.fail("Mp3Tag: " + source.error);
    {
        TagSwitch collect(tag.collectComments);
        dumpId3Frames(v2.get(), tag);
    }
    const CString adjustment = tag.get("RVA2");
    if (!adjustment.IsEmpty() && gain)
        *gain = std::atof(adjustment);
    return tag.commentText;
}

CString Mp3Tag::getInfo(JVTag& tag, const CString& path) const {
    if (path.IsEmpty())
        return CString();
    Mp3Source source;
    Id3Tag v1, v2;
    if (source.open(path)) {
        source.parseV1(v1);
        source.parseV2(v2);
    } else {
        tag.fail("Mp3Tag: " + source.error);
    }
    TagSwitch collect(tag.collectInfo);
    tag.infoText += "id3v1 = \r\n";
    dumpId3Frames(v1.get(), tag);
    tag.infoText += "id3v2 = \r\n";
    dumpId3Frames(v2.get(), tag);
    if (!source.v2.unconverted.empty())
        tag.infoText += "ID3v2.2 frames not converted = " + source.unconvertedList() + "\r\n";
    return tag.infoText;
}

int Mp3Tag::getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
                   const CString& name) const {
    if (data && !*data && len) {
        Mp3Source source;
        Id3Tag v2;
        if (source.open(path) && source.parseV2(v2)) {
            for (ID3_Frame* frame : v2.frames()) {
                if (frame->GetID() != ID3FID_PICTURE)
                    continue;
                const ID3_Field* field = frame->GetField(ID3FN_DATA);
                const size_t size = field ? field->Size() : 0;
                if (size == 0 || size > INT_MAX || !field->GetRawBinary())
                    break;
                BYTE* block = new (std::nothrow) BYTE[size];
                if (!block)
                    break;
                std::memcpy(block, field->GetRawBinary(), size);
                *data = block;
                *len = static_cast<int>(size);
                return 1;
            }
        }
    }
    return findFolderArt(tag, path, data, len, name);
}

int Mp3Tag::setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const {
    if (path.IsEmpty() || !data || !*data || !len || *len <= 0)
        return tag.fail("Mp3Tag: no picture to store");
    Mp3Source source;
    std::optional<Mp3TagEdit> edit;
    if (!openSource(source, path, tag) || !startEdit(source, path, tag, edit))
        return 0;
    std::string v2, v1;
    if (!edit->setPicture(tag.get("mimetype"), *data, *len) || !edit->render(v2, v1))
        return tag.fail("Mp3Tag: the picture does not fit the ID3v2 tag of " + path);
    if (!source.file.replaceTags(v2, v1))
        return tag.fail("Mp3Tag: " + source.file.error());
    return 1;
}
