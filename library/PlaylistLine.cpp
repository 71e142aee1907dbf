#include "library/PlaylistLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/HexDigit.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalHost = "localhost";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// Whether the line starts with a URL scheme and "//" ("http://", "file://").
bool isUrl(std::string_view line) {
    if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0])))
        return false;
    size_t i = 1;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) ||
                               line[i] == '+' || line[i] == '-' || line[i] == '.'))
        ++i;
    return line.substr(i, 3) == "://";
}

bool sameFile(const CString& a, const CString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

bool PlaylistLine::encode(const CString& path, CString& line) {
    if (path.IsEmpty() || path[0] != '/')
        return false;
    line = needsUrl(path) ? toUrl(path) : path;
    return true;
}

PlaylistLine::Kind PlaylistLine::decode(const CString& line, const CString& folder, CString& path,
                                        CString& reason) {
    const std::string_view text(line.c_str(), static_cast<size_t>(line.GetLength()));
    if (text.find_first_not_of(" \t") == std::string_view::npos || text[0] == '#')
        return Kind::kNothing;
    if (text.find('\0') != std::string_view::npos) {
        // No path holds a NUL: the name would end at it and name another file.
        reason = "a NUL byte in the line";
        return Kind::kUnusable;
    }
    if (text[0] == '/') {
        path = line;
        return Kind::kFile;
    }
    if (startsWithNoCase(text, kFileScheme))
        return fromUrl(line, path, reason) ? Kind::kFile : Kind::kUnusable;
    if (isUrl(text)) {
        reason = "not a local file";
        return Kind::kUnusable;
    }
    path = resolve(line, folder);
    return Kind::kFile;
}

bool PlaylistLine::needsUrl(const CString& path) {
    const std::string_view text(path.c_str(), static_cast<size_t>(path.GetLength()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    // Some readers also end lines at the Unicode line breaks NEL, LS and PS.
    for (const std::string_view lineBreak : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        if (text.find(lineBreak) != std::string_view::npos)
            return true;
    }
    const char last = text.back();
    // Readers commonly trim a line's trailing white space; the file's text must stay UTF-8.
    return last == ' ' || last == '\t' || !platform::isValidUtf8(text);
}

CString PlaylistLine::toUrl(const CString& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string url(kFileScheme);
    for (int i = 0; i < path.GetLength(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // Only letters, digits, "-._~" and the separator stay as they are.
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
            byte == '/') {
            url += static_cast<char>(byte);
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return CString(url);
}

bool PlaylistLine::fromUrl(const CString& url, CString& path, CString& reason) {
    std::string_view rest(url.c_str(), static_cast<size_t>(url.GetLength()));
    rest.remove_prefix(kFileScheme.size());
    if (startsWithNoCase(rest, kLocalHost))
        rest.remove_prefix(kLocalHost.size());
    if (rest.empty() || rest[0] != '/') {
        reason = "a file URL of another computer";
        return false;
    }
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? hexDigitValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(rest[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            reason = "a file URL with a bad %-escape";
            return false;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    path = CString(decoded);
    return true;
}

CString PlaylistLine::resolve(const CString& line, const CString& folder) {
    const CString joined = folder + "/" + line;
    // "sub/../x.mp3" is stored as "x.mp3" beside the playlist, unless a symbolic link makes
    // the shorter path another file than the one the system opens.
    const CString normal(std::filesystem::path(joined.str()).lexically_normal().string());
    const bool eitherExists = ::access(joined, F_OK) == 0 || ::access(normal, F_OK) == 0;
    return !eitherExists || sameFile(joined, normal) ? normal : joined;
}
