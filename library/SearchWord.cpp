/*
 * Tells whether a song holds a search word, ignoring case. The constructor folds the word once;
 * foundIn then walks a title's key/value records, gathers four texts and passes them to
 * foundInTexts, which asks foundInValue about each until one holds the word. The folding buffer
 * and the last answers are kept between calls and change even in const methods.
 */
#include "library/SearchWord.h"

#include <cstdint>
#include <cstring>

#include "library/MRecord.h"
#include "util/TextFold.h"

namespace {

// The four keys as the first four bytes of a key/value record's text read them.
uint32_t keyWord(const char* key) {
    uint32_t word;
    // Copied rather than cast, since a record's text may not be aligned for a uint32_t.
    std::memcpy(&word, key, sizeof word);
    return word;
}

}  // namespace

SearchWord::SearchWord(const CString& word)
    : lower(TextFold::fold(word.c_str())), asciiWord(TextFold::isAscii(lower)) {
    // One mask byte for each byte of the word: 0x20 for a letter, 0 for others, which must match
    // exactly.
    for (const char c : lower) caseBits += c >= 'a' && c <= 'z' ? '\x20' : '\0';
}

bool SearchWord::foundInValue(std::string_view value) const {
    const size_t n = lower.size();
    if (n == 0)
        return true;
    // A value with other than ASCII bytes is folded whole, since setting one bit cannot fold it.
    if (!TextFold::isAscii(value)) {
        TextFold::foldInto(value, folded);
        return std::string_view(folded).find(lower) != std::string_view::npos;
    }
    // The size test also keeps the unsigned subtraction for last from wrapping.
    if (!asciiWord || value.size() < n)
        return false;
    const char* text = value.data();
    const char* word = lower.data();
    const char* bits = caseBits.data();
    const size_t last = value.size() - n;
    for (size_t i = 0; i <= last; ++i) {
        // For the word "abba", 'A' (0x41) | 0x20 gives 'a' (0x61), so "ABBA" matches without being
        // folded.
        if ((text[i] | bits[0]) != word[0])
            continue;
        size_t j = 1;
        while (j < n && (text[i + j] | bits[j]) == word[j]) ++j;
        if (j == n)
            return true;
    }
    return false;
}

bool SearchWord::foundIn(const MMemory& store, int title, std::string_view* texts) const {
    static const uint32_t keys[4] = {keyWord("TIT2"), keyWord("TALB"), keyWord("TPE1"),
                                     keyWord("TCON")};
    const std::string_view bytes = store.bytes();
    const int used = static_cast<int>(bytes.size());
    // A pair's key is 4 bytes and a zero at +16, its value from +21 to its zero.
    constexpr int kKey = MRecord::kHeaderSize;
    constexpr int kValue = MRecord::kHeaderSize + 5;
    std::string_view values[4];
    for (int at = store.getInt(title + MRecord::kPtrField); at > 0;
         at = store.getInt(at + MRecord::kNextField)) {
        // Passes over a record too near the store's end to hold a key and its zero, before those
        // bytes are read.
        if (at > used - kValue || bytes[static_cast<size_t>(at + kKey + 4)] != '\0')
            continue;
        const uint32_t key = keyWord(bytes.data() + at + kKey);
        for (int k = 0; k < 4; ++k) {
            if (key != keys[k])
                continue;
            std::string_view value;
            // An empty value never replaces an earlier one; of several non-empty values under one
            // key, the last counts.
            if (store.textAt(at + kValue, value) && !value.empty())
                values[k] = value;
            break;
        }
    }
    // Filled before the word is tested, so the caller gets the texts of a song that does not match
    // too.
    if (texts) {
        for (int k = 0; k < 4; ++k) texts[k] = values[k];
    }
    return foundInTexts(values);
}

bool SearchWord::foundInTexts(const std::string_view* texts) const {
    bool found = false;
    for (int k = 0; k < 4 && !found; ++k) {
        const std::string_view value = texts[k];
        // A song whose four texts are all empty is not found, even by an empty word.
        if (!value.data() || value.empty())
            continue;
        Answer& answer = last[k];
        // Songs in a row often share an album, artist or genre; the same bytes under the same key
        // reuse the last answer.
        if (value.size() != answer.value.size() ||
            std::memcmp(value.data(), answer.value.data(), value.size()) != 0)
            answer = Answer{value, foundInValue(value)};
        found = answer.found;
    }
    return found;
}
