/*
 * Builds the help text from the keys in the order given, two keys to a table row. When no key has
 * a name on the remote, or there are no keys, it returns a hint instead of the table.
 */
#include "player/commands/RemoteHelpText.h"

#include <algorithm>
#include <string>

namespace {

// The longest prefix of text of at most limit bytes that does not end inside a UTF-8
// sequence.
std::string cutAtCharacter(const std::string& text, size_t limit) {
    if (text.size() <= limit)
        return text;
    // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
    // first byte. With limit 197 and a two-byte character at 196 and 197, end goes to 196 and the
    // character is dropped whole.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

CString RemoteHelpText::row(const CString& a, const CString& b, const CString& c,
                            const CString& d) {
    const std::string cells = a.str() + "\t" + b.str() + "\t| " + c.str() + "\t" + d.str();
    return CString(cutAtCharacter(cells, kRowBytes - 2) + "\r\n");
}

CString RemoteHelpText::build(const std::vector<Key>& keys) {
    const bool named = std::any_of(keys.begin(), keys.end(),
                                   [](const Key& key) { return !key.onRemote.IsEmpty(); });
    if (!named)
        return "No Remote Control descriptions defined. See Settings/Remote.";
    CString text = "Use Up,Down,Left,Right to navigate,\r\nSelect to queue up music.\r\n\r\n";
    text += row("Function", "On Remote", "Function", "On Remote");
    text += "_______________________________________\r\n";
    // Five keys give three rows, the last with none's empty cells on the right.
    for (size_t i = 0; i < keys.size(); i += 2) {
        const Key none;
        const Key& second = i + 1 < keys.size() ? keys[i + 1] : none;
        text += row(keys[i].description, keys[i].onRemote, second.description, second.onRemote);
    }
    return text;
}
