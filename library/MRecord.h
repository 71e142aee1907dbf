// A view of one record of a record store: the address of the store's handle (so the record
// follows the store when the handle is given another store) and the record's offset. It owns
// nothing. A record is a 16-byte header (length, prev, next, ptr: 32-bit little-endian) and
// a text: a label and its zero, or a 4-character key, zero, value, zero.
//
// Field access goes through MMemory::addr: a record outside the store is reported there once,
// and then reads as zeros (which ends every walk) and ignores writes.
#pragma once

#include <cstring>
#include <string_view>

#include "library/CSong.h"
#include "library/MMemory.h"
#include "platform/CString.h"

class MRecord {
public:
    static constexpr int kHeaderSize = 16;
    static constexpr int kLengthField = 0;
    static constexpr int kPrevField = 4;
    static constexpr int kNextField = 8;
    static constexpr int kPtrField = 12;

    MRecord(const RefPtr<MMemory>* store, int offset) : store(store), offset(offset) {}

    int length() const { return field(kLengthField); }
    int prev() const { return field(kPrevField); }
    int next() const { return field(kNextField); }
    // The head word of the record's child list: 0 none yet, -1 empty, else its first child.
    int ptr() const { return field(kPtrField); }
    void setLength(int value) const { setField(kLengthField, value); }
    void setPrev(int value) const { setField(kPrevField, value); }
    void setNext(int value) const { setField(kNextField, value); }
    void setPtr(int value) const { setField(kPtrField, value); }

    // The text up to its zero: a label, or the key of a key/value record.
    CString label() const;
    std::string_view labelView() const { return textView(kHeaderSize); }
    // True when the record is a plain label record with exactly this label. Reads the length
    // field first, so most records are passed over without reading their text.
    bool hasLabel(std::string_view text) const {
        const MMemory& memory = **store;
        const int size = static_cast<int>(text.size());
        if (field(kLengthField) != size + 17)
            return false;
        const int at = offset + kHeaderSize;
        if (at + size >= memory.getUsed())
            return false;
        const char* bytes = memory.bytes().data() + at;
        return std::memcmp(bytes, text.data(), text.size()) == 0 && bytes[size] == '\0';
    }
    const char* labelPtr() const;
    void setLabel(const CString& text) const;
    // Writes key, zero, value, zero when the key has exactly 4 characters; otherwise shows
    // "Bad key passed to MRecord::label: ..." and writes nothing.
    void label(const CString& key, const CString& value) const;
    const char* getKeyp() const;
    const char* getValp() const;
    // The value of a key/value record.
    std::string_view valueView() const { return textView(kHeaderSize + 5); }

    static int size(const CString& label) { return label.GetLength() + 17; }
    int childField() const { return offset + kPtrField; }
    // The value of the first key/value child whose key is key; "" without one.
    CString childValue(const CString& key) const;
    // A new song holding every key/value child of the record.
    SongPtr toSong() const;

    const RefPtr<MMemory>* store;
    int offset;

private:
    // Inline, as every list walk reads its links here; a field outside the store goes to
    // outside(), which reports it and reads 0.
    int field(int at) const {
        const MMemory& memory = **store;
        if (memory.getUsed() < 4 || offset < 0 || offset + at > memory.getUsed() - 4)
            return outside(at);
        return memory.getInt(offset + at);
    }
    void setField(int at, int value) const {
        if ((*store)->setInt(offset + at, value) != 0)
            outside(at);
    }
    int outside(int at) const;
    // The text at offset + at; an empty view, reported, when it does not end in the store.
    std::string_view textView(int at) const {
        std::string_view text;
        if (!(*store)->textAt(offset + at, text))
            (*store)->addr(offset + at);
        return text;
    }
};
