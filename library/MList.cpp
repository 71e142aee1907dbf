/*
 * Edits doubly linked lists of labelled records that sit at integer offsets inside one MMemory
 * store. The head word of an empty root list is -1, while a link of 0 inside a record means it has
 * no neighbour on that side. New records go in at the front, so a walk meets the newest first.
 * Removing a record only rewires the links around it and gives no bytes back to the store. A list
 * can also be opened on a record, which is how levels are nested.
 */
#include "library/MList.h"

#include <cstring>

#include "util/AppMessageBox.h"

const MList MList::null;

// Keeps the address of the caller's handle and not a handle of its own, so that handle must
// outlive the list.
MList::MList(const RefPtr<MMemory>& storeHandle) : headOffset(0), store(&storeHandle), nullFlag(0) {
    MMemory& memory = *storeHandle;
    // A new store gets its header block and an empty head word at offset 0. The first record
    // therefore lands right behind the header, and offset 0 never belongs to a record. A store
    // already in use keeps its list.
    if (memory.getUsed() == -1) {
        memory.grow(MMemory::kHeaderSize);
        memory.setInt(0, -1);
    }
}

// Walks from the head, so of several records with the same label the one prepended last is found.
int MList::find(const CString& label) const {
    if (isNull())
        return -1;
    // Record texts are zero-terminated: a label ends at its first zero byte.
    const std::string_view text(label.c_str());
    // Stops on -1, the head word of an empty list, as well as on 0, the link after the last
    // record.
    for (int at = head(); at > 0;) {
        MRecord r(store, at);
        if (r.hasLabel(text))
            return at;
        at = r.next();
    }
    return -1;
}

int MList::findOrPrepend(const CString& label) {
    const int at = find(label);
    return at >= 0 ? at : prepend(label);
}

// When nothing could be added, the record carries offset -1, which callers have to test before
// reading it, as sublist does.
MRecord MList::record(const CString& label, BOOL alwaysNew) {
    return MRecord(store, alwaysNew ? prepend(label) : findOrPrepend(label));
}

// With alwaysNew a second record of the same label goes in front, and from then on find gives that
// one instead of the older.
MList MList::sublist(const CString& label, BOOL alwaysNew) {
    if (isNull() || label.IsEmpty())
        return null;
    const MRecord r = record(label, alwaysNew);
    if (r.offset <= 0)
        return null;
    return MList(r);
}

// Going through c_str() cuts the label at its first zero byte, just as find does, so what is
// stored can be found again.
int MList::prepend(const CString& label) {
    return prependText(label.c_str());
}

int MList::prependText(std::string_view label) {
    if (isNull())
        return -1;
    // The 17 bytes beyond the text make room for the record's header and the closing zero: "one"
    // takes 3 + 17 = 20 bytes, "three" 22.
    const int size = static_cast<int>(label.size()) + 17;
    const int offset = linkNewRecord(size);
    if (offset >= 0)
        writeText(offset + MRecord::kHeaderSize, label);
    return offset;
}

int MList::prependKV(const CString& key, const CString& value) {
    return prependPair(key.c_str(), value.c_str());
}

int MList::prependPair(std::string_view key, std::string_view value) {
    if (isNull())
        return -1;
    // The value starts at a fixed distance behind the key, so the key must be exactly four bytes.
    // The closing zero of a five-byte key would be overwritten by the value.
    if (key.size() != 4) {
        AppMessageBox("Error",
                      "Bad key passed to MRecord::label: " + CString(key) + " " + CString(value),
                      TRUE, FALSE, 0);
        return -1;
    }
    // The same 17 bytes plus 5 for the key and its zero: a value of 4 bytes makes a record of 26.
    const int offset = linkNewRecord(static_cast<int>(value.size()) + 22);
    if (offset >= 0) {
        writeText(offset + MRecord::kHeaderSize, key);
        writeText(offset + MRecord::kHeaderSize + 5, value);
    }
    return offset;
}

void MList::writeText(int offset, std::string_view text) {
    // linkNewRecord made room for the text and its zero.
    (*store)->putText(offset, text);
}

int MList::linkNewRecord(int size) {
    MMemory& memory = **store;
    const int offset = memory.grow(size);
    if (offset < 0)
        return -1;
    if (memory.linkFirst(headOffset, offset, size))
        return offset;
    // A head word or first record outside the store: read and written as a walk would, so
    // the damage is reported. An empty list's head word (-1) becomes the new record's.
    int first = head();
    if (first == -1)
        first = 0;
    // An empty list has no old first record, and writing a link at offset 0 would hit the store's
    // header.
    if (first != 0)
        MRecord(store, first).setPrev(offset);
    memory.setHeader(offset, size, first);
    setHead(offset);
    return offset;
}

