#include "platform/RegistryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileOpen.h"
#include "platform/HexDigit.h"

namespace platform {
namespace {

constexpr DWORD kRegSz = 1;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;

bool sameName(const CString& a, const char* b) {
    return a.CompareNoCase(b) == 0;
}

std::string escapeText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool readQuoted(std::string_view text, size_t& pos, std::string& out) {
    out.clear();
    for (size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c == '\\') {
            if (++i >= text.size())
                return false;
            switch (text[i]) {
                case '\\':
                    c = '\\';
                    break;
                case '"':
                    c = '"';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                default:
                    return false;
            }
        }
        out += c;
    }
    return false;
}

bool readHexBytes(std::string_view text, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size())
            break;
        if (i + 1 >= text.size())
            return false;
        const int hi = hexDigitValue(text[i]);
        const int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < text.size()) {
            if (text[i] != ',')
                return false;
            ++i;
            if (i >= text.size())
                return false;  // a trailing comma: the value was cut
        }
    }
    return true;
}

bool parseData(std::string_view text, DWORD& type, std::string& data, bool& remove) {
    remove = false;
    if (text == "-") {
        remove = true;
        return true;
    }
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        std::string s;
        if (!readQuoted(text, pos, s) || pos != text.size())
            return false;
        type = kRegSz;
        data = s + '\0';
        return true;
    }
    if (text.substr(0, 6) == "dword:") {
        std::string_view digits = text.substr(6);
        if (digits.empty() || digits.size() > 8)
            return false;
        DWORD v = 0;
        for (char c : digits) {
            const int h = hexDigitValue(c);
            if (h < 0)
                return false;
            v = v * 16 + static_cast<DWORD>(h);
        }
        type = kRegDword;
        data.assign(reinterpret_cast<const char*>(&v), sizeof v);
        return true;
    }
    if (text.substr(0, 4) == "hex:") {
        type = kRegBinary;
        return readHexBytes(text.substr(4), data);
    }
    if (text.substr(0, 4) == "hex(") {
        const size_t close = text.find("):");
        if (close == std::string_view::npos || close == 4)
            return false;
        DWORD t = 0;
        for (char c : text.substr(4, close - 4)) {
            const int h = hexDigitValue(c);
            if (h < 0)
                return false;
            t = t * 16 + static_cast<DWORD>(h);
        }
        type = t;
        return readHexBytes(text.substr(close + 2), data);
    }
    return false;
}

std::string hexList(const std::string& data) {
    std::string out;
    char pair[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(pair, sizeof pair, i ? ",%02x" : "%02x", static_cast<unsigned char>(data[i]));
        out += pair;
    }
    return out;
}

std::string formatData(const RegistryValue& v) {
    const std::string& d = v.data;
    if (v.type == kRegSz && !d.empty() && d.back() == '\0' && d.find('\0') == d.size() - 1) {
        return "\"" + escapeText(std::string_view(d).substr(0, d.size() - 1)) + "\"";
    }
    if (v.type == kRegDword && d.size() == 4) {
        DWORD n = 0;
        std::memcpy(&n, d.data(), 4);
        char text[20];
        std::snprintf(text, sizeof text, "dword:%08x", n);
        return text;
    }
    if (v.type == kRegBinary)
        return "hex:" + hexList(d);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
    return prefix + hexList(d);
}

StoreFileRead kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return StoreFileRead::kRead;
    return S_ISDIR(mode) ? StoreFileRead::kFolder : StoreFileRead::kOther;
}

StoreFileRead failed(const char* what, const char* path, int error, CString& text) {
    text.Format("cannot %s %s: %s", what, path, std::strerror(error));
    return StoreFileRead::kFailed;
}

}  // namespace

