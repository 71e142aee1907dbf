// One key and value found by the key/value scanner. Both texts are on the C heap and owned
// by the pair, which frees them with free(); a pair can be moved but not copied.
#pragma once

struct KVPair {
    KVPair() = default;
    // Takes ownership of two malloc'ed texts.
    KVPair(char* ownedKey, char* ownedValue) : key(ownedKey), value(ownedValue) {}
    KVPair(const KVPair&) = delete;
    KVPair& operator=(const KVPair&) = delete;
    KVPair(KVPair&& other) noexcept;
    KVPair& operator=(KVPair&& other) noexcept;
    ~KVPair();

    char* key = nullptr;
    char* value = nullptr;
};