// Unlinks only the first match; an older record with the same label stays and is what find gives
// next.
void MList::remove(const CString& label) {
    const int at = find(label);
    if (at > 0)
        remove(MRecord(store, at));
}

void MList::remove(const MRecord& r) {
    if (isNull() || r.offset <= 0)
        return;
    // The removed record's own links are left as they are; only the head word and the neighbours
    // are written.
    const int next = r.next();
    const int prev = r.prev();
    // The head has no previous record to patch, so the head word moves on instead and the new
    // first record's prev becomes 0.
    if (head() == r.offset) {
        if (next != 0) {
            setHead(next);
            MRecord(store, next).setPrev(0);
        } else {
            // Back to the marker the constructor writes for an empty list, not the 0 that ends a
            // chain.
            setHead(-1);
        }
        return;
    }
    // A record that is not first in its list always has a previous one; without it the
    // record is not linked here, and offset 0 (the store's header) must never be written.
    if (prev <= 0)
        return;
    // When the last record goes, next is 0 and the one before it becomes the last. When "three" at
    // 140 goes from between "four" at 162 and "two" at 120, "four" gets next 120 and "two" gets
    // prev 162.
    MRecord(store, prev).setNext(next);
    if (next != 0)
        MRecord(store, next).setPrev(prev);
}

int MList::count() const {
    int n = 0;
    // No count is stored, so each call walks the whole list.
    for (MListIter it(*this); it.more(); it.next()) ++n;
    return n;
}

// Moves on before handing the record out, so the caller may unlink that record without losing its
// place. Call it only while more() is true.
MRecord MListIter::next() {
    MRecord r(list.store, current);
    current = r.next();
    return r;
}

// Self-checks of the record lists: where records land in the store, how prepending and
// unlinking rewire the sibling links, and lists nested into a genre, artist, album and title
// tree. MMEMORY_RESERVE_BYTES in the condition texts is the root list's 100-byte header.

#include "selfcheck/SelfCheck.h"

namespace {

constexpr int kReserve = MMemory::kHeaderSize;

// What one record must hold; the texts of prev and next are written as expressions over the
// store's header size ("20 + MMEMORY_RESERVE_BYTES").
struct Expected {
    const char* name;
    const char* label;
    // Size of the whole record, not of its label: 22 for "three".
    int length;
    int prev;
    const char* prevText;
    int next;
    const char* nextText;
};

class MListCheckBase : public SelfCheck {
public:
    using SelfCheck::SelfCheck;

protected:
    // A record at an offset that is no record's (a failed find gives -1) fails every
    // condition unread.
    void recordIs(SelfCheckResult& result, const RefPtr<MMemory>& store, int offset,
                  const Expected& e, int line) const {
        const bool held = offset > 0 && offset < store->getUsed();
        const MRecord r(&store, offset);
        CString text;
        // The condition texts are built from the record's name and expected values, so a failure
        // tells which record it was.
        text.Format("%s.label() == \"%s\"", e.name, e.label);
        expect(result, held && r.label() == e.label, text, __FILE__, line);
        text.Format("%s.length() == %d", e.name, e.length);
        expect(result, held && r.length() == e.length, text, __FILE__, line);
        text.Format("%s.prev() == %s", e.name, e.prevText);
        expect(result, held && r.prev() == e.prev, text, __FILE__, line);
        text.Format("%s.next() == %s", e.name, e.nextText);
        expect(result, held && r.next() == e.next, text, __FILE__, line);
        // None of the records checked here has a list nested under it, so ptr stays 0.
        text.Format("%s.ptr() == 0", e.name);
        expect(result, held && r.ptr() == 0, text, __FILE__, line);
    }

