#include "library/MRecord.h"

#include <cstring>

#include "library/MList.h"
#include "util/AppMessageBox.h"

int MRecord::field(int at) const {
    MMemory& memory = **store;
    if (memory.getUsed() < 4 || offset < 0 || offset + at > memory.getUsed() - 4) {
        memory.addr(offset + at < 0 ? offset : offset + at + 3);
        return 0;
    }
    return memory.getInt(offset + at);
}

void MRecord::setField(int at, int value) const {
    MMemory& memory = **store;
    if (memory.setInt(offset + at, value) != 0)
        memory.addr(offset + at < 0 ? offset : offset + at + 3);
}

std::string_view MRecord::labelView() const {
    std::string_view text;
    if (!(*store)->textAt(offset + kHeaderSize, text))
        (*store)->addr(offset + kHeaderSize);
    return text;
}

bool MRecord::hasLabel(std::string_view text) const {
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

CString MRecord::label() const {
    return CString(labelView());
}

const char* MRecord::labelPtr() const {
    return (*store)->addr(offset + kHeaderSize);
}

void MRecord::setLabel(const CString& text) const {
    if ((*store)->setString(offset + kHeaderSize, text) != 0)
        (*store)->addr(offset + kHeaderSize + text.GetLength());
}

void MRecord::label(const CString& key, const CString& value) const {
    if (key.GetLength() != 4) {
        AppMessageBox("Error", "Bad key passed to MRecord::label: " + key + " " + value, TRUE,
                      FALSE, 0);
        return;
    }
    MMemory& memory = **store;
    if (memory.setString(offset + kHeaderSize, key) != 0 ||
        memory.setString(offset + kHeaderSize + 5, value) != 0)
        memory.addr(offset + kHeaderSize + 5 + value.GetLength());
}

const char* MRecord::getKeyp() const {
    return (*store)->addr(offset + kHeaderSize);
}

const char* MRecord::getValp() const {
    return (*store)->addr(offset + kHeaderSize + 5);
}

std::string_view MRecord::valueView() const {
    std::string_view text;
    if (!(*store)->textAt(offset + kHeaderSize + 5, text))
        (*store)->addr(offset + kHeaderSize + 5);
    return text;
}

CString MRecord::childValue(const CString& key) const {
    const int head = ptr();
    if (head <= 0)
        return CString();
    const std::string_view wanted(key.c_str(), static_cast<size_t>(key.GetLength()));
    for (int at = head; at > 0;) {
        MRecord child(store, at);
        if (child.labelView() == wanted)
            return CString(child.valueView());
        at = child.next();
    }
    return CString();
}

SongPtr MRecord::toSong() const {
    SongPtr song(new CSong);
    for (int at = ptr(); at > 0;) {
        MRecord child(store, at);
        song->set(CString(child.labelView()), CString(child.valueView()));
        at = child.next();
    }
    return song;
}
