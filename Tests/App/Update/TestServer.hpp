// A tiny HTTP/1.1 server on 127.0.0.1 for the updater's tests: fixed answers per path, a record of
// every request, and a streaming answer that counts how much of a long body was actually sent.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTcpServer>

namespace orlix::test {

struct Answer {
    int status = 200;
    QByteArray body;
    qint64 streamed = -1; // >= 0: announce and send this many bytes, generated, as the client reads
    bool silent = false;  // accept the request and never answer
};

struct Request {
    std::string path;
    std::string userAgent;
};

class TestServer {
public:
    TestServer();
    ~TestServer();

    // "http://127.0.0.1:PORT/"
    std::string base() const;
    void set(const std::string& path, Answer answer);
    void remove(const std::string& path);
    // Called when a request for `path` arrives, before it is answered (may change the answers).
    void onRequest(std::function<void(const std::string& path)> hook) { hook_ = std::move(hook); }

    const std::vector<Request>& requests() const { return requests_; }
    int count(const std::string& path) const;
    // Bytes of streamed bodies handed to the socket so far.
    qint64 streamedBytesSent() const { return streamedSent_; }
    bool streamFinished() const { return streamFinished_; }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    std::map<std::string, Answer> answers_;
    std::vector<Request> requests_;
    std::function<void(const std::string&)> hook_;
    qint64 streamedSent_ = 0;
    bool streamFinished_ = false;
};

} // namespace orlix::test
