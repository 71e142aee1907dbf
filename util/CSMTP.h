// A small web client: one HTTP/1.0 request per object, its reply cut into header and body
// lines; and the building and parsing of query strings of key=value pairs joined by '&'.
//
// httpRequest blocks its thread for at most the connect time-out, the send time-out and the
// reply time-out (each requestTimeOut(), 5000 ms unless set). Failures are logged with
// Logger::write and leave the caller's line arrays unchanged.
#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/WinTypes.h"
#include "util/MSocket.h"

class KVMap;

class CSMTP : public MSocket {
public:
    static constexpr UINT kTimeOutMs = 5000;
    // A reply longer than this is refused: the answers this client reads are a few lines.
    static constexpr int kMaxReplyBytes = 1 << 20;

    CSMTP() = default;
    ~CSMTP() override;

    // Connects within requestTimeOut(). FALSE on failure, logged as "OpenConnection: <reason>".
    BOOL OpenConnection(const CString& host, UINT port);

    // Sends one request to hostPort ("host" for port 80, or "host:port"): POST with a
    // form-encoded body, or GET when body is empty; extraHeaders are inserted unchanged, each
    // line ending in "\r\n". Reads the whole reply until the server closes, then appends the
    // non-empty lines before the first blank line to headerLines (the status line first) and
    // those after it to bodyLines; the text ends at a zero byte, if the reply holds one.
    // 1 on success. 0 when the connection, the send or the reply fails or takes too long, when
    // the reply is not HTTP or has no end of header, or when its status is an error (4xx, 5xx).
    int httpRequest(CStringArray& headerLines, CStringArray& bodyLines, const CString& hostPort,
                    const CString& extraHeaders, const CString& path, const CString& body);

    // Stores every pair of text whose key and value are both non-empty, through store's set;
    // nothing is decoded and a value ends at a further '='. 0 for an empty text, else 1.
    static int parseQuery(KVMap& store, const CString& text);
    // Appends "&" (unless query is empty), then the encoded key, "=" and the encoded value.
    static void appendQueryPair(CString& query, const CString& key, const CString& value);

    // The bound of the connect, of the send and of the whole reply; 0 leaves them unbounded.
    void setRequestTimeOut(UINT ms) { timeOutMs_ = ms; }
    UINT requestTimeOut() const { return timeOutMs_; }
    // The port of a hostPort without one: 80 (HTTP), another only in tests, which cannot
    // count on having port 80.
    void setDefaultPort(UINT port) { defaultPort_ = port; }
    UINT defaultPort() const { return defaultPort_; }

private:
    // Reads until the peer closes; false (reason in failure) on error, time-out or overflow.
    bool readReply(CString& reply, CString& failure);

    UINT defaultPort_ = 80;
    UINT timeOutMs_ = kTimeOutMs;
};
