#include "platform/CArchive.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/TextCodec.h"

namespace {

void putU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void putU32(std::string& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    bool u8(uint32_t& v) {
        if (left() < 1)
            return false;
        v = byte(pos_++);
        return true;
    }
    bool u16(uint32_t& v) {
        if (left() < 2)
            return false;
        v = byte(pos_) | (byte(pos_ + 1) << 8);
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        uint32_t lo = 0, hi = 0;
        if (left() < 4)
            return false;
        u16(lo);
        u16(hi);
        v = lo | (hi << 16);
        return true;
    }
    bool take(size_t n, std::string_view& out) {
        if (left() < n)
            return false;
        out = b_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    size_t left() const { return b_.size() - pos_; }
    size_t pos() const { return pos_; }

private:
    uint32_t byte(size_t i) const { return static_cast<unsigned char>(b_[i]); }
    std::string_view b_;
    size_t pos_ = 0;
};

// Reads an element length; sets utf16 when the element is stored as UTF-16 characters.
bool readLength(Reader& r, uint32_t& length, bool& utf16) {
    utf16 = false;
    uint32_t v = 0;
    if (!r.u8(v))
        return false;
    if (v < 0xFF) {
        length = v;
        return true;
    }
    if (!r.u16(v))
        return false;
    if (v == 0xFFFE) {
        utf16 = true;
        bool again = false;
        return readLength(r, length, again) && !again;
    }
    if (v < 0xFFFF) {
        length = v;
        return true;
    }
    return r.u32(length);
}

}  // namespace

std::string CArchive::Encode(const CStringArray& array) {
    std::string out;
    // Sized once: a library's file list runs to megabytes.
    size_t size = 6;
    for (int i = 0; i < array.GetSize(); ++i) size += 7 + array[i].str().size();
    out.reserve(size);
    const auto count = static_cast<uint32_t>(array.GetSize());
    if (count < 0xFFFF) {
        putU16(out, count);
    } else {
        putU16(out, 0xFFFF);
        putU32(out, count);
    }
    for (int i = 0; i < array.GetSize(); ++i) {
        const std::string& s = array[i].str();
        const auto length = static_cast<uint32_t>(s.size());
        if (length < 0xFF) {
            out += static_cast<char>(length);
        } else if (length < 0xFFFE) {
            out += static_cast<char>(0xFF);
            putU16(out, length);
        } else {
            out += static_cast<char>(0xFF);
            putU16(out, 0xFFFF);
            putU32(out, length);
        }
        out += s;
    }
    return out;
}

BOOL CArchive::Decode(std::string_view bytes, CStringArray& array, CString& error) {
    Reader r(bytes);
    uint32_t count = 0;
    if (!r.u16(count) || (count == 0xFFFF && !r.u32(count))) {
        error = "archive too short for its element count";
        return FALSE;
    }
    // Every element takes at least one byte, so a count beyond that is a damaged archive;
    // checking first keeps a garbled count from reserving gigabytes.
    if (count > r.left()) {
        error.Format("archive claims %u elements but holds only %zu bytes", count, r.left());
        return FALSE;
    }
    // The elements are made empty first and filled in place: adding each one copied it.
    CStringArray result;
    result.SetSize(static_cast<int>(count));
    CString* const elements = result.GetData();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        bool utf16 = false;
        std::string_view data;
        const size_t at = r.pos();
        if (!readLength(r, length, utf16) ||
            !r.take(utf16 ? size_t{length} * 2 : size_t{length}, data)) {
            error.Format("archive ends inside element %u of %u (at byte %zu)", i + 1, count, at);
            return FALSE;
        }
        if (utf16)
            elements[i] = CString(platform::utf16leToUtf8(data));
        else
            elements[i].str().assign(data);
    }
    array = std::move(result);
    return TRUE;
}

BOOL CArchive::WriteStringArray(const CStringArray& array) {
    if (mode_ != store || !file_ || !file_->IsOpen()) {
        error_ = "archive is not open for storing";
        return FALSE;
    }
    const std::string bytes = Encode(array);
    if (!file_->Write(bytes.data(), static_cast<UINT>(bytes.size()))) {
        error_ = file_->GetError();
        return FALSE;
    }
    return TRUE;
}

BOOL CArchive::ReadStringArray(CStringArray& array) {
    if (mode_ != load || !file_ || !file_->IsOpen()) {
        error_ = "archive is not open for loading";
        return FALSE;
    }
    // One read into a block of the file's size: growing a string chunk by chunk copied the
    // whole list over and over, and its fresh memory was written twice. A file that grew
    // meanwhile is read on to its end; the block is never cleared, as the read overwrites it.
    const int64_t length = file_->GetLength();
    size_t size =
        length > 0 && static_cast<uint64_t>(length) < UINT_MAX ? static_cast<size_t>(length) : 0;
    std::unique_ptr<char[]> block(new (std::nothrow) char[size + 1]);
    if (!block) {
        error_ = file_->GetFilePath() + ": out of memory";
        return FALSE;
    }
    size_t got = file_->Read(block.get(), static_cast<UINT>(size));
    std::string more;
    if (got == size && file_->GetError().IsEmpty()) {
        char chunk[65536];
        for (UINT n; (n = file_->Read(chunk, sizeof chunk)) > 0;) more.append(chunk, n);
    }
    if (!file_->GetError().IsEmpty()) {
        error_ = file_->GetError();
        return FALSE;
    }
    std::string grown;
    std::string_view bytes(block.get(), got);
    if (!more.empty()) {
        grown.reserve(got + more.size());
        grown.append(bytes).append(more);
        bytes = grown;
    }
    CString why;
    if (!Decode(bytes, array, why)) {
        error_ = file_->GetFilePath() + ": " + why;
        return FALSE;
    }
    return TRUE;
}
