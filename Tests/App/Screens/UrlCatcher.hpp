// Catches what the application asks the desktop to open ("file" addresses), instead of a file manager.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace orlix::test {

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QStringList opened; // local paths, in order

public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

} // namespace orlix::test
