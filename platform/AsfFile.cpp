#include "platform/AsfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/AtomicFile.h"
#include "platform/FileView.h"
#include "platform/PathName.h"

namespace platform {
namespace {

constexpr size_t kObjectHeader = 24;
constexpr uint64_t kMinDataObject = 50;
constexpr size_t kCopyChunk = 1 << 20;

// Reads up to n bytes at offset; the count read, or -1 with errno set.
ssize_t readAt(int fd, uint64_t offset, size_t n, std::string& out) {
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, out.data() + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return static_cast<ssize_t>(got);
}

}  // namespace

HRESULT hresultFromErrno(int err) {
    if (err <= 0)
        return E_FAIL;
    return static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(err) & 0xFFFFu));
}

AsfFile::~AsfFile() {
    Close();
}

HRESULT AsfFile::fail(HRESULT hr, const CString& why) {
    error_ = path_ + ": " + why;
    return hr;
}

HRESULT AsfFile::Open(const char* path) {
    Close();
    error_.Empty();
    path_ = path;
    struct stat st {};
    CString why;
    fd_ = openRegularFile(path, st, why);
    if (fd_ < 0) {
        const int err = errno;
        error_ = why;
        // st holds the file's type when it could be opened but is no regular file.
        return st.st_mode != 0 ? E_INVALID_DATA : hresultFromErrno(err);
    }
    fileSize_ = static_cast<uint64_t>(st.st_size);
    opened_ = stampOf(st);

    std::string bytes;
    if (readAt(fd_, 0, AsfHeader::kPreambleSize, bytes) < 0) {
        const int err = errno;
        Close();
        return fail(hresultFromErrno(err), CString("cannot read: ") + std::strerror(err));
    }
    if (bytes.size() < AsfHeader::kPreambleSize || !AsfHeader::isHeaderObject(bytes)) {
        Close();
        return fail(E_INVALID_DATA, "not an ASF file: no header object at its start");
    }
    const uint64_t headerSize = AsfHeader::readQword(bytes, 16);
    if (headerSize < AsfHeader::kPreambleSize || headerSize > fileSize_ ||
        headerSize > AsfHeader::kMaxSize) {
        CString why;
        why.Format("the header object claims %llu bytes where the file has %llu",
                   static_cast<unsigned long long>(headerSize),
                   static_cast<unsigned long long>(fileSize_));
        Close();
        return fail(E_INVALID_DATA, why);
    }
    if (readAt(fd_, 0, static_cast<size_t>(headerSize), bytes) !=
        static_cast<ssize_t>(headerSize)) {
        const int err = errno;
        Close();
        return fail(hresultFromErrno(err), "cannot read the header");
    }
    if (!header_.parse(bytes)) {
        const CString why = header_.error();
        Close();
        return fail(E_INVALID_DATA, why);
    }
    const HRESULT hr = checkDataObject();
    if (hr != S_OK) {
        const CString why = error_;
        Close();
        error_ = why;
    }
    return hr;
}

HRESULT AsfFile::checkDataObject() {
    const uint64_t pos = header_.size();
    std::string bytes;
    if (readAt(fd_, pos, kObjectHeader, bytes) < 0)
        return fail(hresultFromErrno(errno), CString("cannot read: ") + std::strerror(errno));
    if (bytes.size() < kObjectHeader || !AsfHeader::isDataObject(bytes))
        return fail(E_INVALID_DATA, "no data object after the header");
    const uint64_t size = AsfHeader::readQword(bytes, 16);
    // A broadcast file may leave the data size open: the data runs to the end. What follows
    // the data (index objects, or whatever other programs appended) is copied as it is.
    if (size == 0)
        return S_OK;
    if (size < kMinDataObject || size > fileSize_ - pos) {
        CString why;
        why.Format(
            "the data object claims %llu bytes where %llu are left: the file is cut short "
            "or damaged",
            static_cast<unsigned long long>(size),
            static_cast<unsigned long long>(fileSize_ - pos));
        return fail(E_INVALID_DATA, why);
    }
    return S_OK;
}

HRESULT AsfFile::Close() {
    header_ = AsfHeader();
    if (fd_ < 0)
        return E_UNEXPECTED;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(hresultFromErrno(errno), CString("cannot close: ") + std::strerror(errno));
    return S_OK;
}

