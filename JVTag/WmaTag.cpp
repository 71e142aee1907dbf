#include "JVTag/WmaTag.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "JVTag/FieldValues.h"
#include "JVTag/JVTag.h"
#include "JVTag/TextConvert.h"
#include "platform/AsfFile.h"
#include "platform/AsfHeader.h"
#include "platform/FileView.h"
#include "platform/TextCodec.h"
#include "util/Logger.h"
#include "util/NumberText.h"
#include "util/String.h"

using platform::AsfAttribute;
using platform::AsfFile;
using platform::AsfHeader;
using platform::HRESULT;

namespace {

// The editor's failure codes are logged in their usual hexadecimal form.
unsigned hex(HRESULT hr) {
    return static_cast<unsigned>(hr);
}

void logFormatted(const char* format, const char* text, HRESULT hr) {
    CString line;
    line.Format(format, text, hex(hr));
    logger.log(line);
}

void logIndexFailure(unsigned long index, HRESULT hr, const AsfFile& editor) {
    CString line;
    line.Format("WMA:GetAttributeByIndex failed for index = %lu ( hr=0x%08x ).", index, hex(hr));
    logger.log(line);
    logger.log("WMA:" + editor.error());
}

uint64_t littleEndian(const std::string& value, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width && i < value.size(); ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(value[i])) << (8 * i);
    return v;
}

// A record value as the UTF-16LE string the editor stores, with its terminator.
std::string toUtf16(const CString& text) {
    std::string utf8 = text.str();
    if (!platform::isValidUtf8(utf8)) {
        char* converted = nullptr;
        if (to_utf8_from_local(text, &converted) == 0) {
            utf8 = converted;
            std::free(converted);
        }
    }
    std::string out = platform::utf8ToUtf16le(utf8);
    out.append(2, '\0');
    return out;
}

CString stringToText(const std::string& value) {
    if (value.empty())
        return "***** NULL *****";
    // The text ends at the first NUL unit (the terminator) or with the last whole unit.
    size_t end = 0;
    while (end + 1 < value.size() && (value[end] != 0 || value[end + 1] != 0)) end += 2;
    const std::string_view units(value.data(), end);
    const uint64_t first = littleEndian(value, end >= 2 ? 2 : 0);
    if (first == 0xFEFF)
        return "UTF-16LE BOM+\"" + platform::utf16leToUtf8(units.substr(2)) + "\"";
    if (first == 0xFFFE)
        return "UTF-16BE BOM+\"" + platform::utf16beToUtf8(units.substr(2)) + "\"";
    return CString(platform::utf16leToUtf8(units));
}

