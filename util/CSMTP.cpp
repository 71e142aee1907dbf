#include "util/CSMTP.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "util/CURLEncode.h"
#include "util/KVMap.h"
#include "util/Logger.h"
#include "util/String.h"

namespace {

using Clock = std::chrono::steady_clock;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The status code of a status line "HTTP/<major>.<minor> <code>[ <reason>]", -1 when the
// line is not one.
int statusCode(const CString& line) {
    const std::string& s = line.str();
    if (s.compare(0, 5, "HTTP/") != 0)
        return -1;
    size_t at = 5;
    const auto skipDigits = [&] {
        const size_t from = at;
        while (at < s.size() && isDigit(s[at])) ++at;
        return at > from;
    };
    if (!skipDigits() || at >= s.size() || s[at] != '.')
        return -1;
    ++at;
    if (!skipDigits() || at >= s.size() || s[at] != ' ')
        return -1;
    ++at;
    if (s.size() < at + 3 || !isDigit(s[at]) || !isDigit(s[at + 1]) || !isDigit(s[at + 2])) {
        return -1;
    }
    if (s.size() > at + 3 && s[at + 3] != ' ')
        return -1;
    return (s[at] - '0') * 100 + (s[at + 1] - '0') * 10 + (s[at + 2] - '0');
}

// Appends every non-empty line of text, cut at each '\r' and '\n'.
void appendLines(CStringArray& lines, const CString& text) {
    for (int at = 0; at >= 0;) {
        const CString line = text.Tokenize("\r\n", at);
        if (!line.IsEmpty())
            lines.Add(line);
    }
}

// The port of a "host:port" text: defaultPort when none is given, -1 when it is not a port
// number.
int portOf(const CString& portText, UINT defaultPort) {
    if (portText.IsEmpty())
        return static_cast<int>(defaultPort);
    const long port = std::strtol(portText, nullptr, 10);
    return port > 0 && port <= 65535 ? static_cast<int>(port) : -1;
}

}  // namespace

CSMTP::~CSMTP() {
    Close();
}

BOOL CSMTP::OpenConnection(const CString& host, UINT port) {
    if (Connect(host, port, timeOutMs_))
        return TRUE;
    logger.write("OpenConnection:", GetLastErrorText());
    return FALSE;
}

bool CSMTP::readReply(CString& reply, CString& failure) {
    reply.Empty();
    const auto end = Clock::now() + std::chrono::milliseconds(timeOutMs_);
    int total = 0;
    bool cut = false;
    for (;;) {
        UINT wait = 0;
        if (timeOutMs_ > 0) {
            const auto left = end - Clock::now();
            if (left <= Clock::duration::zero()) {
                failure.Format("no complete reply within %u ms", timeOutMs_);
                return false;
            }
            wait = static_cast<UINT>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        CString piece;
        const int received = Receive(piece, wait, 0);
        if (received == 0 && GetLastError() == 0)
            return true;
        if (received <= 0) {
            if (GetLastError() == ETIMEDOUT) {
                failure.Format("no complete reply within %u ms", timeOutMs_);
            } else {
                failure = GetLastErrorText();
            }
            return false;
        }
        total += received;
        if (total > kMaxReplyBytes) {
            failure.Format("reply longer than %d bytes", kMaxReplyBytes);
            return false;
        }
        if (!cut) {
            reply += piece;
            cut = piece.GetLength() < received;
        }
    }
}

int CSMTP::httpRequest(CStringArray& headerLines, CStringArray& bodyLines, const CString& hostPort,
                       const CString& extraHeaders, const CString& path, const CString& body) {
    const CString where = hostPort + path;
    const auto fail = [&](const CString& reason) {
        Close();
        logger.write("httpRequest:", where.IsEmpty() ? reason : where + ": " + reason);
        return 0;
    };

    const CString host = String::field(hostPort, ":", 1);
    const int port = portOf(String::field(hostPort, ":", 2), defaultPort_);
    if (port < 0)
        return fail("the port is not a number from 1 to 65535");
    if (!OpenConnection(host, static_cast<UINT>(port)))
        return 0;

    CString request = body.IsEmpty() ? "GET" : "POST";
    request += " " + path + " HTTP/1.0\r\n";
    request += "Host: " + host + "\r\n";
    request += extraHeaders;
    if (!body.IsEmpty())
        request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request.AppendFormat("Content-Length: %d\r\n", body.GetLength());
    request += "\r\n";
    request += body;
    // Send takes a C string: a zero byte would end the request early and belie its length.
    if (request.str().find('\0') != std::string::npos)
        return fail("request holds a zero byte");

    const int sent = Send(request, timeOutMs_, 0);
    if (sent != request.GetLength()) {
        return fail(sent == 0 ? CString("socket busy") : "send failed: " + GetLastErrorText());
    }

    CString reply;
    CString failure;
    if (!readReply(reply, failure))
        return fail(failure);
    Close();

    const int lineEnd = reply.Find("\r\n");
    const CString statusLine = lineEnd < 0 ? reply : reply.Left(lineEnd);
    const int status = statusCode(statusLine);
    if (status < 0)
        return fail("not an HTTP reply");
    if (status >= 400)
        return fail("server answered " + statusLine.Left(200));
    const int headerEnd = reply.Find("\r\n\r\n");
    if (headerEnd < 0)
        return fail("reply has no end of header");

    appendLines(headerLines, reply.Left(headerEnd));
    appendLines(bodyLines, reply.Mid(headerEnd + 4));
    return 1;
}

int CSMTP::parseQuery(KVMap& store, const CString& text) {
    if (text.IsEmpty())
        return 0;
    const int pairs = String::fieldCount(text, "&");
    for (int n = 1; n <= pairs; ++n) {
        const CString pair = String::field(text, "&", n);
        const CString key = String::field(pair, "=", 1);
        const CString value = String::field(pair, "=", 2);
        if (!key.IsEmpty() && !value.IsEmpty())
            store.set(key, value);
    }
    return 1;
}

void CSMTP::appendQueryPair(CString& query, const CString& key, const CString& value) {
    const CURLEncode encoder;
    if (!query.IsEmpty())
        query += "&";
    query += encoder.Encode(key) + "=" + encoder.Encode(value);
}

// Self-check of the query-string parse; it opens no connection.

#include "selfcheck/SelfCheck.h"

namespace {

class ParseQueryCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        KVMap hash;
        CSMTP smtp;
        smtp.parseQuery(hash, "key1=val1&key2=val2");
        SELF_CHECK(result, "val1" == hash.get("key1"), "\"val1\" == hash.getVal(\"key1\")");
        SELF_CHECK(result, "val2" == hash.get("key2"), "\"val2\" == hash.getVal(\"key2\")");
    }
};

ParseQueryCheck parseQueryCheck("CSMTP");

}  // namespace