HRESULT AsfFile::Flush() {
    if (fd_ < 0)
        return fail(E_UNEXPECTED, "no file is open");
    if (!header_.modified())
        return S_OK;
    const CString target = resolvedPath(path_);
    FileStamp now;
    if (!getFileStamp(target, now) || !(now == opened_))
        return fail(E_FAIL, "the file was changed since it was opened; not written");
    const uint64_t tail = fileSize_ - header_.size();
    std::string header;
    if (!header_.build(tail, header))
        return fail(E_INVALIDARG, header_.error());

    AtomicFile out(target);
    // The copy of a large file takes a while: the name must still hold it at the rename.
    out.expectTarget(opened_);
    if (!out.openWritable() || !out.write(header)) {
        const int err = errno;
        return fail(hresultFromErrno(err), out.error());
    }
    std::string chunk;
    for (uint64_t done = 0; done < tail;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, tail - done));
        const ssize_t got = readAt(fd_, header_.size() + done, want, chunk);
        if (got != static_cast<ssize_t>(want)) {
            const int err = got < 0 ? errno : EIO;
            return fail(hresultFromErrno(err), "cannot read the audio data to copy");
        }
        if (!out.write(chunk)) {
            const int err = errno;
            return fail(hresultFromErrno(err), out.error());
        }
        done += want;
    }
    if (!out.commit()) {
        const int err = errno;
        return fail(hresultFromErrno(err), out.error());
    }
    const CString path = path_;
    return Open(path);
}

HRESULT AsfFile::ready(WORD stream) {
    if (fd_ < 0)
        return fail(E_UNEXPECTED, "no file is open");
    if (stream != 0)
        return fail(E_INVALIDARG, "only the file-level attributes (stream 0) are served");
    return S_OK;
}

HRESULT AsfFile::GetAttributeCountEx(WORD stream, DWORD* count) {
    if (const HRESULT hr = ready(stream); hr != S_OK)
        return hr;
    if (!count)
        return fail(E_INVALIDARG, "no count to fill");
    *count = static_cast<DWORD>(header_.count());
    return S_OK;
}

HRESULT AsfFile::GetAttributeByIndexEx(WORD stream, DWORD index, AsfAttribute& attribute) {
    if (const HRESULT hr = ready(stream); hr != S_OK)
        return hr;
    if (index >= header_.count())
        return fail(E_INVALIDARG, "no attribute at that index");
    attribute = header_.get(index);
    return S_OK;
}

HRESULT AsfFile::GetAttributeIndices(WORD stream, const char* name, const WORD* language,
                                     std::vector<DWORD>& indices) {
    indices.clear();
    if (const HRESULT hr = ready(stream); hr != S_OK)
        return hr;
    if (!name)
        return fail(E_INVALIDARG, "no name");
    const CString wanted(name);
    for (size_t i = 0; i < header_.count(); ++i) {
        if (header_.matches(i, wanted, language))
            indices.push_back(static_cast<DWORD>(i));
    }
    return S_OK;
}

HRESULT AsfFile::DeleteAttribute(WORD stream, DWORD index) {
    if (const HRESULT hr = ready(stream); hr != S_OK)
        return hr;
    if (index >= header_.count())
        return fail(E_INVALIDARG, "no attribute at that index");
    if (header_.isReadOnly(index))
        return fail(E_ACCESSDENIED, header_.get(index).name + " is read only");
    if (!header_.remove(index))
        return fail(E_INVALIDARG, header_.error());
    return S_OK;
}

HRESULT AsfFile::AddAttribute(WORD stream, const char* name, DWORD* index, WORD type, WORD language,
                              const BYTE* value, DWORD length) {
    if (const HRESULT hr = ready(stream); hr != S_OK)
        return hr;
    if (!name || (!value && length != 0))
        return fail(E_INVALIDARG, "no name or no value");
    AsfAttribute a;
    a.name = name;
    a.type = type;
    a.language = language;
    if (length > 0)
        a.value.assign(reinterpret_cast<const char*>(value), length);
    if (a.name == "Duration")
        return fail(E_ACCESSDENIED, "Duration is read only");
    size_t at = 0;
    if (!header_.add(a, &at))
        return fail(E_INVALIDARG, header_.error());
    if (index)
        *index = static_cast<DWORD>(at);
    return S_OK;
}

}  // namespace platform
