// A doubly linked list of sibling records inside one record store, found through its head
// word: the store's first word for the root list, a record's ptr field for that record's
// children. The head word is -1 for an empty list, else the offset of the first record.
// Records are only appended to the store and linked first; removing only unlinks. An MList
// owns nothing; it keeps the address of the store's handle, which must outlive it.
#pragma once

#include <string_view>

#include "library/MMemory.h"
#include "library/MRecord.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class MList {
public:
    // The root list. On an empty store it first reserves the 100-byte header, head word -1.
    explicit MList(const RefPtr<MMemory>& store);
    // The record's child list; a record that had none (ptr 0) gets an empty one (-1).
    explicit MList(const MRecord& record)
        : headOffset(record.childField()), store(record.store), nullFlag(0) {
        if (record.ptr() == 0)
            record.setPtr(-1);
    }

    // The list that stands for "no such list": counts 0, iterates nothing, and its
    // sublists are null too. Any other use is a programming error.
    static const MList null;
    bool isNull() const { return nullFlag != 0; }

    int head() const { return isNull() ? 0 : (*store)->getInt(headOffset); }
    void setHead(int value) {
        if (!isNull())
            (*store)->setInt(headOffset, value);
    }

    // The first record whose label is label, byte for byte; -1 when none.
    int find(const CString& label) const;
    int findOrPrepend(const CString& label);
    // The record of prepend (alwaysNew) or of findOrPrepend.
    MRecord record(const CString& label, BOOL alwaysNew);
    // The child list of record(label, alwaysNew); null for a null list or an empty label.
    MList sublist(const CString& label, BOOL alwaysNew);
    // Appends a record to the store and links it first; its offset, -1 when the store cannot
    // grow.
    int prepend(const CString& label);
    // The same for a key/value record; a key that is not 4 characters long is refused with
    // "Bad key passed to MRecord::label: ..." (-1).
    int prependKV(const CString& key, const CString& value);
    // prepend and prependKV for texts that hold no zero byte, written without a copy first.
    int prependText(std::string_view label);
    int prependPair(std::string_view key, std::string_view value);
    // Unlinks the first record with that label; nothing when there is none.
    void remove(const CString& label);
    // Unlinks the record. Its own fields and bytes stay as they were.
    void remove(const MRecord& record);
    int count() const;

    int headOffset;
    const RefPtr<MMemory>* store;
    int nullFlag;

private:
    // Grows the store by a record of size bytes and links it in front of the list; the
    // record's offset, or -1 when the store cannot grow. The caller writes its label.
    int linkNewRecord(int size);
    // Copies text and a zero to offset, inside a record linkNewRecord just made.
    void writeText(int offset, std::string_view text);
    MList() : headOffset(0), store(nullptr), nullFlag(1) {}
};

// Walks a list from its head along the next links. It keeps its own copy of the list.
class MListIter {
public:
    explicit MListIter(const MList& list) : list(list), current(list.isNull() ? 0 : list.head()) {}
    bool more() const { return current > 0; }
    // The current record; current moves to its next.
    MRecord next();

    MList list;
    int current;
};
