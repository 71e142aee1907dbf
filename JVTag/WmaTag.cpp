#include "JVTag/WmaTag.h"

#include <cstdlib>
#include <vector>

#include "JVTag/JVTag.h"
#include "JVTag/TextConvert.h"
#include "platform/AsfFile.h"
#include "platform/TextCodec.h"
#include "util/Logger.h"
#include "util/NumberText.h"

using platform::AsfAttribute;
using platform::AsfFile;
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

}  // namespace

WmaTag::WmaTag() {
    namesIgnoreCase = false;
    addKey("TCON", "WM/Genre", true);
    addKey("TPE1", "WM/AlbumArtist", true);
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
    logFormatted("WMA:Could not open the file %s ( hr=0x%08x ).", path, hr);
    if (tag)
        tag->fail("WMA:" + editor.error());
    else
        logger.log("WMA:" + editor.error());
    return false;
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
    AsfFile editor;
    if (!openMetadataEditor(path, editor, &tag))
        return 0;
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
        CString text = attributeToText(attribute.type, attribute.value);
        if (attribute.name == "Duration" && convertKeys)
            text = durationToMs(text);
        const CString key = tagKeyOf(attribute.name, convertKeys);
        tag.set(key, text);
        if (tag.countMap && JVTag::isBasicKey(key))
            tag.countMap->set(key, IntToString(std::atoi(tag.countMap->get(key)) + 1));
        if (tag.collectInfo)
            tag.infoText += key + " = " + text + "\r\n";
        if (tag.collectComments &&
            (key.CompareNoCase("DESCRIPTION") == 0 || key.CompareNoCase("COMMENTS") == 0)) {
            tag.commentText += text + " ";
        }
    }
    hr = editor.Close();
    if (hr != platform::S_OK)
        logFormatted("WMA:Could not close the file %s ( hr=0x%08x ).", path, hr);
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
    AsfFile editor;
    if (!openMetadataEditor(path, editor))
        return CString();
    CString text;
    std::vector<DWORD> indices;
    if (editor.GetAttributeIndices(0, "Duration", nullptr, indices) == platform::S_OK &&
        !indices.empty()) {
        AsfAttribute attribute;
        const HRESULT hr = editor.GetAttributeByIndexEx(0, indices[0], attribute);
        if (hr == platform::S_OK)
            text = attributeToText(attribute.type, attribute.value);
        else
            logIndexFailure(indices[0], hr, editor);
    }
    const HRESULT hr = editor.Close();
    if (hr != platform::S_OK)
        logFormatted("WMA:Could not close the file %s ( hr=0x%08x ).", path, hr);
    return text;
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

int WmaTag::write(JVTag& tag, const CString& path) const {
    if (tag.deleteWholeTag)
        return tag.fail("WMA: the attributes of " + path + " cannot be deleted as a whole");
    if (tag.deleteKeys.count() > 0) {
        CStringList keys;
        tag.getDeleteKeys(keys);
        int result = 1;
        for (POSITION pos = keys.GetHeadPosition(); pos;) {
            if (!deleteAttribute(tag, path, keys.GetNext(pos)))
                result = 0;
        }
        return result;
    }

    JVTag current;
    if (!read(current, path, 1))
        return tag.fail(current.lastError());
    AsfFile editor;
    if (!openMetadataEditor(path, editor, &tag))
        return 0;
    // Keys set by the console tool keep their own case, so values are fetched by the exact
    // key rather than through the record's upper-casing get().
    CStringList keys;
    tag.getKeys(keys);
    for (POSITION pos = keys.GetHeadPosition(); pos;) {
        const CString& key = keys.GetNext(pos);
        const CString value = tag.KVMap::get(key);
        const CString format = toFormatKey(key);
        if (format.IsEmpty() || value == current.get(key))
            continue;
        if (!removeAll(tag, editor, format))
            return 0;
        const std::string utf16 = toUtf16(value);
        if (editor.AddAttribute(0, format, nullptr, platform::WMT_TYPE_STRING, 0,
                                reinterpret_cast<const BYTE*>(utf16.data()),
                                static_cast<DWORD>(utf16.size())) != platform::S_OK) {
            logger.log("JVWmaTag::write",
                       "WmaTag::write error SetAttribute:" + format + ":" + value);
            return tag.fail("WMA:" + editor.error());
        }
    }
    return flushAndClose(tag, path, editor);
}
