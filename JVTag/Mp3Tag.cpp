#include "JVTag/Mp3Tag.h"

#include <id3/tag.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "JVTag/FieldValues.h"
#include "JVTag/GenreTable.h"
#include "JVTag/Id3Helpers.h"
#include "JVTag/Id3Tag.h"
#include "JVTag/Id3TextCodec.h"
#include "JVTag/Id3v2Tag.h"
#include "JVTag/JVTag.h"
#include "JVTag/Mp3File.h"
#include "util/Logger.h"
#include "util/String.h"

namespace {

using Frame = Id3v2Frames::Frame;

// The largest ID3v2 tag (its size is a 28-bit number).
constexpr size_t kMaxTagBody = (1u << 28) - 1;
// New tags are padded to a multiple of this, as id3lib pads them.
constexpr size_t kPaddingStep = 2048;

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
        return true;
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
    bool parseV2(Id3Tag& tag) { return hasV2() && tag.parseV2(v2.major, v2.frames); }
    bool parseV1(Id3Tag& tag) { return hasV1() && tag.parseV1(file.v1Tag()); }

    Mp3File file;
    Id3v2Tag v2;
    CString error;

private:
    MpegDuration::Result duration_;
    bool measured_ = false;
};

// Opens the file for an operation; the record gets the reason when it cannot be used.
bool openSource(Mp3Source& source, const CString& path, JVTag& tag) {
    if (!source.open(path))
        return tag.fail("Mp3Tag: " + source.error);
    if (!source.looksLikeMp3())
        return tag.fail("Mp3Tag: neither MPEG audio nor an ID3 tag in " + path);
    return true;
}

// The frames that id3lib renders from the tag, as ID3v2.3 frames.
std::vector<Frame> renderedFrames(Id3Tag& tag) {
    Id3v2Frames parsed;
    if (!parsed.parse(tag.renderV2()))
        return {};
    return parsed.frames;
}

// The ID3v2 tag for the frame dumps, which know frames by their 2.3 identifiers: an ID3v2.2
// tag goes through id3lib's conversion first, as a write converts it.
bool parseV2As23(Mp3Source& source, Id3Tag& tag) {
    if (!source.hasV2() || source.v2.major != 2)
        return source.parseV2(tag);
    Id3Tag old;
    return source.parseV2(old) && tag.parseV2(3, renderedFrames(old));
}

Frame newFrame(Id3Tag& scratch) {
    std::vector<Frame> frames = renderedFrames(scratch);
    return frames.empty() ? Frame() : frames.front();
}

Frame textFrame(ID3_FrameID id, const CString& text) {
    Id3Tag scratch;
    auto* frame = new ID3_Frame(id);
    Id3Tag::setFrameText(frame, {{ID3FN_TEXT, text}});
    scratch.attach(frame);
    return newFrame(scratch);
}

Frame genreFrame(const CString& text) {
    Id3Tag scratch;
    setGenreFrame(scratch.get(), text);
    return newFrame(scratch);
}

Frame commentFrame(const CString& text) {
    Id3Tag scratch;
    auto* frame = new ID3_Frame(ID3FID_COMMENT);
    frame->GetField(ID3FN_LANGUAGE)->Set("XXX");
    Id3Tag::setFrameText(frame, {{ID3FN_DESCRIPTION, ""}, {ID3FN_TEXT, text}});
    scratch.attach(frame);
    return newFrame(scratch);
}

Frame pictureFrame(const CString& mimeType, const BYTE* data, int length) {
    Id3Tag scratch;
    auto* frame = new ID3_Frame(ID3FID_PICTURE);
    frame->GetField(ID3FN_TEXTENC)->Set(static_cast<uint32>(ID3TE_ISO8859_1));
    frame->GetField(ID3FN_PICTURETYPE)->Set(0u);
    frame->GetField(ID3FN_MIMETYPE)->Set(mimeType.c_str());
    frame->GetField(ID3FN_DESCRIPTION)->Set("");
    frame->GetField(ID3FN_DATA)->Set(data, static_cast<size_t>(length));
    scratch.attach(frame);
    return newFrame(scratch);
}

// The track number of a TRCK value with its total ("3/12"), or "" when the value does
// not begin with a number above 0.
CString trackText(const CString& value) {
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const long track = std::strtol(text, &end, 10);
    if (end == text || track <= 0 || track > INT_MAX || errno == ERANGE)
        return CString();
    CString out;
    out.Format("%ld", track);
    if (*end == '/') {
        const char* totalText = end + 1;
        const long total = std::strtol(totalText, &end, 10);
        if (end != totalText && total > 0 && total <= INT_MAX)
            out.AppendFormat("/%ld", total);
    }
    return out;
}

