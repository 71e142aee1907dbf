#include "library/ExportFile.h"

bool ExportFile::open(const CString& path) {
    reason.Empty();
    pending.clear();
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        reason = file.GetError();
        return false;
    }
    return true;
}

void ExportFile::writeLine(const CString& line) {
    if (failed() || !file.IsOpen())
        return;
    pending += line.str();
    pending += "\r\n";
    if (pending.size() >= kChunk)
        flush();
}

void ExportFile::flush() {
    if (!pending.empty() && !failed() &&
        !file.Write(pending.data(), static_cast<UINT>(pending.size())))
        reason = file.GetError();
    pending.clear();
}

bool ExportFile::close() {
    if (file.IsOpen()) {
        flush();
        file.Close();
    }
    return !failed();
}
