/*
 * Reads and writes a record's text in place in the store, and walks the child list headed by the
 * record's ptr. A walk makes a short-lived view for each child and follows next until it is no
 * longer above 0. Failed writes are handed to the store's addr, which does the reporting. The
 * checks below fill records in one store, write it to disk and compare what another store reads
 * back.
 */
#include "library/MRecord.h"

#include <cstring>

#include "library/MList.h"
#include "util/AppMessageBox.h"

// Looks up the last of the field's four bytes, since a field can begin inside the store and end
// past it: with 100 bytes used and a field at 98, byte 98 is held but byte 101 is not. A negative
// address is looked up from the record's own offset. The result of addr is dropped; only its
// report is wanted.
int MRecord::outside(int at) const {
    (*store)->addr(offset + at < 0 ? offset : offset + at + 3);
    return 0;
}

CString MRecord::label() const {
    return CString(labelView());
}

// Gives an address within the store instead of a copy, so unlike the result of label() it depends
// on the store's memory.
const char* MRecord::labelPtr() const {
    return (*store)->addr(offset + kHeaderSize);
}

// Writes the text only. The length field stays as it was, and hasLabel finds the record only if
// the caller also sets it to size(text): 20 for "abc", which is 16 + 3 + 1. On failure the address
// looked up is that of the closing zero, the furthest byte the write needed.
void MRecord::setLabel(const CString& text) const {
    if ((*store)->setString(offset + kHeaderSize, text) != 0)
        (*store)->addr(offset + kHeaderSize + text.GetLength());
}

void MRecord::label(const CString& key, const CString& value) const {
    // The value has no stored position of its own: readers expect it at a fixed 21 bytes in, which
    // holds only for a 4-character key.
    if (key.GetLength() != 4) {
        AppMessageBox("Error", "Bad key passed to MRecord::label: " + key + " " + value, TRUE,
                      FALSE, 0);
        return;
    }
    MMemory& memory = **store;
    // The value is tried only once the key is written. If either write fails, the end of the value
    // is looked up, as the furthest byte of the pair.
    if (memory.setString(offset + kHeaderSize, key) != 0 ||
        memory.setString(offset + kHeaderSize + 5, value) != 0)
        memory.addr(offset + kHeaderSize + 5 + value.GetLength());
}

const char* MRecord::getKeyp() const {
    return (*store)->addr(offset + kHeaderSize);
}

// Skips the header, the 4 key characters and the key's zero: 16 + 4 + 1 = 21. This is meaningful
// only for a record written by label(key, value).
const char* MRecord::getValp() const {
    return (*store)->addr(offset + kHeaderSize + 5);
}

CString MRecord::childValue(const CString& key) const {
    const int head = ptr();
    if (head <= 0)
        return CString();
    const std::string_view wanted(key.c_str(), static_cast<size_t>(key.GetLength()));
    // Offset 0 can't be a child, because 0 marks the end of the list. Keys are compared as views,
    // so a string is made only for the value returned.
    for (int at = head; at > 0;) {
        MRecord child(store, at);
        if (child.labelView() == wanted)
            return CString(child.valueView());
        at = child.next();
    }
    return CString();
}

// A record without children gives an empty song, not a null pointer. Pairs are set in list order.
SongPtr MRecord::toSong() const {
    SongPtr song(new CSong);
    for (int at = ptr(); at > 0;) {
        MRecord child(store, at);
        song->set(CString(child.labelView()), CString(child.valueView()));
        at = child.next();
    }
    return song;
}

// Self-checks of the record header fields, the plain label and the key/value label across a
// write and read back through the scratch file "Jukovant.ck" in the current folder.

#include "platform/CFile.h"
#include "selfcheck/SelfCheck.h"
#include "util/Misc.h"

namespace {

// The texts of a record's conditions name the record by its variable ("r3").
struct RecordExpectation {
    const char* name;
    int length, prev, next, ptr;
    const char* label;
};

class RecordCheckBase : public SelfCheck {
public:
    using SelfCheck::SelfCheck;

protected:
    // A null record is one the store does not hold: its conditions fail unread.
    void headerIs(SelfCheckResult& result, const MRecord* r, const RecordExpectation& e,
                  int line) const {
        // Pairs each getter with its name and expected value, so that one loop can both test the
        // field and word its condition.
        const struct {
            const char* field;
            int (MRecord::*get)() const;
            int expected;
        } fields[] = {{"length", &MRecord::length, e.length},
                      {"prev", &MRecord::prev, e.prev},
                      {"next", &MRecord::next, e.next},
                      {"ptr", &MRecord::ptr, e.ptr}};
        for (const auto& f : fields) {
            CString text;
            text.Format("%s.%s() == %d", e.name, f.field, f.expected);
            // The null test comes first, so a missing record still states each condition, as
            // failed, without a getter being called.
            expect(result, r && (r->*f.get)() == f.expected, text, __FILE__, line);
        }
    }