// The frames of the tag that a write starts from: the ID3v2 frames (an ID3v2.2 tag
// converted by id3lib), then the ID3v1 fields the ID3v2 tag lacks. False (the reason in the
// record) when a frame could not be kept.
bool framesToWrite(Mp3Source& source, const CString& path, std::vector<Frame>& frames, JVTag& tag) {
    frames.clear();
    if (source.hasV2() && source.v2.major == 3) {
        frames = source.v2.frames;
    } else if (source.hasV2()) {
        Id3Tag old;
        source.parseV2(old);
        size_t known = 0;
        for (ID3_Frame* frame : old.frames()) known += frame->GetID() != ID3FID_NOFRAME;
        if (old.adapted() || known != source.v2.frames.size())
            return tag.fail("Mp3Tag: frames of the ID3v2.2 tag in " + path +
                            " cannot be converted");
        frames = renderedFrames(old);
    }
    if (source.hasV1()) {
        Id3Tag v1;
        source.parseV1(v1);
        std::set<std::string> present;
        for (const Frame& frame : frames) present.insert(frame.id);
        for (const Frame& frame : renderedFrames(v1)) {
            if (!present.count(frame.id))
                frames.push_back(frame);
        }
    }
    return true;
}

size_t removeFrames(std::vector<Frame>& frames, const char* id) {
    const size_t before = frames.size();
    std::erase_if(frames, [&](const Frame& frame) { return frame.id == id; });
    return before - frames.size();
}

// Applies the record to the frames; returns whether anything changed. A field whose value
// is the one the file reads already (current) keeps its frames as they are: a record read
// from the file and written back would otherwise turn several frames, or a genre list,
// into the one joined text that reading gives. It still counts as a change to write.
bool applyRecord(JVTag& tag, std::vector<Frame>& frames, const KVMap& current) {
    bool changed = false;
    if (tag.deleteKeys.count() > 0) {
        // The names are kept as the user wrote them; frame identifiers are upper case.
        KVMap named;
        CString name, flag;
        for (POSITION pos = tag.deleteKeys.first(); pos;) {
            tag.deleteKeys.next(pos, name, flag);
            named.set(String::toUpper(name), flag);
        }
        for (const char* key : {"TCON", "TPE1", "TALB", "TIT2", "TRCK", "TYER", "COMM"}) {
            if (named.contains(key))
                changed = removeFrames(frames, key) > 0 || changed;
        }
        return changed;
    }
    CString key, value;
    for (POSITION pos = tag.first(); pos;) {
        tag.next(pos, key, value);
        Frame added;
        CString now;
        if (!value.IsEmpty() && current.lookup(key, now) && now == value) {
            changed = true;
        } else if (key == "TCON") {
            removeFrames(frames, "TCON");
            added = genreFrame(value);
            changed = true;
        } else if (key == "TPE1" || key == "TALB" || key == "TIT2" || key == "TYER") {
            changed = removeFrames(frames, key) > 0 || changed;
            if (!value.IsEmpty()) {
                const ID3_FrameID id = key == "TPE1"   ? ID3FID_LEADARTIST
                                       : key == "TALB" ? ID3FID_ALBUM
                                       : key == "TIT2" ? ID3FID_TITLE
                                                       : ID3FID_YEAR;
                added = textFrame(id, value);
            }
        } else if (key == "TRCK") {
            const CString track = trackText(value);
            if (!track.IsEmpty()) {
                removeFrames(frames, "TRCK");
                added = textFrame(ID3FID_TRACKNUM, track);
                changed = true;
            }
        } else if (key == "COMM") {
            changed = removeFrames(frames, "COMM") > 0 || changed;
            if (!value.IsEmpty())
                added = commentFrame(value);
        }
        if (!added.id.empty()) {
            frames.push_back(added);
            changed = true;
        }
    }
    return changed;
}

// The ID3v2.3 tag of the frames, padded; "" for no frames. False when it would be too large.
bool buildV2(const std::vector<Frame>& frames, std::string& out) {
    out.clear();
    if (frames.empty())
        return true;
    size_t body = 0;
    for (const Frame& frame : frames) body += Id3v2Frames::kHeaderSize + frame.data.size();
    const size_t padding = kPaddingStep - (body + Id3v2Frames::kHeaderSize) % kPaddingStep;
    if (body + padding > kMaxTagBody)
        return false;
    out = Id3v2Frames::build(3, frames, padding);
    return true;
}

// The ID3v1 tag of the frames, "" when none of them has a field of it.
std::string buildV1(const std::vector<Frame>& frames) {
    std::vector<Frame> fields;
    for (const Frame& frame : frames) {
        for (const char* id :
             {"TIT2", "TPE1", "TPE2", "TPE3", "TCOM", "TALB", "TYER", "COMM", "TRCK", "TCON"}) {
            if (frame.id == id)
                fields.push_back(frame);
        }
    }
    if (fields.empty())
        return std::string();
    Id3Tag tag;
    tag.parseV2(3, fields);
    return tag.renderV1();
}

