#include "selfcheck/SelfCheckFailure.h"

#include <utility>

SelfCheckFailure::SelfCheckFailure(CString condition, CString checkName, CString fileName, int line)
    : condition(std::move(condition)),
      checkName(std::move(checkName)),
      fileName(std::move(fileName)),
      line(line) {}

CString SelfCheckFailure::text() const {
    // Appended piece by piece rather than formatted into a scratch buffer, so that no name,
    // condition or path is ever cut.
    CString out = checkName;
    out += " failure: \"";
    out += condition;
    out += "\" line: ";
    out.AppendFormat("%d", line);
    out += " in ";
    out += fileName;
    out += "\r\n";
    return out;
}