// The Header Object alone, for a file whose header is whole but whose data the editor
// refuses (the audio cut short or missing): every attribute lives in the header, so the
// tags and the length can still be read. False when the header itself is not whole.
bool readHeaderAlone(const CString& path, AsfHeader& header) {
    platform::FileView file;
    if (!file.open(path))
        return false;
    std::string bytes(AsfHeader::kPreambleSize, '\0');
    if (file.readAt(0, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        !AsfHeader::isHeaderObject(bytes)) {
        return false;
    }
    // A claimed size beyond the file or the limit is never read; parse() gives the reason.
    const uint64_t claimed = AsfHeader::readQword(bytes, 16);
    if (claimed > file.size() || claimed > AsfHeader::kMaxSize)
        return false;
    bytes.resize(static_cast<size_t>(claimed));
    return file.readAt(0, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
           header.parse(bytes);
}

// The values one record key gathers over a read, in file order, each kept once.
struct FieldValues {
    CString key;
    std::vector<CString> values;

    void add(const CString& value) {
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }
    bool hasText() const {
        return std::any_of(values.begin(), values.end(),
                           [](const CString& v) { return !v.IsEmpty(); });
    }
};

// The record keeps one text per key. Several values read joined with "; ", so that none is
// lost from sight; the track number and the year are numbers and take the first alone.
CString joinedValue(const FieldValues& field) {
    const CString key = String::toUpper(field.key);
    const bool firstOnly =
        key == "TRCK" || key == "TYER" || key == "WM/TRACKNUMBER" || key == "WM/YEAR";
    return joinFieldValues(field.values, firstOnly);
}

FieldValues& fieldOf(std::vector<FieldValues>& fields, const CString& key) {
    const CString upper = String::toUpper(key);
    for (FieldValues& field : fields) {
        if (field.key == upper)
            return field;
    }
    fields.push_back(FieldValues{upper, {}});
    return fields.back();
}

// Stores the gathered fields; the counting map gets the number of different values of each
// basic key, since identical copies (ffmpeg writes the artist twice) are no second value.
void storeFields(JVTag& tag, const std::vector<FieldValues>& fields) {
    for (const FieldValues& field : fields) {
        tag.set(field.key, joinedValue(field));
        if (tag.countMap && JVTag::isBasicKey(field.key)) {
            const int before = std::atoi(tag.countMap->get(field.key));
            tag.countMap->set(field.key,
                              IntToString(before + static_cast<int>(field.values.size())));
        }
    }
}

}  // namespace

const char* const WmaTag::kArtistName = "WM/AlbumArtist";
const char* const WmaTag::kAuthorName = "Author";

WmaTag::WmaTag() {
    namesIgnoreCase = false;
    addKey("TCON", "WM/Genre", true);
    addKey("TPE1", kArtistName, true);
    addKey("TALB", "WM/AlbumTitle", true);
    addKey("TIT2", "Title", true);
    addKey("TRCK", "WM/TrackNumber", true);
    addKey("TYER", "WM/Year", true);
    addKey("COMM", "Description", false);
    addKey("TLEN", "", false);
    addKey("FILE", "", false);
    addReadOnlyKey("Duration", "TLEN");
}

bool WmaTag::openMetadataEditor(const CString& path, AsfFile& editor, JVTag* tag) {
    const HRESULT hr = editor.Open(path);
    if (hr == platform::S_OK)
        return true;
    reportOpenFailure(path, editor, hr, tag);
    return false;
}

void WmaTag::reportOpenFailure(const CString& path, const AsfFile& editor, HRESULT hr, JVTag* tag) {
    logFormatted("WMA:Could not open the file %s ( hr=0x%08x ).", path, hr);
    if (tag)
        tag->fail("WMA:" + editor.error());
    else
        logger.log("WMA:" + editor.error());
}

bool WmaTag::listAttributes(const CString& path, std::vector<AsfAttribute>& list, JVTag* tag) {
    AsfFile editor;
    const HRESULT hr = editor.Open(path);
    if (hr == platform::S_OK) {
        listOpenAttributes(path, editor, list);
        return true;
    }
    // The editor refuses a file whose data does not add up, so that it never writes one;
    // a reader only needs the header, and a whole one still has every tag.
    AsfHeader header;
    if (hr == platform::E_INVALID_DATA && readHeaderAlone(path, header)) {
        logger.log("WMA:" + editor.error() + "; its audio is missing, its tags are read");
        for (size_t i = 0; i < header.count(); ++i) list.push_back(header.get(i));
        return true;
    }
    reportOpenFailure(path, editor, hr, tag);
    return false;
}

void WmaTag::listOpenAttributes(const CString& path, AsfFile& editor,
                                std::vector<AsfAttribute>& list) {
    DWORD count = 0;
    HRESULT hr = editor.GetAttributeCountEx(0, &count);
    if (hr != platform::S_OK) {
        CString line;
        line.Format("WMA:GetAttributeCount failed for stream = %d ( hr=0x%08x ).", 0, hex(hr));
        logger.log(line);
        count = 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        AsfAttribute attribute;
        hr = editor.GetAttributeByIndexEx(0, i, attribute);
        if (hr != platform::S_OK) {
            logIndexFailure(i, hr, editor);
            break;
        }
        list.push_back(std::move(attribute));
    }
    hr = editor.Close();
    if (hr != platform::S_OK)
        logFormatted("WMA:Could not close the file %s ( hr=0x%08x ).", path, hr);
}

int WmaTag::flushAndClose(JVTag& tag, const CString& path, AsfFile& editor) {
    HRESULT hr = editor.Flush();
    CString text;
    if (hr != platform::S_OK) {
        text.Format("WMA:Could not flush the file %s ( hr=0x%08x ).", path.c_str(), hex(hr));
        logger.log(text);
        return tag.fail("WMA:" + editor.error());
    }
    if ((hr = editor.Close()) != platform::S_OK) {
        text.Format("WMA:Could not close the file %s ( hr=0x%08x ).", path.c_str(), hex(hr));
        logger.log(text);
        return tag.fail("WMA:" + editor.error());
    }
    return 1;
}

int WmaTag::read(JVTag& tag, const CString& path, int convertKeys) const {
    std::vector<AsfAttribute> attributes;
    if (!listAttributes(path, attributes, &tag))
        return 0;
    const CString artistKey = tagKeyOf(kArtistName, 1);
    std::vector<FieldValues> fields;
    FieldValues authors{artistKey, {}};
    for (const AsfAttribute& attribute : attributes) {
        CString text = attributeToText(attribute.type, attribute.value);
        if (attribute.name == "Duration" && convertKeys)
            text = durationToMs(text);
        const CString key = tagKeyOf(attribute.name, convertKeys);
        fieldOf(fields, key).add(text);
        if (convertKeys && attribute.name == kAuthorName)
            authors.add(text);
        if (tag.collectInfo)
            tag.infoText += key + " = " + text + "\r\n";
        if (tag.collectComments &&
            (key.CompareNoCase("DESCRIPTION") == 0 || key.CompareNoCase("COMMENTS") == 0)) {
            tag.commentText += text + " ";
        }
    }
    // Most encoders store the artist only as the Author, and other players show it from
    // there: it stands in where the file has no album artist.
    if (authors.hasText()) {
        FieldValues& artist = fieldOf(fields, artistKey);
        if (!artist.hasText())
            artist = authors;
    }
    storeFields(tag, fields);
    return 1;
}

CString WmaTag::durationToMs(const CString& text) {
    if (text.IsEmpty())
        return text;
    const double units = std::atof(text);
    // Beyond 2^64 ms there is no sensible length; such a text is shown as it stands.
    if (!(units > 10000) || units / 10000 >= 18446744073709551616.0)
        return text;
    CString ms;
    ms.Format("%llu", static_cast<unsigned long long>(units / 10000));
    return ms;
}

CString WmaTag::attributeToText(WORD type, const std::string& value) {
    CString text;
    switch (type) {
        case platform::WMT_TYPE_DWORD:
            text.Format("%lu", static_cast<unsigned long>(littleEndian(value, 4)));
            return text;
        case platform::WMT_TYPE_STRING:
            return stringToText(value);
        case platform::WMT_TYPE_BINARY:
            text.Format("[%zu bytes]", value.size());
            return text;
        case platform::WMT_TYPE_BOOL:
            return littleEndian(value, 4) ? "True" : "False";
        case platform::WMT_TYPE_QWORD:
            text.Format("%llu", static_cast<unsigned long long>(littleEndian(value, 8)));
            return text;
        case platform::WMT_TYPE_WORD:
            text.Format("%d", static_cast<int>(littleEndian(value, 2)));
            return text;
        case platform::WMT_TYPE_GUID: {
            if (value.size() != 16)
                return "ERROR";
            const auto b = [&](size_t i) {
                return static_cast<unsigned>(littleEndian(value.substr(i), 1));
            };
            text.Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                        static_cast<unsigned long>(littleEndian(value, 4)),
                        static_cast<unsigned>(littleEndian(value.substr(4), 2)),
                        static_cast<unsigned>(littleEndian(value.substr(6), 2)), b(8), b(9), b(10),
                        b(11), b(12), b(13), b(14), b(15));
            return text;
        }
        default:
            text.Format("Bad data type (%hu): value not displayed", type);
            return text;
    }
}