// The values of a text frame's contents: the texts between its terminators.
std::vector<std::string> frameValues(const Frame& frame) {
    if (frame.flags & Id3v2Tag::kEncrypted)
        return {};
    const std::string_view data =
        std::string_view(frame.data)
            .substr((frame.flags & Id3v2Tag::kGrouped) && !frame.data.empty() ? 1 : 0);
    if (data.empty() || static_cast<unsigned char>(data[0]) > Id3TextCodec::kUtf8)
        return {};
    const int encoding = static_cast<unsigned char>(data[0]);
    std::vector<std::string> values;
    for (size_t pos = 1; pos < data.size();) {
        const size_t end = Id3TextCodec::findTerminator(data, pos, encoding);
        const size_t stop = end == std::string::npos ? data.size() : end;
        values.push_back(Id3TextCodec::decode(data.substr(pos, stop - pos), encoding));
        pos = end == std::string::npos ? data.size() : end + Id3TextCodec::unitSize(encoding);
    }
    return values;
}

// Every value of the text frames with the identifier (its 2.3 form and its 2.2 form), in
// the tag's order. A 2.4 tag's values come from the conversion, which keeps them apart.
std::vector<std::string> v2Values(const Id3v2Tag& v2, const char* id, const char* id22) {
    std::vector<std::string> values;
    if (v2.storedMajor == 4) {
        for (const auto& text : v2.textValues) {
            if (text.id == id)
                values.insert(values.end(), text.values.begin(), text.values.end());
        }
        return values;
    }
    for (const Frame& frame : v2.frames) {
        if (frame.id == (v2.major == 2 ? id22 : id)) {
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
    for (const auto& [id, id22] : {std::pair{"TPE1", "TP1"}, std::pair{"TPE2", "TP2"},
                                   std::pair{"TPE3", "TP3"}, std::pair{"TCOM", "TCM"}}) {
        const CString artist = joinedValues(v2Values(v2, id, id22));
        if (!artist.IsEmpty())
            return artist;
    }
    return CString();
}

// Several genres with each code given by its name ("Rock; Jazz"); one genre as the frame
// holds it ("(17)"), which the library names itself and a write keeps as it was.
CString v2Genre(const Id3v2Tag& v2, ID3_Tag* parsed) {
    const std::vector<std::string> texts = v2Values(v2, "TCON", "TCO");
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
    const std::vector<std::string> values = v2Values(v2, id, "");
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
// the first.
void basicFields(Mp3Source& source, KVMap& out) {
    Id3Tag v1;
    source.parseV1(v1);
    out.set("TCON", id3Genre(v1.get()));
    out.set("TPE1", id3Artist(v1.get()));
    out.set("TALB", id3Album(v1.get()));
    out.set("TIT2", id3Title(v1.get()));
    out.set("TYER", id3Year(v1.get()));
    out.set("TRCK", id3Track(v1.get()));

    Id3Tag v2;
    source.parseV2(v2);
    const std::pair<const char*, CString> values[] = {
        {"TCON", v2Genre(source.v2, v2.get())},
        {"TPE1", v2Artist(source.v2)},
        {"TALB", joinedValues(v2Values(source.v2, "TALB", "TAL"))},
        {"TIT2", joinedValues(v2Values(source.v2, "TIT2", "TT2"))},
        {"TYER", v2Year(source.v2, v2.get())},
        {"TRCK", v2Track(source.v2, v2.get())}};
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
    if (source.v2.storedMajor == 4)
        tag.setMessage("ID3v2.4 tag will be converted to ID3v2.3");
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
    parseV2As23(source, v2);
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
    std::vector<Frame> frames;
    if (!framesToWrite(source, path, frames, tag))
        return 0;
    KVMap current;
    basicFields(source, current);
    if (!applyRecord(tag, frames, current))
        return tag.fail("Mp3Tag: nothing to change in " + path);
    std::string v2;
    if (!buildV2(frames, v2))
        return tag.fail("Mp3Tag: the ID3v2 tag would be too large for " + path);
    // An ID3v1 tag holds only ISO-8859-1 text, so one is kept up to date where the file
    // has one but never added: a new one would show '?' for every other character.
    const std::string v1 = source.hasV1() ? buildV1(frames) : std::string();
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
        parseV2As23(source, v2);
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
        parseV2As23(source, v2);
    } else {
        tag.fail("Mp3Tag: " + source.error);
    }
    TagSwitch collect(tag.collectInfo);
    tag.infoText += "id3v1 = \r\n";
    dumpId3Frames(v1.get(), tag);
    tag.infoText += "id3v2 = \r\n";
    dumpId3Frames(v2.get(), tag);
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
    std::vector<Frame> frames;
    if (!openSource(source, path, tag) || !framesToWrite(source, path, frames, tag))
        return 0;
    removeFrames(frames, "APIC");
    frames.push_back(pictureFrame(tag.get("mimetype"), *data, *len));
    std::string v2;
    if (frames.back().id.empty() || !buildV2(frames, v2))
        return tag.fail("Mp3Tag: the picture does not fit the ID3v2 tag of " + path);
    // Only the ID3v2 tag changes; the ID3v1 tag stays as it was.
    if (!source.file.replaceTags(v2, source.file.v1Tag()))
        return tag.fail("Mp3Tag: " + source.file.error());
    return 1;
}