    void labelIs(SelfCheckResult& result, const MRecord* r, const RecordExpectation& e,
                 int line) const {
        CString text;
        text.Format("%s.label() == (CString)\"%s\"", e.name, e.label);
        expect(result, r && r->label() == e.label, text, __FILE__, line);
    }

    // The links are plain numbers here and need not lead to real records, since the checks read
    // them back but never follow them.
    static void setHeader(const MRecord& r, int length, int prev, int next, int ptr) {
        r.setLength(length);
        r.setPrev(prev);
        r.setNext(next);
        r.setPtr(ptr);
    }
};

class MRecordCheck : public RecordCheckBase {
public:
    using RecordCheckBase::RecordCheckBase;
    void body(SelfCheckResult& result) override {
        // The handles must outlive the records below, because an MRecord keeps the address of its
        // handle.
        RefPtr<MMemory> store1(new MMemory("Jukovant.ck"));
        RefPtr<MMemory> store2(new MMemory("Jukovant.ck"));
        RefPtr<MMemory> store3(new MMemory("Jukovant.ck"));
        MRecord r(&store1, store1->grow(100));
        setHeader(r, 1, 2, 3, 4);
        r.setLabel("abc");
        headerIs(result, &r, {"r", 1, 2, 3, 4, "abc"}, __LINE__);
        labelIs(result, &r, {"r", 1, 2, 3, 4, "abc"}, __LINE__);
        store1->write();

        // Reading before growing puts the second record behind the first, at offset 100, so the
        // file written next holds both.
        store2->read();
        MRecord r2(&store2, store2->grow(50));
        setHeader(r2, 21, 22, 23, 24);
        r2.setLabel("xyz");
        store2->write();

        store3->read();
        // The records are only read when the store holds them; a failed read back leaves
        // their conditions failed without touching the empty store.
        const RecordExpectation e3{"r3", 1, 2, 3, 4, "abc"};
        const RecordExpectation e4{"r4", 21, 22, 23, 24, "xyz"};
        // Both records are needed: 100 bytes for the first and 50 for the second.
        const bool held = store3->getUsed() >= 150;
        const MRecord r3(&store3, 0);
        const MRecord r4(&store3, 100);
        headerIs(result, held ? &r3 : nullptr, e3, __LINE__);
        labelIs(result, held ? &r3 : nullptr, e3, __LINE__);
        headerIs(result, held ? &r4 : nullptr, e4, __LINE__);
        labelIs(result, held ? &r4 : nullptr, e4, __LINE__);
        CFile::Remove("Jukovant.ck");
        // The handles release store 3, store 2, then store 1.
    }
};

class MRecordLabelKVCheck : public RecordCheckBase {
public:
    using RecordCheckBase::RecordCheckBase;
    void body(SelfCheckResult& result) override {
        RefPtr<MMemory> store1(new MMemory("Jukovant.ck"));
        RefPtr<MMemory> store2(new MMemory("Jukovant.ck"));
        MRecord r(&store1, store1->grow(100));
        setHeader(r, 1, 2, 3, 4);
        r.label("abcd", "123");
        if (const char* bytes = store1->ptr(r.offset))
            LogHexDump(bytes, 50);
        keyValueIs(result, &r, "r", __LINE__);
        store1->write();

        store2->read();
        // Growing after the read checks that the pair already there survives it. If the read
        // brought nothing, only these 50 bytes are in use, and the test for 100 below turns the
        // record into null.
        store2->grow(50);
        const MRecord r2(&store2, 0);
        keyValueIs(result, store2->getUsed() >= 100 ? &r2 : nullptr, "r2", __LINE__);
        CFile::Remove("Jukovant.ck");
    }

private:
    // The expected label is the bare key, as the label's text ends at the zero between key and
    // value.
    void keyValueIs(SelfCheckResult& result, const MRecord* r, const char* name, int line) const {
        const RecordExpectation e{name, 1, 2, 3, 4, "abcd"};
        headerIs(result, r, e, line);
        labelIs(result, r, e, line);
        const char* key = r ? r->getKeyp() : nullptr;
        const char* value = r ? r->getValp() : nullptr;
        expect(result, key && std::strcmp(key, "abcd") == 0,
               CString(name) + ".getKeyp() == CS(\"abcd\")", __FILE__, line);
        expect(result, value && std::strcmp(value, "123") == 0,
               CString(name) + ".getValp() == CS(\"123\")", __FILE__, line);
    }
};

MRecordCheck mRecordCheck("MRecordTests");
MRecordLabelKVCheck mRecordLabelKVCheck("MRecordTestsLabelKVs");

}  // namespace