CString WmaTag::readAttribute(const CString& path) {
    std::vector<AsfAttribute> attributes;
    if (!listAttributes(path, attributes, nullptr))
        return CString();
    for (const AsfAttribute& attribute : attributes) {
        if (attribute.name == "Duration")
            return attributeToText(attribute.type, attribute.value);
    }
    return CString();
}

CString WmaTag::getDuration(const CString& path) {
    return durationToMs(readAttribute(path));
}

int WmaTag::removeAll(JVTag& tag, AsfFile& editor, const CString& name) {
    std::vector<DWORD> indices;
    if (editor.GetAttributeIndices(0, name, nullptr, indices) != platform::S_OK)
        return tag.fail("WMA:" + editor.error());
    // From the last, so that the indices still to go stay where they are.
    for (auto i = indices.rbegin(); i != indices.rend(); ++i) {
        if (editor.DeleteAttribute(0, *i) != platform::S_OK)
            return tag.fail("WMA:" + editor.error());
    }
    return 1;
}

int WmaTag::deleteAttribute(JVTag& tag, const CString& path, const CString& name) const {
    AsfFile editor;
    if (!openMetadataEditor(path, editor, &tag) || !removeAll(tag, editor, name))
        return 0;
    return flushAndClose(tag, path, editor);
}

