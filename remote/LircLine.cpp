/*
 * Splits a line at white space and accepts exactly four fields, the first two in hex. The results
 * are stored only after each check has passed, so a refused line leaves the caller's LircLine as
 * it was.
 */
#include "remote/LircLine.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/HexDigit.h"

namespace {

// A hex number of 1 to maxDigits digits.
bool hexValue(const std::string& text, size_t maxDigits, unsigned long long* value) {
    // At 16 digits the value just fills 64 bits, so the loop needs no overflow check.
    if (text.empty() || text.size() > maxDigits)
        return false;
    unsigned long long v = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        // "f4" gives 15, then 15 * 16 + 4 = 244.
        v = v * 16 + static_cast<unsigned>(digit);
    }
    *value = v;
    return true;
}

}  // namespace

bool LircLine::parse(const CString& text, LircLine* line) {
    std::istringstream in(text.str());
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    if (fields.size() != 4)
        return false;
    unsigned long long code = 0, repeat = 0;
    if (!hexValue(fields[0], 16, &code) || !hexValue(fields[1], 8, &repeat))
        return false;
    line->code = code;
    line->repeat = static_cast<unsigned long>(repeat);
    line->button = fields[2].c_str();
    line->remote = fields[3].c_str();
    return true;
}
