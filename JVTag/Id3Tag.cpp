#include "JVTag/Id3Tag.h"

#include <id3/readers.h>
#include <id3/writers.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "JVTag/Id3TextCodec.h"
#include "platform/TextCodec.h"

namespace {

// id3lib keeps UTF-16 units with their bytes in file order, so on this machine each unit
// reads byte-swapped; the same holds for the units it is given.
unicode_t swapped(unicode_t unit) {
    return static_cast<unicode_t>((unit >> 8) | (unit << 8));
}

// Whether every character fits ISO-8859-1; UTF-16LE bytes in.
bool fitsLatin1(const std::string& utf16) {
    for (size_t i = 1; i < utf16.size(); i += 2) {
        if (utf16[i] != 0)
            return false;
    }
    return true;
}

std::string validUtf8(const CString& text) {
    return platform::isValidUtf8(text.str()) ? text.str() : platform::latin1ToUtf8(text.str());
}

// ISO-8859-1 of UTF-8 text, with '?' for the characters it lacks.
std::string latin1Of(const CString& text) {
    const std::string utf16 = platform::utf8ToUtf16le(validUtf8(text));
    std::string out;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        const unsigned unit =
            static_cast<unsigned char>(utf16[i]) | (static_cast<unsigned char>(utf16[i + 1]) << 8);
        if (unit >= 0xDC00 && unit < 0xE000)
            continue;  // the second half of a pair already stood as one '?'
        out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return out;
}

CString textOf(const ID3_Field* field, bool item, size_t index) {
    if (!field || field->GetType() != ID3FTY_TEXTSTRING)
        return CString();
    const size_t size = field->Size();
    if (ID3TE_IS_DOUBLE_BYTE_ENC(field->GetEncoding())) {
        // Size() counts bytes, but the getter copies that many units: asking for more than
        // size / 2 units reads past the text.
        const size_t count = size / 2;
        std::vector<unicode_t> units(count + 1, 0);
        if (item)
            field->Get(units.data(), count, index);
        else
            field->Get(units.data(), count);
        std::string bytes;
        for (size_t i = 0; i < count && units[i] != 0; ++i) {
            const unicode_t unit = swapped(units[i]);
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return CString(platform::utf16leToUtf8(bytes));
    }
    std::vector<char> chars(size + 1, 0);
    if (item)
        field->Get(chars.data(), size, index);
    else
        field->Get(chars.data(), size);
    const std::string_view text(chars.data(), strnlen(chars.data(), size));
    if (field->GetEncoding() == ID3TE_UTF8 && platform::isValidUtf8(text))
        return CString(text);
    return CString(platform::latin1ToUtf8(text));
}

// Copies a frame's text into a frame of its own, in ISO-8859-1.
void copyLatin1(const ID3_Frame* from, ID3_Frame* to, ID3_FieldID id) {
    ID3_Field* field = to->GetField(id);
    if (!field)
        return;
    field->SetEncoding(ID3TE_ISO8859_1);
    field->Set(latin1Of(Id3Tag::frameText(from, id)).c_str());
}

// The frames whose text an ID3v1 tag can hold.
constexpr ID3_FrameID kV1Frames[] = {
    ID3FID_TITLE, ID3FID_LEADARTIST, ID3FID_BAND,    ID3FID_CONDUCTOR, ID3FID_COMPOSER,
    ID3FID_ALBUM, ID3FID_YEAR,       ID3FID_COMMENT, ID3FID_TRACKNUM,  ID3FID_CONTENTTYPE};

// The largest track number the one byte of an ID3v1.1 tag holds.
constexpr int kMaxV1Track = 255;

constexpr uint16_t kCompressed = 0x0080, kEncrypted = 0x0040, kGrouped = 0x0020;

// A counter of any length as four bytes, saturated.
std::string counter32(std::string_view bytes) {
    uint64_t value = 0;
    for (char c : bytes) {
        value = (value << 8) | static_cast<unsigned char>(c);
        if (value > 0xFFFFFFFFu) {
            value = 0xFFFFFFFFu;
            break;
        }
    }
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

// The frame's contents in a form id3lib reads safely (see parseV2); false to leave it out.
bool readableForm(const Id3v2Frames::Frame& frame, std::string& data) {
    data = frame.data;
    if (frame.flags & kEncrypted) {
        // id3lib reads the fields of encrypted contents as if they were plain (and can hang
        // on them): it gets the method byte alone, enough to see the frame as encrypted.
        const size_t method = (frame.flags & kCompressed) ? 4 : 0;
        if (data.size() <= method)
            return false;
        data = data.substr(method, 1);
        return true;
    }
    if (frame.flags & kCompressed)
        return false;
    const size_t prefix = (frame.flags & kGrouped) ? 1 : 0;
    if (data.size() <= prefix)
        return true;
    std::string body = data.substr(prefix);
    if ((frame.id == "IPLS" || frame.id == "IPL") && body[0] != Id3TextCodec::kLatin1) {
        const int encoding = static_cast<unsigned char>(body[0]);
        std::string joined;
        for (size_t pos = 1; pos < body.size();) {
            const size_t end = Id3TextCodec::findTerminator(body, pos, encoding);
            const size_t stop = end == std::string::npos ? body.size() : end;
            if (!joined.empty())
                joined += ", ";
            joined +=
                Id3TextCodec::decode(std::string_view(body).substr(pos, stop - pos), encoding);
            pos = end == std::string::npos ? body.size() : end + Id3TextCodec::unitSize(encoding);
        }
        const int target =
            Id3TextCodec::fitsLatin1(joined) ? Id3TextCodec::kLatin1 : Id3TextCodec::kUtf16;
        body = std::string(1, static_cast<char>(target)) + Id3TextCodec::encode(joined, target);
    } else if (frame.id == "PCNT" || frame.id == "CNT") {
        body = counter32(body);
    } else if (frame.id == "POPM" || frame.id == "POP") {
        const size_t end = body.find('\0');
        const std::string email = body.substr(0, end);
        const size_t at = end == std::string::npos ? body.size() : end + 1;
        const std::string rating = at < body.size() ? body.substr(at, 1) : std::string(1, '\0');
        body = email + '\0' + rating + counter32(at + 1 < body.size() ? body.substr(at + 1) : "");
    }
    data = data.substr(0, prefix) + body;
    return true;
}

}  // namespace

bool Id3Tag::parseV2(int major, const std::vector<Id3v2Frames::Frame>& frames) {
    std::vector<Id3v2Frames::Frame> readable;
    adapted_ = false;
    for (const Id3v2Frames::Frame& frame : frames) {
        Id3v2Frames::Frame copy{frame.id, frame.flags, std::string()};
        const bool kept = readableForm(frame, copy.data);
        if (frame.flags & kEncrypted)
            copy.flags = kEncrypted;
        adapted_ = adapted_ || !kept || copy.data != frame.data;
        if (kept)
            readable.push_back(std::move(copy));
    }
    bytes_ = Id3v2Frames::build(major, readable);
    ID3_MemoryReader reader(bytes_.data(), bytes_.size());
    tag_.Link(reader, ID3TT_ID3V2);
    return tag_.HasV2Tag();
}

bool Id3Tag::parseV1(std::string_view bytes) {
    bytes_.assign(bytes);
    ID3_MemoryReader reader(bytes_.data(), bytes_.size());
    tag_.Link(reader, ID3TT_ID3V1);
    return tag_.HasV1Tag();
}

std::string Id3Tag::renderV2() {
    if (tag_.NumFrames() == 0)
        return std::string();
    tag_.SetUnsync(false);
    tag_.SetExtendedHeader(false);
    std::ostringstream stream;
    ID3_OStreamWriter writer(stream);
    tag_.Render(writer, ID3TT_ID3V2);
    return stream.str();
}

std::string Id3Tag::renderV1() {
    ID3_Tag latin1;
    for (ID3_Frame* frame : frames()) {
        const ID3_FrameID id = frame->GetID();
        bool wanted = false;
        for (ID3_FrameID v1 : kV1Frames) wanted = wanted || v1 == id;
        if (!wanted)
            continue;
        if (id == ID3FID_TRACKNUM && std::atoi(frameText(frame, ID3FN_TEXT)) > kMaxV1Track)
            continue;  // the byte would wrap round to another track
        auto* copy = new ID3_Frame(id);
        copyLatin1(frame, copy, ID3FN_TEXT);
        copyLatin1(frame, copy, ID3FN_DESCRIPTION);
        copyLatin1(frame, copy, ID3FN_LANGUAGE);
        latin1.AttachFrame(copy);
    }
    std::ostringstream stream;
    ID3_OStreamWriter writer(stream);
    latin1.Render(writer, ID3TT_ID3V1);
    return stream.str();
}

std::vector<ID3_Frame*> Id3Tag::frames() {
    std::vector<ID3_Frame*> out;
    std::unique_ptr<ID3_Tag::Iterator> it(tag_.CreateIterator());
    while (ID3_Frame* frame = it->GetNext()) out.push_back(frame);
    return out;
}

size_t Id3Tag::removeFrames(ID3_FrameID id) {
    size_t removed = 0;
    for (ID3_Frame* frame : frames()) {
        if (frame->GetID() == id) {
            delete tag_.RemoveFrame(frame);
            ++removed;
        }
    }
    return removed;
}

CString Id3Tag::fieldText(const ID3_Field* field) {
    return textOf(field, false, 0);
}

CString Id3Tag::fieldTextItem(const ID3_Field* field, size_t item) {
    return textOf(field, true, item);
}

CString Id3Tag::frameText(const ID3_Frame* frame, ID3_FieldID id) {
    if (!frame || !frame->Contains(id))
        return CString();
    return fieldText(frame->GetField(id));
}

void Id3Tag::setFrameText(ID3_Frame* frame,
                          std::initializer_list<std::pair<ID3_FieldID, CString>> texts) {
    bool latin1 = true;
    for (const auto& [id, text] : texts)
        latin1 = latin1 && fitsLatin1(platform::utf8ToUtf16le(validUtf8(text)));
    const ID3_TextEnc encoding = latin1 ? ID3TE_ISO8859_1 : ID3TE_UTF16;
    if (ID3_Field* field = frame->GetField(ID3FN_TEXTENC))
        field->Set(static_cast<uint32>(encoding));
    for (const auto& [id, text] : texts) {
        ID3_Field* field = frame->GetField(id);
        if (!field)
            continue;
        field->SetEncoding(encoding);
        if (latin1) {
            field->Set(latin1Of(text).c_str());
            continue;
        }
        const std::string utf16 = platform::utf8ToUtf16le(validUtf8(text));
        std::vector<unicode_t> units;
        for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
            const auto unit =
                static_cast<unicode_t>(static_cast<unsigned char>(utf16[i]) |
                                       (static_cast<unsigned char>(utf16[i + 1]) << 8));
            units.push_back(swapped(unit));
        }
        units.push_back(0);
        field->Set(units.data());
    }
}
