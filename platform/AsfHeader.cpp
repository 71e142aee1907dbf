#include "platform/AsfHeader.h"

#include <array>
#include <cstring>

#include "platform/TextCodec.h"

namespace platform {
namespace {

using Guid = std::array<char, 16>;

constexpr int hexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// A GUID in its file byte order from its text form: the first three groups are stored
// little-endian, the last two as written.
constexpr Guid guid(const char (&text)[37]) {
    Guid out{};
    constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    int digit = 0;
    for (int i = 0; i < 36; ++i) {
        if (text[i] == '-')
            continue;
        const int byte = order[digit / 2];
        out[byte] = static_cast<char>((out[byte] << 4) | hexValue(text[i]));
        ++digit;
    }
    return out;
}

constexpr Guid kHeaderObject = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kDataObject = guid("75B22636-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kFileProperties = guid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
constexpr Guid kContentDescription = guid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kExtendedContent = guid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
constexpr Guid kHeaderExtension = guid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
constexpr Guid kHeaderExtensionReserved = guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365");
constexpr Guid kMetadata = guid("C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA");
constexpr Guid kMetadataLibrary = guid("44231C94-9498-49D1-A141-1D134E457054");

constexpr size_t kObjectHeader = 24;  // GUID and QWORD size
constexpr size_t kFilePropertiesSize = 104;
constexpr size_t kFileSizeField = 40;
constexpr size_t kPlayDurationField = 64;
constexpr size_t kPrerollField = 80;
constexpr size_t kExtensionFixed = 46;  // object header, reserved GUID and WORD, data size
constexpr size_t kMaxLength16 = 0xFFFF;
constexpr size_t kMaxCount16 = 0xFFFF;

const char* const kContentNames[5] = {"Title", "Author", "Copyright", "Description", "Rating"};

// ASF files number the value types in their own order; BOOL is 2 there.
constexpr WORD kFileBool = 2;

WORD typeFromFile(WORD type) {
    switch (type) {
        case 0:
            return WMT_TYPE_STRING;
        case 1:
            return WMT_TYPE_BINARY;
        case 2:
            return WMT_TYPE_BOOL;
        case 3:
            return WMT_TYPE_DWORD;
        default:
            return type;
    }
}

WORD typeToFile(WORD type) {
    switch (type) {
        case WMT_TYPE_STRING:
            return 0;
        case WMT_TYPE_BINARY:
            return 1;
        case WMT_TYPE_BOOL:
            return 2;
        case WMT_TYPE_DWORD:
            return 3;
        default:
            return type;
    }
}

// The byte size a value of a fixed-size type must have in the editor's form, 0 for any.
size_t editorSize(WORD type) {
    switch (type) {
        case WMT_TYPE_DWORD:
        case WMT_TYPE_BOOL:
            return 4;
        case WMT_TYPE_QWORD:
            return 8;
        case WMT_TYPE_WORD:
            return 2;
        case WMT_TYPE_GUID:
            return 16;
        default:
            return 0;
    }
}

bool startsWith(std::string_view bytes, const Guid& id) {
    return bytes.size() >= id.size() && std::memcmp(bytes.data(), id.data(), id.size()) == 0;
}

void putWord(std::string& out, uint64_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void putDword(std::string& out, uint64_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putQword(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void patchQword(std::string& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string objectOf(const Guid& id, const std::string& body) {
    std::string out(id.data(), id.size());
    putQword(out, kObjectHeader + body.size());
    return out + body;
}

// Reads little-endian fields from a byte range; every read fails instead of passing its end.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool bytes(size_t n, std::string_view& out) {
        if (bytes_.size() - pos_ < n)
            return false;
        out = bytes_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool word(WORD& v) { return number(2, v); }
    bool dword(DWORD& v) { return number(4, v); }

private:
    template <typename T>
    bool number(size_t n, T& v) {
        std::string_view b;
        if (!bytes(n, b))
            return false;
        v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<T>(static_cast<unsigned char>(b[i])) << (8 * i);
        return true;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

// A UTF-16LE name as stored (usually with its terminator) as UTF-8, up to its first NUL.
CString decodeName(std::string_view raw) {
    size_t n = 0;
    while (n + 1 < raw.size() && (raw[n] != 0 || raw[n + 1] != 0)) n += 2;
    return CString(utf16leToUtf8(raw.substr(0, n)));
}

int contentSlot(const CString& name) {
    for (int i = 0; i < 5; ++i) {
        if (name == kContentNames[i])
            return i;
    }
    return -1;
}

}  // namespace

bool AsfHeader::isHeaderObject(std::string_view bytes) {
    return startsWith(bytes, kHeaderObject);
}

bool AsfHeader::isDataObject(std::string_view bytes) {
    return startsWith(bytes, kDataObject);
}

uint64_t AsfHeader::readQword(std::string_view bytes, size_t offset) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8 && offset + i < bytes.size(); ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return v;
}

bool AsfHeader::fail(const CString& why) {
    error_ = why;
    return false;
}

bool AsfHeader::parse(std::string_view bytes) {
    *this = AsfHeader();
    if (bytes.size() < kPreambleSize || !isHeaderObject(bytes))
        return fail("not an ASF file: no header object at its start");
    const uint64_t size = readQword(bytes, 16);
    CString why;
    if (size < kPreambleSize || size > bytes.size()) {
        why.Format("the header object claims %llu bytes where the file has %zu",
                   static_cast<unsigned long long>(size), bytes.size());
        return fail(why);
    }
    if (size > kMaxSize) {
        why.Format("the header object claims %llu bytes, more than an audio file's header can hold",
                   static_cast<unsigned long long>(size));
        return fail(why);
    }
    originalSize_ = static_cast<size_t>(size);
    reserved_[0] = static_cast<BYTE>(bytes[28]);
    reserved_[1] = static_cast<BYTE>(bytes[29]);
    if (!parseObjects(bytes.substr(kPreambleSize, originalSize_ - kPreambleSize), kPreambleSize,
                      false)) {
        return false;
    }
    rebuildView();
    return true;
}

bool AsfHeader::parseObjects(std::string_view area, size_t base, bool inExtension) {
    std::vector<Chunk>& into = inExtension ? extension_ : top_;
    size_t pos = 0;
    while (pos < area.size()) {
        CString why;
        if (area.size() - pos < kObjectHeader) {
            why.Format("the object at offset %zu is cut off", base + pos);
            return fail(why);
        }
        const uint64_t size = readQword(area, pos + 16);
        if (size < kObjectHeader || size > area.size() - pos) {
            why.Format("the object at offset %zu claims %llu bytes where %zu are left", base + pos,
                       static_cast<unsigned long long>(size), area.size() - pos);
            return fail(why);
        }
        Chunk chunk;
        chunk.raw = std::string(area.substr(pos, static_cast<size_t>(size)));
        const std::string_view raw = chunk.raw;
        bool ok = true;
        if (!inExtension && startsWith(raw, kFileProperties) && !findChunk(Kind::FileProperties)) {
            chunk.kind = Kind::FileProperties;
            ok = parseFileProperties(chunk.raw);
        } else if (!inExtension && startsWith(raw, kContentDescription) &&
                   !findChunk(Kind::Content)) {
            chunk.kind = Kind::Content;
            ok = parseContent(chunk.raw);
        } else if (!inExtension && startsWith(raw, kExtendedContent) &&
                   !findChunk(Kind::Extended)) {
            chunk.kind = Kind::Extended;
            ok = parseExtended(chunk.raw);
        } else if (!inExtension && startsWith(raw, kHeaderExtension) &&
                   !findChunk(Kind::HeaderExtension)) {
            chunk.kind = Kind::HeaderExtension;
            const uint64_t dataSize =
                raw.size() >= kExtensionFixed ? readQword(raw, 42) & 0xFFFFFFFF : 0;
            if (raw.size() < kExtensionFixed || dataSize != raw.size() - kExtensionFixed) {
                why.Format("the header extension object at offset %zu has a wrong data size",
                           base + pos);
                return fail(why);
            }
            extensionReserved_ = std::string(raw.substr(kObjectHeader, 18));
            // Objects inside report their own offsets.
            if (!parseObjects(raw.substr(kExtensionFixed), base + pos + kExtensionFixed, true))
                return false;
        } else if (inExtension && startsWith(raw, kMetadata) && !findChunk(Kind::Metadata)) {
            chunk.kind = Kind::Metadata;
            ok = parseRecords(chunk.raw, false, metadata_);
        } else if (inExtension && startsWith(raw, kMetadataLibrary) && !findChunk(Kind::Library)) {
            chunk.kind = Kind::Library;
            ok = parseRecords(chunk.raw, true, library_);
        }
        if (!ok) {
            error_.AppendFormat(" (object at offset %zu)", base + pos);
            return false;
        }
        into.push_back(std::move(chunk));
        pos += static_cast<size_t>(size);
    }
    return true;
}

bool AsfHeader::parseFileProperties(const std::string& raw) {
    if (raw.size() < kFilePropertiesSize)
        return fail("the file properties object is too short");
    const uint64_t play = readQword(raw, kPlayDurationField);
    const uint64_t prerollMs = readQword(raw, kPrerollField);
    hasDuration_ = true;
    duration_ = prerollMs > play / 10000 ? 0 : play - prerollMs * 10000;
    return true;
}

bool AsfHeader::parseContent(const std::string& raw) {
    Cursor in(std::string_view(raw).substr(kObjectHeader));
    WORD lengths[5] = {};
    for (WORD& length : lengths) {
        if (!in.word(length))
            return fail("the content description object is cut off");
    }
    for (int i = 0; i < 5; ++i) {
        std::string_view text;
        if (!in.bytes(lengths[i], text))
            return fail("the content description's texts run past its end");
        content_[i] = std::string(text);
    }
    return true;
}

bool AsfHeader::parseExtended(const std::string& raw) {
    Cursor in(std::string_view(raw).substr(kObjectHeader));
    WORD count = 0;
    if (!in.word(count))
        return fail("the extended content description object is cut off");
    for (WORD i = 0; i < count; ++i) {
        WORD nameLength = 0, type = 0, valueLength = 0;
        std::string_view name, value;
        if (!in.word(nameLength) || !in.bytes(nameLength, name) || !in.word(type) ||
            !in.word(valueLength) || !in.bytes(valueLength, value)) {
            CString why;
            why.Format("descriptor %u of %u of the extended content description runs past its end",
                       i + 1u, static_cast<unsigned>(count));
            return fail(why);
        }
        Record r;
        r.fileType = type;
        r.rawName = std::string(name);
        r.name = decodeName(name);
        r.value = std::string(value);
        extended_.push_back(std::move(r));
    }
    return true;
}

bool AsfHeader::parseRecords(const std::string& raw, bool library, std::vector<Record>& into) {
    const char* what = library ? "metadata library" : "metadata";
    Cursor in(std::string_view(raw).substr(kObjectHeader));
    WORD count = 0;
    CString why;
    if (!in.word(count)) {
        why.Format("the %s object is cut off", what);
        return fail(why);
    }
    for (WORD i = 0; i < count; ++i) {
        Record r;
        WORD nameLength = 0;
        DWORD valueLength = 0;
        std::string_view name, value;
        if (!in.word(r.language) || !in.word(r.stream) || !in.word(nameLength) ||
            !in.word(r.fileType) || !in.dword(valueLength) || !in.bytes(nameLength, name) ||
            !in.bytes(valueLength, value)) {
            why.Format("record %u of %u of the %s object runs past its end", i + 1u,
                       static_cast<unsigned>(count), what);
            return fail(why);
        }
        r.rawName = std::string(name);
        r.name = decodeName(name);
        r.value = std::string(value);
        into.push_back(std::move(r));
    }
    return true;
}

void AsfHeader::rebuildView() {
    view_.clear();
    if (hasDuration_)
        view_.push_back({Home::Duration, 0});
    for (size_t i = 0; i < 5; ++i) {
        if (!content_[i].empty())
            view_.push_back({Home::Content, i});
    }
    for (size_t i = 0; i < extended_.size(); ++i) view_.push_back({Home::Extended, i});
    for (size_t i = 0; i < metadata_.size(); ++i) {
        if (metadata_[i].stream == 0)
            view_.push_back({Home::Metadata, i});
    }
    for (size_t i = 0; i < library_.size(); ++i) {
        if (library_[i].stream == 0)
            view_.push_back({Home::Library, i});
    }
}

AsfAttribute AsfHeader::get(size_t index) const {
    const Place& p = view_.at(index);
    AsfAttribute a;
    switch (p.home) {
        case Home::Duration:
            a.name = "Duration";
            a.type = WMT_TYPE_QWORD;
            putQword(a.value, duration_);
            return a;
        case Home::Content:
            a.name = kContentNames[p.at];
            a.type = WMT_TYPE_STRING;
            a.value = content_[p.at];
            return a;
        default:
            break;
    }
    const Record& r = p.home == Home::Extended   ? extended_[p.at]
                      : p.home == Home::Metadata ? metadata_[p.at]
                                                 : library_[p.at];
    a.name = r.name;
    a.type = typeFromFile(r.fileType);
    a.language = p.home == Home::Library ? r.language : 0;
    a.value = r.value;
    // The metadata objects store BOOL in 16 bits; the editor hands out 32.
    if (p.home != Home::Extended && r.fileType == kFileBool && a.value.size() == 2)
        a.value.append(2, '\0');
    return a;
}

bool AsfHeader::matches(size_t index, const CString& name, const WORD* language) const {
    const Place& p = view_.at(index);
    switch (p.home) {
        case Home::Duration:
            return name == "Duration" && (!language || *language == 0);
        case Home::Content:
            return name == kContentNames[p.at] && (!language || *language == 0);
        case Home::Extended:
            return extended_[p.at].name == name && (!language || *language == 0);
        case Home::Metadata:
            return metadata_[p.at].name == name && (!language || *language == 0);
        case Home::Library:
            return library_[p.at].name == name &&
                   (!language || *language == library_[p.at].language);
    }
    return false;
}

bool AsfHeader::isReadOnly(size_t index) const {
    return index < view_.size() && view_[index].home == Home::Duration;
}

bool AsfHeader::remove(size_t index) {
    if (index >= view_.size())
        return fail("no attribute at that index");
    const Place p = view_[index];
    switch (p.home) {
        case Home::Duration:
            return fail("\"Duration\" is read only");
        case Home::Content:
            content_[p.at].clear();
            break;
        case Home::Extended:
            extended_.erase(extended_.begin() + p.at);
            break;
        case Home::Metadata:
            metadata_.erase(metadata_.begin() + p.at);
            break;
        case Home::Library:
            library_.erase(library_.begin() + p.at);
            break;
    }
    markDirty(p.home);
    rebuildView();
    return true;
}

bool AsfHeader::fitsContent(const AsfAttribute& a, int slot) const {
    return slot >= 0 && a.type == WMT_TYPE_STRING && a.language == 0 && content_[slot].empty() &&
           !a.value.empty() && a.value.size() <= kMaxLength16;
}

bool AsfHeader::fitsExtended(const AsfAttribute& a, const std::string& rawName) const {
    if (a.type == WMT_TYPE_GUID || a.type > WMT_TYPE_GUID || a.language != 0 ||
        a.value.size() > kMaxLength16 || rawName.size() > kMaxLength16 ||
        extended_.size() >= kMaxCount16) {
        return false;
    }
    for (const Record& r : extended_) {
        if (r.name == a.name)
            return false;
    }
    return true;
}

bool AsfHeader::add(const AsfAttribute& a, size_t* index) {
    if (a.name.IsEmpty())
        return fail("an attribute needs a name");
    if (a.name == "Duration")
        return fail("\"Duration\" is read only");
    if (a.type > WMT_TYPE_GUID)
        return fail("unknown attribute type");
    const size_t size = editorSize(a.type);
    if (size != 0 && a.value.size() != size)
        return fail("the value's size does not suit its type");
    if (a.value.size() > kMaxSize)
        return fail("the value is larger than a header can hold");
    std::string rawName = utf8ToUtf16le(a.name.str());
    rawName.append(2, '\0');
    if (rawName.size() > kMaxLength16)
        return fail("the name is too long");

    Place place{Home::Library, 0};
    const int slot = contentSlot(a.name);
    if (slot >= 0 && fitsContent(a, slot)) {
        content_[slot] = a.value;
        place = {Home::Content, static_cast<size_t>(slot)};
    } else if (slot < 0 && fitsExtended(a, rawName)) {
        Record r;
        r.fileType = typeToFile(a.type);
        r.rawName = rawName;
        r.name = a.name;
        r.value = a.value;
        extended_.push_back(std::move(r));
        place = {Home::Extended, extended_.size() - 1};
    } else {
        if (library_.size() >= kMaxCount16)
            return fail("the metadata library is full");
        Record r;
        r.language = a.language;
        r.fileType = typeToFile(a.type);
        r.rawName = rawName;
        r.name = a.name;
        r.value = a.value;
        if (a.type == WMT_TYPE_BOOL)
            r.value = std::string(
                a.value.find_first_not_of('\0') == std::string::npos ? "\0\0" : "\1\0", 2);
        library_.push_back(std::move(r));
        place = {Home::Library, library_.size() - 1};
    }
    markDirty(place.home);
    rebuildView();
    if (index) {
        for (size_t i = 0; i < view_.size(); ++i) {
            if (view_[i].home == place.home && view_[i].at == place.at)
                *index = i;
        }
    }
    return true;
}

AsfHeader::Chunk* AsfHeader::findChunk(Kind kind) {
    std::vector<Chunk>& list = kind == Kind::Metadata || kind == Kind::Library ? extension_ : top_;
    for (Chunk& c : list) {
        if (c.kind == kind)
            return &c;
    }
    return nullptr;
}

AsfHeader::Chunk& AsfHeader::ensureChunk(Kind kind) {
    if (Chunk* c = findChunk(kind))
        return *c;
    const bool inExtension = kind == Kind::Metadata || kind == Kind::Library;
    if (inExtension && !findChunk(Kind::HeaderExtension)) {
        extensionReserved_ = std::string(kHeaderExtensionReserved.data(), 16);
        putWord(extensionReserved_, 6);
        ensureChunk(Kind::HeaderExtension).dirty = true;
    }
    std::vector<Chunk>& list = inExtension ? extension_ : top_;
    Chunk chunk;
    chunk.kind = kind;
    chunk.dirty = true;
    // Readers meet the content description before the extended one, as writers order them.
    auto at = list.end();
    if (kind == Kind::Content) {
        for (auto i = list.begin(); i != list.end(); ++i) {
            if (i->kind == Kind::Extended) {
                at = i;
                break;
            }
        }
    }
    return *list.insert(at, std::move(chunk));
}

void AsfHeader::markDirty(Home home) {
    switch (home) {
        case Home::Duration:
            break;
        case Home::Content:
            ensureChunk(Kind::Content).dirty = true;
            break;
        case Home::Extended:
            ensureChunk(Kind::Extended).dirty = true;
            break;
        case Home::Metadata:
            ensureChunk(Kind::Metadata).dirty = true;
            break;
        case Home::Library:
            ensureChunk(Kind::Library).dirty = true;
            break;
    }
}

bool AsfHeader::modified() const {
    for (const auto* list : {&top_, &extension_}) {
        for (const Chunk& c : *list) {
            if (c.dirty)
                return true;
        }
    }
    return false;
}

std::string AsfHeader::buildContent() const {
    std::string body;
    for (const std::string& text : content_) putWord(body, text.size());
    for (const std::string& text : content_) body += text;
    return objectOf(kContentDescription, body);
}

std::string AsfHeader::buildExtended() const {
    std::string body;
    putWord(body, extended_.size());
    for (const Record& r : extended_) {
        putWord(body, r.rawName.size());
        body += r.rawName;
        putWord(body, r.fileType);
        putWord(body, r.value.size());
        body += r.value;
    }
    return objectOf(kExtendedContent, body);
}

std::string AsfHeader::buildRecords(Kind kind, const std::vector<Record>& records) const {
    std::string body;
    putWord(body, records.size());
    for (const Record& r : records) {
        putWord(body, r.language);
        putWord(body, r.stream);
        putWord(body, r.rawName.size());
        putWord(body, r.fileType);
        putDword(body, r.value.size());
        body += r.rawName;
        body += r.value;
    }
    return objectOf(kind == Kind::Library ? kMetadataLibrary : kMetadata, body);
}

std::string AsfHeader::buildHeaderExtension() const {
    std::string data;
    for (const Chunk& c : extension_) {
        if (!c.dirty)
            data += c.raw;
        else
            data += buildRecords(c.kind, c.kind == Kind::Library ? library_ : metadata_);
    }
    std::string body = extensionReserved_;
    putDword(body, data.size());
    return objectOf(kHeaderExtension, body + data);
}

bool AsfHeader::build(uint64_t tailSize, std::string& out) {
    bool extensionDirty = false;
    for (const Chunk& c : extension_) extensionDirty = extensionDirty || c.dirty;
    std::string body;
    size_t fileProperties = std::string::npos;
    for (const Chunk& c : top_) {
        if (c.kind == Kind::FileProperties)
            fileProperties = kPreambleSize + body.size();
        if (c.kind == Kind::Content && c.dirty)
            body += buildContent();
        else if (c.kind == Kind::Extended && c.dirty)
            body += buildExtended();
        else if (c.kind == Kind::HeaderExtension && (c.dirty || extensionDirty))
            body += buildHeaderExtension();
        else
            body += c.raw;
        if (body.size() > kMaxSize)
            return fail("the new header would be too large");
    }
    const uint64_t total = kPreambleSize + body.size();
    out.assign(kHeaderObject.data(), kHeaderObject.size());
    putQword(out, total);
    putDword(out, top_.size());
    out += static_cast<char>(reserved_[0]);
    out += static_cast<char>(reserved_[1]);
    out += body;
    if (fileProperties != std::string::npos)
        patchQword(out, fileProperties + kFileSizeField, total + tailSize);
    return true;
}

}  // namespace platform
