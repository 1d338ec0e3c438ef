// One running copy per user. The first copy holds a lock file and listens on a local socket; a later
// copy finds the lock taken, sends "show" over the socket so the running copy opens its window, and
// exits before it makes anything else. Both live in a folder only this user can enter, and both names
// carry the user id, so two users on one machine each have their own copy.
#pragma once

#include <memory>

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace orlix {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { first, second };

    // The message a second copy sends, one line.
    static constexpr const char* showMessage = "show";

    // `folder` holds the lock file and the socket; empty uses the user's runtime folder (a private
    // temporary folder when there is none).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or finds another copy. As the first copy it listens from then on; as a second copy
    // it has already asked the running copy to show itself (tried for up to about 2 s while that copy is
    // still starting) when this returns.
    Role claim();

    QString lockPath() const;
    QString socketPath() const;

    // The folder the default instance uses.
    static QString defaultFolder();

signals:
    // A second copy asked for the window. Emitted on the main thread.
    void showRequested();
    // Any other line that reached the socket; the application ignores them (test builds listen).
    void lineReceived(const QByteArray& line);

private:
    void listen();
    void readFrom(class QLocalSocket* socket);
    bool tellRunningCopy();

    QString folder_;                       // where the lock and the socket live
    std::unique_ptr<QLockFile> lock_;      // held for the life of the first copy
    std::unique_ptr<QLocalServer> server_; // the first copy's listening socket
};

} // namespace orlix
