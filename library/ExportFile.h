// One output file of an export, written a line at a time, each line ended by "\r\n". Lines
// are gathered in memory and written in large pieces; the first failure (a full disk, a
// device that refuses) is kept with its reason, and nothing more is tried after it, so the
// export can stop and say so instead of reporting a file it did not write.
#pragma once

#include <string>

#include "platform/CFile.h"
#include "platform/CString.h"

class ExportFile {
public:
    ExportFile() = default;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile() { close(); }

    // Creates path, or empties it when it exists. false (with error(), also logged) when it
    // cannot, and when path is a symbolic link to anything but a character device.
    bool open(const CString& path);
    void writeLine(const CString& line);
    // Writes what is gathered and closes the file: false when any write failed.
    bool close();

    bool failed() const { return !reason.IsEmpty(); }
    // Why the file could not be opened or written; empty while all went well.
    const CString& error() const { return reason; }

private:
    void flush();

    static constexpr size_t kChunk = 64 * 1024;

    CFile file;
    std::string pending;
    CString reason;
};
