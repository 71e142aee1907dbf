// The reference-counted handle of songs and record stores. Taking an object or copying a
// handle adds a reference; destroying or reassigning a handle releases one, and the object's
// release() deletes it when the last one goes. Counts are plain ints: an object and its
// handles belong to one thread at a time.
#pragma once

#include <utility>

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    // Takes a (usually new) object; null gives an empty handle.
    explicit RefPtr(T* object) : p_(object) {
        if (p_)
            p_->addRef();
    }
    RefPtr(const RefPtr& other) : p_(other.p_) {
        if (p_)
            p_->addRef();
    }
    RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // Adds to the new object before releasing the old one, so self-assignment is safe.
    RefPtr& operator=(const RefPtr& other) {
        if (other.p_)
            other.p_->addRef();
        T* old = std::exchange(p_, other.p_);
        if (old)
            old->release();
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            if (old)
                old->release();
        }
        return *this;
    }
    ~RefPtr() {
        if (p_)
            p_->release();
    }

    // Reading through an empty handle is a programming error: test isEmpty() first wherever
    // a handle may be empty.
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    T* get() const { return p_; }
    bool isEmpty() const { return p_ == nullptr; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
