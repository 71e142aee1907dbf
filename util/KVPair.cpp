#include "util/KVPair.h"

#include <cstdlib>

KVPair::KVPair(KVPair&& other) noexcept : key(other.key), value(other.value) {
    other.key = nullptr;
    other.value = nullptr;
}

KVPair& KVPair::operator=(KVPair&& other) noexcept {
    if (this != &other) {
        std::free(key);
        std::free(value);
        key = other.key;
        value = other.value;
        other.key = nullptr;
        other.value = nullptr;
    }
    return *this;
}

KVPair::~KVPair() {
    std::free(key);
    std::free(value);
}
