#include "library/MList.h"

#include "util/AppMessageBox.h"

namespace {

// Record texts are zero-terminated: a label ends at its first zero byte.
CString cutAtZero(const CString& text) {
    return CString(text.c_str());
}

}  // namespace

const MList MList::null;

MList::MList(const RefPtr<MMemory>& storeHandle) : headOffset(0), store(&storeHandle), nullFlag(0) {
    MMemory& memory = *storeHandle;
    if (memory.getUsed() == -1) {
        memory.grow(MMemory::kHeaderSize);
        memory.setInt(0, -1);
    }
}

MList::MList(const MRecord& record)
    : headOffset(record.childField()), store(record.store), nullFlag(0) {
    if (record.ptr() == 0)
        record.setPtr(-1);
}

int MList::head() const {
    if (isNull())
        return 0;
    return (*store)->getInt(headOffset);
}

void MList::setHead(int value) {
    if (!isNull())
        (*store)->setInt(headOffset, value);
}

int MList::find(const CString& label) const {
    if (isNull())
        return -1;
    const CString wanted = cutAtZero(label);
    const std::string_view text(wanted.c_str(), static_cast<size_t>(wanted.GetLength()));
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

MRecord MList::record(const CString& label, BOOL alwaysNew) {
    return MRecord(store, alwaysNew ? prepend(label) : findOrPrepend(label));
}

MList MList::sublist(const CString& label, BOOL alwaysNew) {
    if (isNull() || label.IsEmpty())
        return null;
    const MRecord r = record(label, alwaysNew);
    if (r.offset <= 0)
        return null;
    return MList(r);
}

int MList::prepend(const CString& label) {
    if (isNull())
        return -1;
    const CString text = cutAtZero(label);
    const int offset = linkNewRecord(MRecord::size(text));
    if (offset >= 0)
        MRecord(store, offset).setLabel(text);
    return offset;
}

int MList::prependKV(const CString& key, const CString& value) {
    if (isNull())
        return -1;
    const CString k = cutAtZero(key);
    const CString v = cutAtZero(value);
    if (k.GetLength() != 4) {
        AppMessageBox("Error", "Bad key passed to MRecord::label: " + k + " " + v, TRUE, FALSE, 0);
        return -1;
    }
    const int offset = linkNewRecord(MRecord::size(k + " " + v));
    if (offset >= 0)
        MRecord(store, offset).label(k, v);
    return offset;
}

int MList::linkNewRecord(int size) {
    MMemory& memory = **store;
    const int offset = memory.grow(size);
    if (offset < 0)
        return -1;
    int first = head();
    if (first == -1) {
        setHead(0);
        first = 0;
    }
    if (first != 0)
        MRecord(store, first).setPrev(offset);
    MRecord r(store, offset);
    r.setLength(size);
    r.setPrev(0);
    r.setNext(first);
    r.setPtr(0);
    setHead(offset);
    return offset;
}

void MList::remove(const CString& label) {
    const int at = find(label);
    if (at > 0)
        remove(MRecord(store, at));
}

void MList::remove(const MRecord& r) {
    if (isNull() || r.offset <= 0)
        return;
    const int next = r.next();
    const int prev = r.prev();
    if (head() == r.offset) {
        if (next != 0) {
            setHead(next);
            MRecord(store, next).setPrev(0);
        } else {
            setHead(-1);
        }
        return;
    }
    // A record that is not first in its list always has a previous one; without it the
    // record is not linked here, and offset 0 (the store's header) must never be written.
    if (prev <= 0)
        return;
    MRecord(store, prev).setNext(next);
    if (next != 0)
        MRecord(store, next).setPrev(prev);
}

int MList::count() const {
    int n = 0;
    for (MListIter it(*this); it.more(); it.next()) ++n;
    return n;
}

MRecord MListIter::next() {
    MRecord r(list.store, current);
    current = r.next();
    return r;
}
