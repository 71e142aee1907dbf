#include "JVTag/Id3Helpers.h"

#include <id3/misc_support.h>
#include <id3/tag.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "JVTag/Id3Tag.h"
#include "JVTag/Id3TextCodec.h"
#include "JVTag/JVTag.h"
#include "platform/TextCodec.h"
#include "util/Logger.h"

ID3_FrameID id3TextFrameId(const char* id) {
    static const std::pair<const char*, ID3_FrameID> kTextFrames[] = {
        {"TALB", ID3FID_ALBUM},
        {"TBPM", ID3FID_BPM},
        {"TCOM", ID3FID_COMPOSER},
        {"TCON", ID3FID_CONTENTTYPE},
        {"TCOP", ID3FID_COPYRIGHT},
        {"TDAT", ID3FID_DATE},
        {"TDLY", ID3FID_PLAYLISTDELAY},
        {"TENC", ID3FID_ENCODEDBY},
        {"TEXT", ID3FID_LYRICIST},
        {"TFLT", ID3FID_FILETYPE},
        {"TIME", ID3FID_TIME},
        {"TIT1", ID3FID_CONTENTGROUP},
        {"TIT2", ID3FID_TITLE},
        {"TIT3", ID3FID_SUBTITLE},
        {"TKEY", ID3FID_INITIALKEY},
        {"TLAN", ID3FID_LANGUAGE},
        {"TLEN", ID3FID_SONGLEN},
        {"TMED", ID3FID_MEDIATYPE},
        {"TOAL", ID3FID_ORIGALBUM},
        {"TOFN", ID3FID_ORIGFILENAME},
        {"TOLY", ID3FID_ORIGLYRICIST},
        {"TOPE", ID3FID_ORIGARTIST},
        {"TORY", ID3FID_ORIGYEAR},
        {"TOWN", ID3FID_FILEOWNER},
        {"TPE1", ID3FID_LEADARTIST},
        {"TPE2", ID3FID_BAND},
        {"TPE3", ID3FID_CONDUCTOR},
        {"TPE4", ID3FID_MIXARTIST},
        {"TPOS", ID3FID_PARTINSET},
        {"TPUB", ID3FID_PUBLISHER},
        {"TRCK", ID3FID_TRACKNUM},
        {"TRDA", ID3FID_RECORDINGDATES},
        {"TRSN", ID3FID_NETRADIOSTATION},
        {"TRSO", ID3FID_NETRADIOOWNER},
        {"TSIZ", ID3FID_SIZE},
        {"TSRC", ID3FID_ISRC},
        {"TSSE", ID3FID_ENCODERSETTINGS},
        {"TYER", ID3FID_YEAR},
    };
    for (const auto& [name, frame] : kTextFrames) {
        if (std::strcmp(id, name) == 0)
            return frame;
    }
    return ID3FID_NOFRAME;
}

