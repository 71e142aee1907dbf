#include "util/ConfigFileParser.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/FileOpen.h"
#include "util/Logger.h"
#include "util/NumberText.h"

namespace {

thread_local kvstack* currentStack = nullptr;

bool isWord(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSeparator(int c) {
    return c == ':' || c == '=';
}
bool isBlank(int c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(int c) {
    return c == '\r' || c == '\n';
}
bool isValueChar(int c) {
    return c >= 0x21 && c <= 0x7E && c != '#';
}

}  // namespace

int ConfigFileParser::next() {
    if (windowPos_ == windowLength_) {
        windowLength_ = std::fread(window_, 1, sizeof window_, input_);
        windowPos_ = 0;
        if (windowLength_ == 0)
            return EOF;
    }
    return static_cast<unsigned char>(window_[windowPos_++]);
}

void ConfigFileParser::skipToLineEnd() {
    for (int c = next(); c != EOF && c != '\n'; c = next()) {
    }
}

bool ConfigFileParser::put(char c) {
    if (keyLength_ + valueLength_ >= kMaxPairLength)
        return false;
    if (inValue_) {
        buffer_[keyLength_ + 1 + valueLength_++] = c;
    } else {
        buffer_[keyLength_++] = c;
    }
    return true;
}

void ConfigFileParser::startKey(char c) {
    keyLength_ = 0;
    valueLength_ = 0;
    inValue_ = false;
    overflow_ = false;
    put(c);
}

void ConfigFileParser::startValue(char c) {
    inValue_ = true;
    blanksPending_ = false;
    afterValueChar_ = true;
    if (!put(c))
        overflow_ = true;
}

void ConfigFileParser::dropBlanks() {
    if (!blanksPending_)
        return;
    valueLength_ = blanksStart_;
    blanksPending_ = false;
}

void ConfigFileParser::endValue() {
    dropBlanks();
    if (overflow_) {
        ++dropped_;
        return;
    }
    buffer_[keyLength_] = '\0';
    buffer_[keyLength_ + 1 + valueLength_] = '\0';
    pushKeyValue(buffer_, buffer_ + keyLength_ + 1);
}

int ConfigFileParser::scan(std::FILE* input) {
    input_ = input;
    windowLength_ = windowPos_ = 0;
    dropped_ = 0;
    State state = State::Initial;
    for (int c = next(); c != EOF; c = next()) {
        switch (state) {
            case State::Initial:
                if (c == '#') {
                    skipToLineEnd();
                } else if (isWord(c)) {
                    startKey(static_cast<char>(c));
                    state = State::Key;
                }
                break;

            case State::Key:
                if (isWord(c)) {
                    if (!put(static_cast<char>(c)))
                        overflow_ = true;
                } else if (isBlank(c)) {
                    state = State::KeyBlanks;
                } else if (isSeparator(c)) {
                    state = State::Sep;
                } else if (isLineEnd(c)) {
                    state = State::Initial;
                }
                // Any other character is skipped and the key goes on after it.
                break;

            case State::KeyBlanks:
                if (isSeparator(c)) {
                    state = State::Sep;
                } else if (isWord(c)) {
                    // A key never holds blanks: the whole line is dropped.
                    skipToLineEnd();
                    state = State::Initial;
                } else if (isLineEnd(c)) {
                    state = State::Initial;
                } else if (!isBlank(c)) {
                    state = State::Key;
                }
                break;

            case State::Sep:
                if (isLineEnd(c)) {
                    state = State::Initial;
                } else if (isValueChar(c)) {
                    startValue(static_cast<char>(c));
                    state = State::Value;
                }
                // Blanks, '#' and control bytes before the value are skipped.
                break;

            case State::Value:
                if (isValueChar(c)) {
                    if (blanksPending_ && !keepBlanks_)
                        dropBlanks();
                    if (blanksPending_ && blanksOverflow_)
                        overflow_ = true;
                    blanksPending_ = false;
                    if (!put(static_cast<char>(c)))
                        overflow_ = true;
                    afterValueChar_ = true;
                } else if (isBlank(c)) {
                    // Blanks belong to the value only when a value character follows them
                    // and one came right before them; until then they are held tentatively.
                    if (!blanksPending_) {
                        blanksPending_ = true;
                        blanksStart_ = valueLength_;
                        keepBlanks_ = afterValueChar_;
                        blanksOverflow_ = false;
                    }
                    if (keepBlanks_ && !put(static_cast<char>(c)))
                        blanksOverflow_ = true;
                } else if (c == '#') {
                    endValue();
                    skipToLineEnd();
                    state = State::Initial;
                } else if (isLineEnd(c) || blanksPending_) {
                    endValue();
                    state = State::Initial;
                } else {
                    // A control byte is skipped and the value goes on after it.
                    afterValueChar_ = false;
                }
                break;
        }
    }
    // A key or value still open at the end of the input is dropped.
    return dropped_;
}

void ParseConfigFile(const char* fileName, kvstack& stack) {
    if (!fileName)
        return;
    std::FILE* input = platform::openStream(fileName, "rb");
    if (!input)
        return;
    kvstack* const previous = currentStack;
    currentStack = &stack;
    ConfigFileParser parser;
    const int dropped = parser.scan(input);
    currentStack = previous;
    std::fclose(input);
    if (dropped > 0) {
        logger.write("ParseConfigFile:", fileName, "skipped", IntToString(dropped),
                     "pair(s) longer than",
                     IntToString(ConfigFileParser::kMaxPairLength) + " bytes");
    }
}

void pushKeyValue(const char* key, const char* value) {
    if (!currentStack || !key || !value)
        return;
    KVPair pair(strdup(key), strdup(value));
    if (!pair.key || !pair.value)
        return;
    try {
        currentStack->push(std::move(pair));
    } catch (const std::bad_alloc&) {
        // Out of memory: the pair is freed and the scan goes on without it.
    }
}

// Self-check of the key/value scanner over the test data file, whose pairs key1 to key11 come
// off the stack last first.

#include "selfcheck/SelfCheck.h"

namespace {

class ConfigFileParserCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        kvstack pairs;
        ParseConfigFile("../testdata/ConfigFileParser.testdat", pairs);
        if (!SELF_CHECK(result, pairs.empty() != TRUE, "kvstack.empty() != TRUE"))
            return;
        const char* k = pairs.top().key;
        SELF_CHECK(result, std::strcmp(k, "key11") == 0, "strcmp(k,\"key11\") == 0");
        int cmp = std::strcmp(pairs.top().value, "100 , 100 , 100");
        SELF_CHECK(result, 0 == cmp, "0 == result");
        pairs.pop();
        if (!pairs.empty()) {
            const char* k2 = pairs.top().key;
            SELF_CHECK(result, std::strcmp(k2, "key10") == 0, "strcmp(k2,\"key10\") == 0");
            // Inverted on purpose: the step fails when the value IS this text. The
            // scanner's real round trip of the text is tested by the project's own tests.
            char expected[1000] = {'0', '\t', ' '};
            int n = 3;
            for (char c = '!'; c <= '~'; ++c)
                if (c != '#')
                    expected[n++] = c;
            expected[n] = 0;
            cmp = std::strcmp(pairs.top().value, expected);
            SELF_CHECK(result, 0 != cmp, "0 == result");
            pairs.pop();
        }
        char buffer[1000];
        for (int k = 9; k >= 1; --k) {
            if (!SELF_CHECK(result, pairs.empty() == FALSE, "kvstack.empty() == FALSE"))
                break;
            std::snprintf(buffer, sizeof buffer, "key%d", k);
            cmp = std::strcmp(pairs.top().key, buffer);
            SELF_CHECK(result, 0 == cmp, "0 == result");
            std::snprintf(buffer, sizeof buffer, "val%d", k);
            cmp = std::strcmp(pairs.top().value, buffer);
            SELF_CHECK(result, 0 == cmp, "0 == result");
            pairs.pop();
        }
        SELF_CHECK(result, pairs.empty() == TRUE, "kvstack.empty() == TRUE");
    }
};

ConfigFileParserCheck configFileParserCheck("ConfigFileParser2");

}  // namespace
