#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include "tools/graph/Pictures.h"

namespace Pictures {

namespace {
QString File(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}
}  // namespace

void InitResources() {}

QIcon Icon(const QString& name) {
    const QString file = File(name);
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

void Draw(QPainter& painter, const QString& name, const QRectF& target) {
    QSvgRenderer renderer(File(name));
    renderer.render(&painter, target);
}

bool MakesVectorPictures() {
    return true;
}

void AddVectorPicture(QMimeData& mime, const QSize& size, int dotsPerInch,
                      const std::function<void(QPainter&)>& render) {
    const QRect all(QPoint(0, 0), size);
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(size);
        generator.setViewBox(all);
        generator.setResolution(dotsPerInch);
        QPainter painter(&generator);
        painter.fillRect(all, Qt::white);
        render(painter);
    }
    mime.setData(QStringLiteral("image/svg+xml"), svg.data());
}

}  // namespace Pictures