void WmaTag::namesToDelete(const CString& name, std::vector<CString>& names) const {
    // An attribute's own name, as written (names are case-sensitive); a tag key names its
    // attribute, and the artist is read from Author as well.
    names.push_back(name);
    const CString format = toFormatKey(name);
    if (!format.IsEmpty() && format != name)
        names.push_back(format);
    if (tagKeyOf(name, 1) == "TPE1")
        names.push_back(kAuthorName);
}

int WmaTag::write(JVTag& tag, const CString& path) const {
    if (tag.deleteWholeTag)
        return tag.fail("WMA: the attributes of " + path + " cannot be deleted as a whole");
    AsfFile editor;
    if (tag.deleteKeys.count() > 0) {
        CStringList keys;
        tag.getDeleteKeys(keys);
        std::vector<CString> names;
        for (POSITION pos = keys.GetHeadPosition(); pos;) namesToDelete(keys.GetNext(pos), names);
        if (!openMetadataEditor(path, editor, &tag))
            return 0;
        bool deleted = false;
        for (const CString& name : names) {
            std::vector<DWORD> indices;
            if (editor.GetAttributeIndices(0, name, nullptr, indices) != platform::S_OK)
                return tag.fail("WMA:" + editor.error());
            deleted = deleted || !indices.empty();
            if (!removeAll(tag, editor, name))
                return 0;
        }
        if (!deleted)
            return tag.nothingToChange("WMA", path);
        return flushAndClose(tag, path, editor);
    }

    JVTag current;
    if (!read(current, path, 1))
        return tag.fail(current.lastError());
    if (!openMetadataEditor(path, editor, &tag))
        return 0;
    // Keys set by the console tool keep their own case, so values are fetched by the exact
    // key rather than through the record's upper-casing get().
    CStringList keys;
    tag.getKeys(keys);
    bool changed = false;
    for (POSITION pos = keys.GetHeadPosition(); pos;) {
        const CString& key = keys.GetNext(pos);
        const CString value = tag.KVMap::get(key);
        const CString format = toFormatKey(key);
        if (format.IsEmpty() || value == current.get(key))
            continue;
        if (!replaceAttribute(tag, editor, format, value))
            return 0;
        // Other players show the artist from Author, so it follows the artist.
        if (format == kArtistName && !replaceAttribute(tag, editor, kAuthorName, value))
            return 0;
        changed = true;
    }
    if (!changed)
        return tag.nothingToChange("WMA", path);
    return flushAndClose(tag, path, editor);
}

int WmaTag::replaceAttribute(JVTag& tag, AsfFile& editor, const CString& name,
                             const CString& value) {
    if (!removeAll(tag, editor, name))
        return 0;
    const std::string utf16 = toUtf16(value);
    if (editor.AddAttribute(0, name, nullptr, platform::WMT_TYPE_STRING, 0,
                            reinterpret_cast<const BYTE*>(utf16.data()),
                            static_cast<DWORD>(utf16.size())) != platform::S_OK) {
        logger.log("JVWmaTag::write", "WmaTag::write error SetAttribute:" + name + ":" + value);
        return tag.fail("WMA:" + editor.error());
    }
    return 1;
}
