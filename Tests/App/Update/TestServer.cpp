// One request per connection, answered and closed.
#include "TestServer.hpp"

#include <memory>

#include <QTcpSocket>

namespace orlix::test {

TestServer::TestServer() {
    // Port 0 lets the system pick a free port, so servers can run side by side; base() reads the
    // chosen number back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
}

TestServer::~TestServer() { server_.close(); }

std::string TestServer::base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }

void TestServer::set(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }

void TestServer::remove(const std::string& path) { answers_.erase(path); }

int TestServer::count(const std::string& path) const {
    int n = 0;
    for (const Request& r : requests_) n += r.path == path ? 1 : 0;
    return n;
}

void TestServer::serve(QTcpSocket* socket) {
    // The head may arrive in several pieces. The buffer is shared with the readyRead handler, so
    // it outlives this call and collects them until the blank line shows up.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        buffer->clear();
        // From here on, further bytes from the client start nothing, which keeps it to one answer
        // per connection.
        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        Request request;
        // "GET /a.deb HTTP/1.1" splits into three parts and part 1 is the path. value() gives an
        // empty string for a missing part, so a malformed line ends in a 404.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = first.value(1).toStdString();
        for (const QByteArray& line : lines) {
            // The name is matched in any case, but the value keeps its own. 11 is the length of
            // "user-agent:", and trimmed() also drops the "\r" left by splitting at "\n".
            if (line.toLower().startsWith("user-agent:")) request.userAgent = line.mid(11).trimmed().toStdString();
        }
        // Recorded before the hook runs, so count() called inside the hook already includes this
        // request. The answer is looked up only afterwards.
        requests_.push_back(request);
        if (hook_) hook_(request.path);

        const auto found = answers_.find(request.path);
        const Answer answer = found == answers_.end() ? Answer{404, "not here", -1, false} : found->second;
        if (answer.silent) return;
        const qint64 length = answer.streamed >= 0 ? answer.streamed : answer.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
            " X\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        if (answer.streamed < 0) {
            socket->write(answer.body);
            socket->disconnectFromHost();
            return;
        }
        // Generated in chunks, the next one only once the last has gone out, so the count says how
        // much the client let through before it stopped.
        auto left = std::make_shared<qint64>(length);
        // With 150000 bytes it queues 65536, 65536 and 18928, then finds nothing left and closes.
        // streamFinished_ therefore turns true only after the socket's own buffer has drained.
        const auto more = [this, socket, left] {
            static const QByteArray chunk(64 * 1024, 'z');
            if (socket->bytesToWrite() > 0) return;
            if (*left == 0) {
                streamFinished_ = true;
                socket->disconnectFromHost();
                return;
            }
            const qint64 n = std::min<qint64>(*left, chunk.size());
            socket->write(chunk.constData(), n);
            *left -= n;
            streamedSent_ += n;
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        // If the head is still queued, this call returns at once and the head's bytesWritten
        // signal starts the first chunk.
        more();
    });
}

} // namespace orlix::test