namespace {

bool isOneOf(const char* id, std::initializer_list<const char*> ids) {
    for (const char* candidate : ids) {
        if (std::strcmp(id, candidate) == 0)
            return true;
    }
    return false;
}

// The text of the first frame of the first kind the tag has. (id3lib's Find goes on from
// the frame it found last, so it is not used to find a first frame.)
CString firstText(ID3_Tag* tag, std::initializer_list<ID3_FrameID> ids) {
    if (!tag)
        return CString();
    for (ID3_FrameID id : ids) {
        std::unique_ptr<ID3_Tag::Iterator> it(tag->CreateIterator());
        while (const ID3_Frame* frame = it->GetNext()) {
            if (frame->GetID() == id)
                return Id3Tag::frameText(frame, ID3FN_TEXT);
        }
    }
    return CString();
}

CString text(const ID3_Frame* frame, ID3_FieldID id) {
    return Id3Tag::frameText(frame, id);
}

unsigned number(const ID3_Frame* frame, ID3_FieldID id) {
    const ID3_Field* field = frame->Contains(id) ? frame->GetField(id) : nullptr;
    return field && field->GetType() == ID3FTY_INTEGER ? field->Get() : 0;
}

size_t dataSize(const ID3_Frame* frame) {
    const ID3_Field* field = frame->Contains(ID3FN_DATA) ? frame->GetField(ID3FN_DATA) : nullptr;
    return field ? field->Size() : 0;
}

std::string dataBytes(const ID3_Frame* frame) {
    const ID3_Field* field = frame->Contains(ID3FN_DATA) ? frame->GetField(ID3FN_DATA) : nullptr;
    if (!field || field->Size() == 0 || !field->GetRawBinary())
        return std::string();
    return std::string(reinterpret_cast<const char*>(field->GetRawBinary()), field->Size());
}

CString decimal(unsigned value) {
    CString out;
    out.Format("%u", value);
    return out;
}

CString involvedPeople(const ID3_Frame* frame) {
    const ID3_Field* field = frame->GetField(ID3FN_TEXT);
    if (!field)
        return CString();
    // A UTF-16 list reaches id3lib as one entry (see Id3Tag::parseV2), whose item getter
    // would read garbage.
    if (ID3TE_IS_DOUBLE_BYTE_ENC(field->GetEncoding()))
        return Id3Tag::fieldText(field);
    CString out;
    for (size_t i = 0; i < field->GetNumTextItems(); ++i) {
        if (i > 0)
            out += ", ";
        out += Id3Tag::fieldTextItem(field, i);
    }
    return out;
}

CString picture(const ID3_Frame* frame) {
    return "(" + text(frame, ID3FN_DESCRIPTION) + ")[" + text(frame, ID3FN_IMAGEFORMAT) + ", " +
           decimal(number(frame, ID3FN_PICTURETYPE)) + "]: " + text(frame, ID3FN_MIMETYPE) + ", " +
           decimal(static_cast<unsigned>(dataSize(frame))) + " bytes";
}

CString syncedLyrics(const ID3_Frame* frame) {
    static const char* const kContentTypes[] = {
        "Other",  "Lyrics", "Text transcription",         "Movement/part name",
        "Events", "Chord",  "Trivia/'pop up' information"};
    const unsigned type = number(frame, ID3FN_CONTENTTYPE);
    CString value = "(" + text(frame, ID3FN_DESCRIPTION) + ")[" + text(frame, ID3FN_LANGUAGE) +
                    "]: " + (type < 7 ? kContentTypes[type] : "");
    const char* unit = number(frame, ID3FN_TIMESTAMPFORMAT) == 2 ? "ms" : "frames";
    const int encoding = static_cast<int>(number(frame, ID3FN_TEXTENC));
    const std::string data = dataBytes(frame);
    for (size_t pos = 0; pos < data.size();) {
        const size_t end = Id3TextCodec::findTerminator(data, pos, encoding);
        if (end == std::string::npos)
            break;
        const size_t stamp = end + Id3TextCodec::unitSize(encoding);
        if (data.size() - stamp < 4)
            break;
        const std::string item =
            Id3TextCodec::decode(std::string_view(data).substr(pos, end - pos), encoding);
        unsigned time = 0;
        for (size_t i = 0; i < 4; ++i)
            time = (time << 8) | static_cast<unsigned char>(data[stamp + i]);
        value += CString(item) + " [" + decimal(time) + " " + unit + "] ";
        pos = stamp + 4;
    }
    return value;
}

// The volume adjustment of an RVA2 frame for the master channel, in dB; "" for any other
// layout.
CString volumeAdjustment(const ID3_Frame* frame) {
    const std::string data = dataBytes(frame);
    if (data.size() != 7 || data[1] != 1) {
        logger.log("found RVA2 but unknown format");
        return CString();
    }
    const auto raw = static_cast<int16_t>((static_cast<unsigned char>(data[2]) << 8) |
                                          static_cast<unsigned char>(data[3]));
    CString value;
    value.Format("%f", raw / 512.0);
    return value;
}

// The text of a text frame id3lib does not know (TSOP, TCMP, ...), its values joined by '/'
// as ID3v2.3 joins them.
CString unknownText(const ID3_Frame* frame) {
    std::string joined;
    for (const std::string& value : Id3TextCodec::textValues(dataBytes(frame)))
        joined += (joined.empty() ? "" : "/") + value;
    return CString(joined.c_str());
}

CString frameValue(const ID3_Frame* frame, const char* id) {
    if (frame->GetEncryptionID() != 0)
        return "(unimplemented)";
    if (id3TextFrameId(id) != ID3FID_NOFRAME) {
        return text(frame, ID3FN_TEXT);
    }
    if (isOneOf(id, {"TXXX"}))
        return text(frame, ID3FN_DESCRIPTION) + ": " + text(frame, ID3FN_TEXT);
    if (isOneOf(id, {"COMM", "USLT"}))
        return text(frame, ID3FN_TEXT);
    if (isOneOf(id, {"WCOM", "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB"}))
        return text(frame, ID3FN_URL);
    if (isOneOf(id, {"WXXX"}))
        return "(" + text(frame, ID3FN_DESCRIPTION) + "): " + text(frame, ID3FN_URL);
    if (isOneOf(id, {"IPLS"}))
        return involvedPeople(frame);
    if (isOneOf(id, {"APIC"}))
        return picture(frame);
    if (isOneOf(id, {"GEOB"})) {
        return "(" + text(frame, ID3FN_DESCRIPTION) + ")[" + text(frame, ID3FN_FILENAME) +
               "]: " + text(frame, ID3FN_MIMETYPE) + ", " +
               decimal(static_cast<unsigned>(dataSize(frame))) + " bytes";
    }
    if (isOneOf(id, {"ENCR", "GRID"})) {
        return "(" + decimal(number(frame, ID3FN_ID)) + "): " + text(frame, ID3FN_OWNER) + ", " +
               decimal(static_cast<unsigned>(dataSize(frame))) + " bytes";
    }
    if (isOneOf(id, {"UFID"}))
        return id3FieldsText(const_cast<ID3_Frame*>(frame));
    if (isOneOf(id, {"PCNT"}))
        return decimal(number(frame, ID3FN_COUNTER));
    if (isOneOf(id, {"POPM"})) {
        return text(frame, ID3FN_EMAIL) + ", counter=" + decimal(number(frame, ID3FN_COUNTER)) +
               " rating=" + decimal(number(frame, ID3FN_RATING));
    }
    if (isOneOf(id, {"SYLT"}))
        return syncedLyrics(frame);
    if (isOneOf(id, {"AENC", "EQUA", "ETCO", "MCDI", "MLLT", "OWNE", "PRIV", "POSS", "RBUF", "RVAD",
                     "RVRB", "SYTC"})) {
        return "(unimplemented)";
    }
    if (isOneOf(id, {"RVA2"}))
        return volumeAdjustment(frame);
    if (frame->GetID() == ID3FID_NOFRAME && id[0] == 'T')
        return unknownText(frame);
    CString value;
    value.Format("%u unknown %u", static_cast<unsigned>(frame->GetID()),
                 static_cast<unsigned>(frame->GetDataSize()));
    return value;
}

}  // namespace