StoreFileRead readStoreFile(const char* path, std::string& text, CString& error) {
    text.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        if (openError == ENOENT)
            return StoreFileRead::kMissing;
        // A socket cannot be opened at all; it is no settings file either.
        struct stat st {};
        if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
            return kindOf(st.st_mode);
        return failed("open", path, openError, error);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int statError = errno;
        ::close(fd);
        return failed("examine", path, statError, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return kindOf(st.st_mode);
    }
    if (!readToEnd(fd, text)) {
        const int readError = errno;
        ::close(fd);
        text.clear();
        return failed("read", path, readError, error);
    }
    ::close(fd);
    return StoreFileRead::kRead;
}

const RegistryValue* RegistrySection::find(const char* name) const {
    for (const auto& v : values) {
        if (sameName(v.name, name))
            return &v;
    }
    return nullptr;
}

RegistryValue* RegistrySection::find(const char* name) {
    return const_cast<RegistryValue*>(static_cast<const RegistrySection*>(this)->find(name));
}

void RegistrySection::set(const char* name, DWORD type, std::string data) {
    if (RegistryValue* v = find(name)) {
        v->type = type;
        v->data = std::move(data);
    } else {
        values.push_back(RegistryValue{CString(name), type, std::move(data)});
    }
}

bool RegistrySection::remove(const char* name) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (sameName(it->name, name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

const RegistrySection* RegistryFile::section(const char* key) const {
    for (const auto& s : sections_) {
        if (sameName(s.key, key))
            return &s;
    }
    return nullptr;
}

RegistrySection& RegistryFile::sectionFor(const char* key) {
    if (const RegistrySection* s = section(key))
        return const_cast<RegistrySection&>(*s);
    sections_.push_back(RegistrySection{CString(key), {}});
    return sections_.back();
}

bool RegistryFile::parse(std::string_view text, CString& error) {
    sections_.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool sawHeader = false;
    RegistrySection* current = nullptr;
    int lineNo = 0;
    size_t pos = 0;
    auto fail = [&](const char* why) {
        error.Format("line %d: %s", lineNo, why);
        sections_.clear();
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A hex list may go on over several lines, each but the last ending in '\'.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
               pos < text.size()) {
            line.pop_back();
            end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            std::string more(text.substr(pos, end - pos));
            pos = end + 1;
            ++lineNo;
            if (!more.empty() && more.back() == '\r')
                more.pop_back();
            const size_t start = more.find_first_not_of(" \t");
            line += start == std::string::npos ? std::string() : more.substr(start);
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';')
            continue;
        if (!sawHeader) {
            if (line != "REGEDIT4")
                return fail("the file does not begin with REGEDIT4");
            sawHeader = true;
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3)
                return fail("unterminated key name");
            current = &sectionFor(line.substr(1, line.size() - 2).c_str());
            continue;
        }
        if (!current)
            return fail("a value outside any key");
        std::string name;
        size_t at = 0;
        if (line[0] == '@') {
            at = 1;
        } else if (line[0] != '"' || !readQuoted(line, at, name)) {
            return fail("a value line without a quoted name");
        }
        if (at >= line.size() || line[at] != '=')
            return fail("a value name without '='");
        DWORD type = 0;
        std::string data;
        bool remove = false;
        if (!parseData(std::string_view(line).substr(at + 1), type, data, remove)) {
            return fail("a value that cannot be read (cut short or garbled)");
        }
        if (remove) {
            current->remove(name.c_str());
        } else {
            current->set(name.c_str(), type, std::move(data));
        }
    }
    if (!sawHeader && !sections_.empty())
        return fail("no REGEDIT4 header");
    return true;
}

std::string RegistryFile::serialize() const {
    std::string out = "REGEDIT4\n";
    for (const auto& s : sections_) {
        out += "\n[" + s.key.str() + "]\n";
        for (const auto& v : s.values) {
            out += v.name.IsEmpty() ? std::string("@") : "\"" + escapeText(v.name.str()) + "\"";
            out += "=" + formatData(v) + "\n";
        }
    }
    return out;
}

}  // namespace platform
