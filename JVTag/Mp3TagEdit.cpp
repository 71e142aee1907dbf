#include "JVTag/Mp3TagEdit.h"

#include <id3/tag.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "JVTag/Id3Helpers.h"
#include "JVTag/Id3Tag.h"
#include "JVTag/Id3TextCodec.h"
#include "JVTag/Id3v2Tag.h"
#include "JVTag/JVTag.h"
#include "util/String.h"

namespace {

using Frame = Id3v2Frames::Frame;

// The largest ID3v2 tag (its size is a 28-bit number).
constexpr size_t kMaxTagBody = (1u << 28) - 1;
// New tags are padded to a multiple of this, as id3lib pads them.
constexpr size_t kPaddingStep = 2048;

// The fields a record writes, in the order a deletion names them.
constexpr const char* kFields[] = {"TCON", "TPE1", "TALB", "TIT2", "TRCK", "TYER", "COMM"};

bool isBasicField(const CString& key) {
    for (const char* field : kFields) {
        if (key == field)
            return true;
    }
    return false;
}

// The id3lib frame of another text field's identifier (TPE2, TCOM, TPOS, ...), or
// ID3FID_NOFRAME. TLEN is the play time a read puts in the record, never a field to write.
ID3_FrameID textFrameId(const CString& key) {
    return key == "TLEN" ? ID3FID_NOFRAME : id3TextFrameId(key);
}

bool isField(const CString& key) {
    return isBasicField(key) || textFrameId(key) != ID3FID_NOFRAME;
}

// Keys a record holds that are no fields of the file: the play time and the path a read
// puts there.
bool isReadOnly(const CString& key) {
    return key == "TLEN" || key == "FILE";
}

// The first frame id3lib renders from the tag, as an ID3v2.3 frame.
Frame firstFrame(Id3Tag& scratch) {
    Id3v2Frames parsed;
    if (!parsed.parse(scratch.renderV2()) || parsed.frames.empty())
        return Frame();
    return parsed.frames.front();
}

Frame textFrame(ID3_FrameID id, const CString& text) {
    Id3Tag scratch;
    auto* frame = new ID3_Frame(id);
    Id3Tag::setFrameText(frame, {{ID3FN_TEXT, text}});
    scratch.attach(frame);
    return firstFrame(scratch);
}

Frame genreFrame(const CString& text) {
    Id3Tag scratch;
    setGenreFrame(scratch.get(), text);
    return firstFrame(scratch);
}

Frame commentFrame(const CString& text) {
    Id3Tag scratch;
    auto* frame = new ID3_Frame(ID3FID_COMMENT);
    frame->GetField(ID3FN_LANGUAGE)->Set("XXX");
    Id3Tag::setFrameText(frame, {{ID3FN_DESCRIPTION, ""}, {ID3FN_TEXT, text}});
    scratch.attach(frame);
    return firstFrame(scratch);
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
    return firstFrame(scratch);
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

// The contents of a frame as its fields lie; false when they cannot be read here
// (encrypted, or compressed in 2.4: the 2.3 frames come inflated).
bool plainContents(const Frame& frame, int major, std::string& out) {
    using Tag = Id3v2Tag;
    if (major == 4) {
        if (frame.flags & (Tag::kEncrypted24 | Tag::kCompressed24))
            return false;
        const std::string data =
            (frame.flags & Tag::kUnsynchronised24) ? Id3v2Frames::resync(frame.data) : frame.data;
        const size_t extra = ((frame.flags & Tag::kGrouped24) ? 1 : 0) +
                             ((frame.flags & Tag::kLengthIndicator24) ? 4 : 0);
        if (data.size() < extra)
            return false;
        out = data.substr(extra);
        return true;
    }
    if (frame.flags & (Tag::kEncrypted | Tag::kCompressed))
        return false;
    const size_t extra = (frame.flags & Tag::kGrouped) ? 1 : 0;
    if (frame.data.size() < extra)
        return false;
    out = frame.data.substr(extra);
    return true;
}

}  // namespace

Mp3TagEdit::Mp3TagEdit(int major, std::vector<Frame> frames, std::string v1)
    : major_(major), frames_(std::move(frames)), hasV1_(!v1.empty()), v1_(std::move(v1)) {}

bool Mp3TagEdit::isPlainComment(const Frame& frame) const {
    std::string data;
    if (frame.id != "COMM" || !plainContents(frame, major_, data) || data.size() < 4)
        return false;
    const int encoding = static_cast<unsigned char>(data[0]);
    if (encoding > Id3TextCodec::kUtf8)
        return false;
    const size_t end = Id3TextCodec::findTerminator(data, 4, encoding);
    const size_t stop = end == std::string::npos ? data.size() : end;
    return Id3TextCodec::decode(std::string_view(data).substr(4, stop - 4), encoding).empty();
}

size_t Mp3TagEdit::removeField(const CString& key) {
    const size_t before = frames_.size();
    std::erase_if(frames_, [&](const Frame& frame) {
        if (key == "COMM")
            return isPlainComment(frame);
        if (key == "TYER" && major_ == 4)
            return frame.id == "TDRC" || frame.id == "TYER";
        return key == frame.id.c_str();
    });
    return before - frames_.size();
}

Frame Mp3TagEdit::newFrame(const CString& key, const CString& value) const {
    if (key == "TCON")
        return genreFrame(value);
    if (key == "COMM")
        return commentFrame(value);
    const ID3_FrameID id = key == "TYER" ? ID3FID_YEAR : textFrameId(key);
    Frame frame = textFrame(id, value);
    // 2.4 keeps the year in a recording time, and the text of a year is one.
    if (id == ID3FID_YEAR && major_ == 4 && !frame.id.empty())
        frame.id = "TDRC";
    return frame;
}

bool Mp3TagEdit::replace(const CString& key, const CString& value) {
    bool changed = removeField(key) > 0;
    if (!value.IsEmpty()) {
        Frame added = newFrame(key, value);
        if (!added.id.empty()) {
            frames_.push_back(std::move(added));
            changed = true;
        }
    }
    if (hasV1_ && v1_.set(key, value))
        changed = true;
    return changed;
}

bool Mp3TagEdit::apply(JVTag& tag, const KVMap& current, CString& refusal) {
    bool changed = false;
    if (tag.deleteKeys.count() > 0) {
        // The names are kept as the user wrote them; frame identifiers are upper case.
        CString name, flag;
        for (POSITION pos = tag.deleteKeys.first(); pos;) {
            tag.deleteKeys.next(pos, name, flag);
            const CString key = String::toUpper(name);
            if (isField(key))
                changed = replace(key, "") || changed;
        }
        return changed;
    }
    CString key, value;
    for (POSITION pos = tag.first(); pos;) {
        tag.next(pos, key, value);
        CString now;
        if (isReadOnly(key))
            continue;
        if (!isField(key)) {
            refusal = key + " is no text field of an ID3v2 tag";
            return false;
        }
        if (current.lookup(key, now) && now == value)
            continue;
        if (key == "TRCK") {
            // A value that is no track number is no change.
            value = trackText(value);
            if (value.IsEmpty())
                continue;
        }
        changed = replace(key, value) || changed;
    }
    return changed;
}

bool Mp3TagEdit::setPicture(const CString& mimeType, const BYTE* data, int length) {
    const Frame picture = pictureFrame(mimeType, data, length);
    if (picture.id.empty())
        return false;
    std::erase_if(frames_, [](const Frame& frame) { return frame.id == "APIC"; });
    frames_.push_back(picture);
    return true;
}

bool Mp3TagEdit::render(std::string& v2, std::string& v1) const {
    v2.clear();
    v1 = hasV1_ ? v1_.bytes() : std::string();
    if (frames_.empty())
        return true;
    size_t body = 0;
    for (const Frame& frame : frames_) body += Id3v2Frames::kHeaderSize + frame.data.size();
    const size_t padding = kPaddingStep - (body + Id3v2Frames::kHeaderSize) % kPaddingStep;
    if (body + padding > kMaxTagBody)
        return false;
    v2 = Id3v2Frames::build(major_, frames_, padding);
    return true;
}
