// The reference count that RefPtr handles share, as a base of the counted class:
// class Song : public RefCounted<Song>. release() deletes the object when the last reference
// goes; a class whose destructor is private names RefCounted<itself> a friend. A copy of an
// object starts with no references of its own. Counts are plain ints: an object and its
// handles belong to one thread at a time.
#pragma once

template <typename Derived>
class RefCounted {
public:
    void addRef() { ++refCount_; }
    // The count left; deletes the object and returns 0 when none is.
    int release() {
        const int count = --refCount_;
        if (count <= 0) {
            delete static_cast<Derived*>(this);
            return 0;
        }
        return count;
    }

protected:
    RefCounted() = default;
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    ~RefCounted() = default;

private:
    int refCount_ = 0;
};
