#include <QFile>
#include <QPainter>
#include <QPixmap>

#include "tools/graph/Pictures.h"

// Q_INIT_RESOURCE must be used outside of any namespace.
static void InitPngResource() {
    Q_INIT_RESOURCE(pictures_png);
}

namespace Pictures {

namespace {
QString File(const QString& name) {
    return QStringLiteral(":/icons/%1.png").arg(name);
}
}  // namespace

void InitResources() {
    static const bool done = (InitPngResource(), true);
    (void)done;
}

QIcon Icon(const QString& name) {
    InitResources();
    const QString file = File(name);
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

void Draw(QPainter& painter, const QString& name, const QRectF& target) {
    InitResources();
    const QPixmap picture(File(name));
    if (picture.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
    painter.restore();
}

bool MakesVectorPictures() {
    return false;
}

void AddVectorPicture(QMimeData&, const QSize&, int, const std::function<void(QPainter&)>&) {}

}  // namespace Pictures
