#include "JVTag/Mp3Tag.h"

#include <id3/tag.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "JVTag/Id3Helpers.h"
#include "JVTag/Id3Tag.h"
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

// Applies the record to the frames; returns whether anything changed.
bool applyRecord(JVTag& tag, std::vector<Frame>& frames) {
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
        if (key == "TCON") {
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
    if (!tag.rawFrames)
        tag.set("TLEN", MpegDuration::text(source.duration()));

    Id3Tag v1;
    source.parseV1(v1);
    if (tag.rawFrames) {
        dumpId3Frames(v1.get(), tag);
    } else {
        tag.set("TCON", id3Genre(v1.get()));
        tag.set("TPE1", id3Artist(v1.get()));
        tag.set("TALB", id3Album(v1.get()));
        tag.set("TIT2", id3Title(v1.get()));
        tag.set("TYER", id3Year(v1.get()));
        tag.set("TRCK", id3Track(v1.get()));
    }

    Id3Tag v2;
    source.parseV2(v2);
    if (tag.rawFrames) {
        if (KVMap* counts = tag.countMap) {
            // Only the ID3v2 frames are counted: the count of a key emptied reads as 0.
            CString key, value;
            for (POSITION pos = counts->first(); pos;) {
                counts->next(pos, key, value);
                counts->set(key, "");
            }
        }
        dumpId3Frames(v2.get(), tag);
    } else {
        const std::pair<const char*, CString> values[] = {
            {"TCON", id3Genre(v2.get())}, {"TPE1", id3Artist(v2.get())},
            {"TALB", id3Album(v2.get())}, {"TIT2", id3Title(v2.get())},
            {"TYER", id3Year(v2.get())},  {"TRCK", id3Track(v2.get())}};
        for (const auto& [key, value] : values) {
            if (!value.IsEmpty())
                tag.set(key, value);
        }
    }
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
    const bool changed = applyRecord(tag, frames);
    if (!changed && source.hasV1())
        return tag.fail("Mp3Tag: nothing to change in " + path);
    std::string v2 = source.file.v2Tag();
    if (changed && !buildV2(frames, v2))
        return tag.fail("Mp3Tag: the ID3v2 tag would be too large for " + path);
    const std::string v1 = buildV1(frames);
    if (!changed && v1.empty())
        return tag.fail("Mp3Tag: nothing to change in " + path);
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
