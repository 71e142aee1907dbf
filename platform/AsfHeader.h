// The Header Object of an ASF (Windows Media) file in memory, seen the way the Windows Media
// metadata editor shows a file's attributes on stream 0:
//   "Duration" (QWORD, read only): the File Properties play duration minus the preroll, in
//       100-nanosecond units (the play duration includes the preroll; 0 when the preroll is
//       longer);
//   "Title", "Author", "Copyright", "Description", "Rating": the Content Description Object;
//   then the Extended Content Description Object's descriptors, then the stream-0 records of
//   the Metadata Object and of the Metadata Library Object (both inside the Header Extension
//   Object), each in file order.
// Records of other streams are kept untouched and never shown. Everything else in the header
// is kept byte for byte; only the objects whose attributes changed are rebuilt.
//
// An added attribute goes where the format lets it live: a Content Description name into
// that object while its slot is free, other names into the Extended Content Description
// Object while name and value fit its 16-bit lengths (and the name is not there already);
// everything else, GUIDs, other languages and longer values, into the Metadata Library
// Object, whose value lengths are 32-bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

namespace platform {

// Attribute types, numbered as the Windows Media runtime numbers them; ASF files store other
// numbers for the same types.
enum AsfDataType : WORD {
    WMT_TYPE_DWORD = 0,
    WMT_TYPE_STRING = 1,
    WMT_TYPE_BINARY = 2,
    WMT_TYPE_BOOL = 3,
    WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5,
    WMT_TYPE_GUID = 6,
};

// One attribute as the editor hands it out. value is in the editor's form: numbers
// little-endian at their full width (BOOL in 4 bytes), STRING as UTF-16LE bytes (with the
// terminator when the file stores one), GUID as its 16 bytes as stored.
struct AsfAttribute {
    CString name;
    WORD type = WMT_TYPE_STRING;
    WORD language = 0;
    std::string value;
};

class AsfHeader {
public:
    // Headers beyond this size are refused, so that a lying size never costs more memory.
    static constexpr uint64_t kMaxSize = 256u << 20;
    static constexpr size_t kPreambleSize = 30;  // GUID, size, object count, 2 reserved bytes

    // Whether bytes begin with the Header Object's GUID.
    static bool isHeaderObject(std::string_view bytes);
    // Whether bytes begin with the Data Object's GUID.
    static bool isDataObject(std::string_view bytes);
    static uint64_t readQword(std::string_view bytes, size_t offset);

    // Takes in the Header Object at the start of bytes (its size field says how far it goes).
    // False, with the reason in error(), when anything in it is inconsistent.
    bool parse(std::string_view bytes);
    // The header with the current attributes, its File Size field set to its own size plus
    // tailSize (what follows the header in the file). False when it would grow beyond kMaxSize.
    bool build(uint64_t tailSize, std::string& out);

    size_t size() const { return originalSize_; }
    bool modified() const;
    const CString& error() const { return error_; }

    size_t count() const { return view_.size(); }
    // index must be below count().
    AsfAttribute get(size_t index) const;
    bool isReadOnly(size_t index) const;
    // Whether the attribute at index is called exactly name (and has that language, when
    // one is given); cheaper than get() for attributes with large values.
    bool matches(size_t index, const CString& name, const WORD* language) const;
    // False, with the reason in error(), for a read-only attribute or an index out of range.
    bool remove(size_t index);
    // Adds one more attribute of that name (existing ones stay); on success *index, when
    // given, is its place in the list. False, with the reason in error(), when the value does
    // not suit its type or the header has no room for it.
    bool add(const AsfAttribute& attribute, size_t* index);

private:
    enum class Home { Duration, Content, Extended, Metadata, Library };
    enum class Kind {
        Other,
        FileProperties,
        Content,
        Extended,
        HeaderExtension,
        Metadata,
        Library
    };

    struct Record {
        WORD stream = 0;
        WORD language = 0;  // the Metadata Object's reserved field, kept as it was
        WORD fileType = 0;  // the type number as stored in the file
        std::string rawName;
        CString name;
        std::string value;  // as stored in the file
    };
    struct Chunk {
        Kind kind = Kind::Other;
        std::string raw;  // the whole object as read; rebuilt from the records when dirty
        bool dirty = false;
    };
    struct Place {
        Home home;
        size_t at;
    };

    bool fail(const CString& why);
    bool parseObjects(std::string_view area, size_t base, bool inExtension);
    bool parseFileProperties(const std::string& raw);
    bool parseContent(const std::string& raw);
    bool parseExtended(const std::string& raw);
    bool parseRecords(const std::string& raw, bool library, std::vector<Record>& into);
    void rebuildView();
    Chunk* findChunk(Kind kind);
    Chunk& ensureChunk(Kind kind);
    void markDirty(Home home);
    std::string buildContent() const;
    std::string buildExtended() const;
    std::string buildRecords(Kind kind, const std::vector<Record>& records) const;
    std::string buildHeaderExtension() const;
    bool fitsContent(const AsfAttribute& a, int slot) const;
    bool fitsExtended(const AsfAttribute& a, const std::string& rawName) const;

    CString error_;
    size_t originalSize_ = 0;
    BYTE reserved_[2] = {1, 2};
    std::vector<Chunk> top_;
    std::string extensionReserved_;  // the Header Extension Object's GUID and WORD fields
    std::vector<Chunk> extension_;
    bool hasDuration_ = false;
    uint64_t duration_ = 0;
    std::string content_[5];
    std::vector<Record> extended_;
    std::vector<Record> metadata_;
    std::vector<Record> library_;
    std::vector<Place> view_;
};

}  // namespace platform