CString id3Artist(ID3_Tag* tag) {
    return firstText(tag, {ID3FID_LEADARTIST, ID3FID_BAND, ID3FID_CONDUCTOR, ID3FID_COMPOSER});
}

CString id3Album(ID3_Tag* tag) {
    return firstText(tag, {ID3FID_ALBUM});
}

CString id3Title(ID3_Tag* tag) {
    return firstText(tag, {ID3FID_TITLE});
}

CString id3Year(ID3_Tag* tag) {
    return firstText(tag, {ID3FID_YEAR});
}

CString id3Track(ID3_Tag* tag) {
    return firstText(tag, {ID3FID_TRACKNUM});
}

CString id3Genre(ID3_Tag* tag) {
    return firstText(tag, {ID3FID_CONTENTTYPE});
}

CString id3FieldsText(ID3_Frame* frame) {
    if (!frame || !frame->Contains(ID3FN_OWNER) || !frame->Contains(ID3FN_DATA))
        return CString();
    std::string data = dataBytes(frame);
    data.resize(std::strlen(data.c_str()));
    if (!platform::isValidUtf8(data))
        data = platform::latin1ToUtf8(data);
    return text(frame, ID3FN_OWNER) + " " + CString(data);
}

void setGenreFrame(ID3_Tag* tag, const char* genre) {
    if (!tag || !genre)
        return;
    ID3_RemoveGenres(tag);
    if (tag->Find(ID3FID_CONTENTTYPE))
        return;
    auto* frame = new ID3_Frame(ID3FID_CONTENTTYPE);
    Id3Tag::setFrameText(frame, {{ID3FN_TEXT, genre}});
    tag->AttachFrame(frame);
}

int dumpId3Frames(ID3_Tag* id3tag, JVTag& tag) {
    if (!id3tag)
        return 1;
    std::unique_ptr<ID3_Tag::Iterator> it(id3tag->CreateIterator());
    while (const ID3_Frame* frame = it->GetNext()) {
        const char* textId = frame->GetTextID();
        const CString id = textId ? textId : "";
        if (id.IsEmpty())
            continue;
        const CString value = frameValue(frame, id);
        if (value.IsEmpty())
            continue;
        tag.set(id, value);
        if (tag.countMap) {
            CString count;
            count.Format("%d", std::atoi(tag.countMap->get(id)) + 1);
            tag.countMap->set(id, count);
        }
        if (tag.collectInfo)
            tag.infoText += id + " = " + value + "\r\n";
        if (id == "COMM" && tag.collectComments)
            tag.commentText += value + " ";
    }
    return 1;
}
