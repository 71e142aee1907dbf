// The process's self-checks in registration order: the order in which the linker runs the
// source files' static initialisers and, within a file, the order of declaration. It holds
// pointers only; the checks are static objects it never deletes. Filled before main() on the
// starting thread and read-only afterwards; no lock.
#pragma once

class SelfCheck;

class SelfCheckRegistry {
public:
    SelfCheckRegistry() = default;
    SelfCheckRegistry(const SelfCheckRegistry&) = delete;
    SelfCheckRegistry& operator=(const SelfCheckRegistry&) = delete;
    ~SelfCheckRegistry();

    // The process's registry, created on the first call (a function-local static, so it
    // exists before the first check registers, whatever the order of the initialisers) and
    // freed at exit after every check that registered in it.
    static SelfCheckRegistry& instance();
    // Appends the check to the process's registry.
    static void add(SelfCheck* check);

    // Appends; full storage grows to size + max(size, 1) (capacity 1, 2, 4, 8, ...).
    void append(SelfCheck* check);
    int size() const { return size_; }
    int capacity() const { return capacity_; }
    // The check at index 0 .. size() - 1.
    SelfCheck* at(int index) const { return checks_[index]; }

private:
    SelfCheck** checks_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
};
