// The scanner of key/value text files (the skin definition files).
//
// One pair a line: a key of letters and digits, optional blanks, ':' or '=', then the value.
// '#' starts a comment outside a key. Inside a key, characters other than letters and
// digits are skipped ("Key_Name" is the key "KeyName") and a blank followed by more text
// drops the line. A value keeps its printable characters other than '#' with the blanks and
// tabs between them; its trailing blanks go. Only a value ended by a line end, a blank
// before a line end or comment, or a '#' is taken: the end of the file drops an open pair,
// so a last line without a line end gives nothing. Characters that fit nowhere (control
// bytes, bytes from 0x7F up) are skipped silently.
//
// A pair whose key and value together exceed kMaxPairLength bytes is dropped whole (and
// counted in the log); the scan goes on with the next line.
#pragma once

#include <cstdio>
#include <stack>

#include "util/KVPair.h"

// Pairs in file order: the last pair of the file is on top.
using kvstack = std::stack<KVPair>;

class ConfigFileParser {
public:
    // Room for key, its zero, value and its zero.
    static constexpr int kBufferSize = 1000;
    static constexpr int kMaxPairLength = kBufferSize - 2;
    static constexpr int kWindowSize = 16384;

    // Scans the open stream to its end, pushing each pair through pushKeyValue.
    // Returns the number of pairs dropped for being too long.
    int scan(std::FILE* input);

private:
    enum class State { Initial, Key, KeyBlanks, Sep, Value };

    int next();
    void skipToLineEnd();
    // Appends to the key or value; false when the pair has no room left.
    bool put(char c);
    void startKey(char c);
    void startValue(char c);
    void dropBlanks();
    void endValue();

    std::FILE* input_ = nullptr;
    char window_[kWindowSize];
    size_t windowLength_ = 0;
    size_t windowPos_ = 0;

    // The key, its zero, then the value and its zero.
    char buffer_[kBufferSize];
    int keyLength_ = 0;
    int valueLength_ = 0;
    bool inValue_ = false;
    bool overflow_ = false;  // the pair did not fit and will be dropped

    // Blanks seen inside a value and not yet known to belong to it.
    bool blanksPending_ = false;
    int blanksStart_ = 0;
    bool keepBlanks_ = false;
    bool blanksOverflow_ = false;
    bool afterValueChar_ = false;

    int dropped_ = 0;
};

// Scans the file and pushes one pair for each accepted line onto stack, in file order. A file
// that cannot be opened adds nothing. The stack is reached through a per-thread pointer, so a
// scan on one thread never fills another thread's stack.
void ParseConfigFile(const char* fileName, kvstack& stack);

// Pushes a pair holding copies of key and value onto the stack of the scan in progress on
// this thread; does nothing outside a scan.
void pushKeyValue(const char* key, const char* value);
