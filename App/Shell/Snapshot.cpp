// Each step is a single-shot timer, so the main loop draws the new tab before it is grabbed.
#include "App/Shell/Snapshot.hpp"

#include <QDir>
#include <QPixmap>
#include <QTimer>

namespace orlix {

Snapshot::Snapshot(Shell& shell, QWidget* content, QString folder, std::function<void()> done,
                   std::chrono::milliseconds wait, QObject* parent)
    : QObject(parent),
      shell_(shell),
      content_(content),
      folder_(std::move(folder)),
      done_(std::move(done)),
      wait_(wait) {}

void Snapshot::start() { show(0); }

void Snapshot::show(int index) {
    shell_.setTab(index);
    QTimer::singleShot(wait_, this, [this, index] {
        save(index);
        if (index + 1 < tabCount) {
            show(index + 1);
        } else if (done_) {
            done_();
        }
    });
}

void Snapshot::save(int index) {
    if (!content_) return;
    const QPixmap picture = content_->grab();
    if (picture.isNull()) return;
    picture.save(QDir(folder_).filePath(QStringLiteral("tab%1.png").arg(index)), "PNG");
}

} // namespace orlix
