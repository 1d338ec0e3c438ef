// A file manager on a private session bus: it answers ShowItems as a real one does, and records what
// it was asked to show.
#pragma once

#include <QObject>
#include <QStringList>

namespace orlix::test {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown; // the addresses of every ShowItems call, in order

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        (void)startupId;
        shown << uris;
    }
};

} // namespace orlix::test
