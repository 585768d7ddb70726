#include "tools/graph/PictureData.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "tools/graph/Pictures.h"

namespace PictureData {

std::unique_ptr<QMimeData> Make(const QSize& size, const std::function<void(QPainter&)>& render) {
    if (size.isEmpty()) return nullptr;
    auto mime = std::make_unique<QMimeData>();
    Pictures::AddVectorPicture(*mime, size, qRound(kDotsPerMeter * 0.0254), render);
    const double pixels = static_cast<double>(size.width()) * size.height();
    // Too large a bitmap goes only where the vector form carries the picture;
    // without one it is drawn at a lower resolution, the same size on paper.
    double scale = 1.0;
    if (pixels > static_cast<double>(kMaxBitmapPixels)) {
        if (Pictures::MakesVectorPictures()) return mime;
        scale = std::sqrt(static_cast<double>(kMaxBitmapPixels) / pixels);
    }
    const QSize bitmapSize(std::max(1, static_cast<int>(size.width() * scale)),
                           std::max(1, static_cast<int>(size.height() * scale)));
    QImage image(bitmapSize, QImage::Format_RGB32);
    // Without memory for the bitmap the vector picture still goes.
    if (!image.isNull()) {
        const int dotsPerMeter = static_cast<int>(kDotsPerMeter * scale);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            render(painter);
        }
        mime->setImageData(image);
    }
    return mime;
}

}  // namespace PictureData