    // Steps from a record towards the head. A bad offset gives -1, which recordIs then fails
    // without reading the store.
    static int prevOf(const RefPtr<MMemory>& store, int offset) {
        return offset > 0 && offset < store->getUsed() ? MRecord(&store, offset).prev() : -1;
    }
};

class MListCheck : public MListCheckBase {
public:
    using MListCheckBase::MListCheckBase;
    void body(SelfCheckResult& result) override {
        RefPtr<MMemory> store(new MMemory("Jukovant.ck"));
        MList L(store);
        // The records take 20, 20, 22, 21 and 21 bytes, so behind the 100-byte header they start
        // at 100, 120, 140, 162 and 183. "five" goes in last and is the head.
        for (const char* label : {"one", "two", "three", "four", "five"}) L.prepend(label);
        int pi = L.find("one");
        SELF_CHECK(result, pi == kReserve, "pi == MMEMORY_RESERVE_BYTES");
        recordIs(result, store, pi,
                 {"r", "one", 20, 20 + kReserve, "20 + MMEMORY_RESERVE_BYTES", 0, "0"}, __LINE__);
        // From the oldest record the walk follows prev up to the head, while recordIs compares
        // next as well, so both directions of each link are covered.
        int at = prevOf(store, pi);
        recordIs(result, store, at,
                 {"r2", "two", 20, 40 + kReserve, "40 + MMEMORY_RESERVE_BYTES", kReserve,
                  "MMEMORY_RESERVE_BYTES"},
                 __LINE__);
        at = prevOf(store, at);
        recordIs(result, store, at,
                 {"r3", "three", 22, 62 + kReserve, "62 + MMEMORY_RESERVE_BYTES", 20 + kReserve,
                  "20 + MMEMORY_RESERVE_BYTES"},
                 __LINE__);
        at = prevOf(store, at);
        recordIs(result, store, at,
                 {"r4", "four", 21, 83 + kReserve, "83 + MMEMORY_RESERVE_BYTES", 40 + kReserve,
                  "40 + MMEMORY_RESERVE_BYTES"},
                 __LINE__);
        at = prevOf(store, at);
        recordIs(result, store, at,
                 {"r5", "five", 21, 0, "0", 62 + kReserve, "62 + MMEMORY_RESERVE_BYTES"}, __LINE__);

        // A middle record.
        pi = L.find("three");
        SELF_CHECK(result, pi == 40 + kReserve, "pi == 40 + MMEMORY_RESERVE_BYTES");
        L.remove("three");
        pi = L.find("three");
        SELF_CHECK(result, pi == -1, "pi == -1");
        // The two neighbours now point at each other and keep their offsets, since unlinking moves
        // no record.
        recordIs(result, store, L.find("two"),
                 {"r22", "two", 20, 62 + kReserve, "62 + MMEMORY_RESERVE_BYTES", kReserve,
                  "MMEMORY_RESERVE_BYTES"},
                 __LINE__);
        recordIs(result, store, L.find("four"),
                 {"r42", "four", 21, 83 + kReserve, "83 + MMEMORY_RESERVE_BYTES", 20 + kReserve,
                  "20 + MMEMORY_RESERVE_BYTES"},
                 __LINE__);

        // The last record.
        pi = L.find("one");
        SELF_CHECK(result, pi == kReserve, "pi == MMEMORY_RESERVE_BYTES");
        L.remove("one");
        pi = L.find("one");
        SELF_CHECK(result, pi == -1, "pi == -1");
        // "two" has become the last record, so its next is 0.
        recordIs(result, store, L.find("two"),
                 {"r22", "two", 20, 62 + kReserve, "62 + MMEMORY_RESERVE_BYTES", 0, "0"}, __LINE__);

        // The head.
        pi = L.find("five");
        SELF_CHECK(result, pi == 83 + kReserve, "pi == 83 + MMEMORY_RESERVE_BYTES");
        L.remove("five");
        pi = L.find("five");
        SELF_CHECK(result, pi == -1, "pi == -1");
        recordIs(result, store, L.find("four"),
                 {"r42", "four", 21, 0, "0", 20 + kReserve, "20 + MMEMORY_RESERVE_BYTES"},
                 __LINE__);

        // What remains is "four" at 162 followed by "two" at 120, read forwards from the head this
        // time.
        const int head = L.head();
        const bool held = head > 0 && head < store->getUsed();
        const MRecord rh(&store, head);
        SELF_CHECK(result, held && rh.label() == "four", "rh.label() == \"four\"");
        const int p = held ? rh.next() : -1;
        SELF_CHECK(result, p == 20 + kReserve, "p == 20 + MMEMORY_RESERVE_BYTES");
        SELF_CHECK(result, held && rh.prev() == 0, "rh.prev() == 0");
        const bool held2 = p > 0 && p < store->getUsed();
        const MRecord rh2(&store, p);
        SELF_CHECK(result, held2 && rh2.label() == "two", "rh2.label() == \"two\"");
        SELF_CHECK(result, held2 && rh2.next() == 0, "rh2.next() == 0");
        SELF_CHECK(result, held2 && rh2.prev() == 62 + kReserve,
                   "rh2.prev() == 62 + MMEMORY_RESERVE_BYTES");
    }
};

class MListFindOrPrependCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        RefPtr<MMemory> store(new MMemory("Jukovant.ck"));
        MList L(store);
        int pi = L.findOrPrepend("one");
        SELF_CHECK(result, pi == kReserve, "pi == MMEMORY_RESERVE_BYTES");
        pi = L.findOrPrepend("one");
        SELF_CHECK(result, pi == kReserve, "pi == MMEMORY_RESERVE_BYTES");
        // Lands directly behind the 20 bytes of "one", which shows that the repeated call added no
        // record.
        pi = L.findOrPrepend("two");
        SELF_CHECK(result, pi == 20 + kReserve, "pi == 20 + MMEMORY_RESERVE_BYTES");
    }
};

