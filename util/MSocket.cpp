#include "util/MSocket.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

thread_local int lastError = 0;
thread_local std::string lastErrorText;

}  // namespace

int MSocket::GetLastError() {
    return lastError;
}

CString MSocket::GetLastErrorText() {
    return CString(lastErrorText);
}

bool MSocket::enter() {
    if (!inCall_.exchange(true))
        return true;
    lastError = EINPROGRESS;
    lastErrorText = std::string("socket busy: ") + std::strerror(EINPROGRESS);
    return false;
}

void MSocket::leave() {
    lastError = socket_.error();
    lastErrorText = socket_.errorText();
    inCall_.store(false);
}

BOOL MSocket::Connect(const CString& host, UINT port, UINT timeoutMs) {
    if (!enter())
        return FALSE;
    const bool connected = socket_.connect(host, port, timeoutMs);
    leave();
    return connected ? TRUE : FALSE;
}

int MSocket::Send(const char* text, UINT timeoutMs, int flags) {
    if (!enter())
        return 0;
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    const int result = socket_.send(text, length, timeoutMs, flags);
    leave();
    return result;
}

int MSocket::Receive(CString& out, UINT timeoutMs, int flags) {
    out.Empty();
    if (!enter())
        return 0;
    char buffer[kReceiveSize + 1] = {};
    const int result = socket_.receive(buffer, kReceiveSize, timeoutMs, flags);
    leave();
    if (result > 0)
        out = CString(buffer);
    return result;
}