class MListTree1Check : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult&) override {
        RefPtr<MMemory> store(new MMemory("Jukovant.ck"));
        MList L(store);
        for (const char* label : {"one", "two", "three"}) L.prepend(label);
        const int one = L.find("one");
        if (one <= 0)
            return;
        // These three go into a list opened on the record of "one", not into the root list.
        MList children{MRecord(&store, one)};
        for (const char* label : {"one one", "one two", "one three"}) children.prepend(label);
    }
};

// Builds genre, artist, album and title levels three times and reads the titles back from
// the head of the deepest list; byRecord takes each level from MList::record rather than from
// a record at the offset findOrPrepend gives.
class MListTreeCheck : public SelfCheck {
public:
    MListTreeCheck(CString name, bool byRecord) : SelfCheck(std::move(name)), byRecord(byRecord) {}

    void body(SelfCheckResult& result) override {
        RefPtr<MMemory> store(new MMemory);
        for (int i = 1; i <= 3; ++i) {
            // Each pass goes down from the root again and has to find the levels the first pass
            // made; otherwise the three titles would end up in different lists.
            MList titles = albumList(store);
            if (titles.isNull())
                break;
            CString title;
            title.Format("title %d", i);
            titles.prepend(title);
        }
        const MList titles = albumList(store);
        // Taken after the last albumList call, since that call can add records and grow the store.
        const int used = store->getUsed();
        auto held = [used](int offset) { return offset > 0 && offset < used; };
        const int at1 = titles.isNull() ? -1 : titles.head();
        const MRecord song1(&store, at1);
        // Each link is followed only from a valid record. A break in the chain turns the later
        // offsets into -1, and their conditions fail unread.
        const int at2 = held(at1) ? song1.next() : -1;
        const MRecord song2(&store, at2);
        const int at3 = held(at2) ? song2.next() : -1;
        const MRecord song3(&store, at3);
        SELF_CHECK(result, held(at1) && song1.label() == "title 3", "song1.label() == \"title 3\"");
        SELF_CHECK(result, held(at2) && song2.label() == "title 2", "song2.label() == \"title 2\"");
        SELF_CHECK(result, held(at3) && song3.label() == "title 1", "song3.label() == \"title 1\"");
        // "title 1" was prepended first, so it ends the list.
        SELF_CHECK(result, held(at3) && song3.next() == 0, "song3.next() == 0");
    }

private:
    // Goes down one level per label, making a level that is not there yet, and returns the list
    // under the album.
    MList albumList(const RefPtr<MMemory>& store) const {
        MList list(store);
        for (const char* label : {"rock", "Sample Artist", "Sample Album"}) {
            if (byRecord) {
                // FALSE reuses a level of that label; TRUE would start a new branch on each call.
                list = MList(list.record(label, FALSE));
            } else {
                const int at = list.findOrPrepend(label);
                if (at <= 0)
                    return MList::null;
                list = MList(MRecord(&store, at));
            }
        }
        return list;
    }

    bool byRecord;
};

MListCheck mListCheck("MListTests");
MListFindOrPrependCheck mListFindOrPrependCheck("MListFindOrPrepend");
MListTree1Check mListTree1Check("MListTreeTests1");
// Both routes down the tree must lead to the same three titles in the same order.
MListTreeCheck mListTree2Check("MListTreeTests2", false);
MListTreeCheck mListTree3Check("MListTreeTests3", true);

}  // namespace
