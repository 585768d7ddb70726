#pragma once
// The program's pictures (toolbar icons, the logo, the window icon) and the
// vector form of a copied picture. They are SVG where the build has Qt's SVG
// module; a build without it (Windows, whose Qt comes without the module)
// carries PNG renderings of the same pictures, made at build time, and copies
// pictures as bitmaps alone.
#include <QIcon>
#include <QString>
#include <functional>

class QMimeData;
class QPainter;
class QRectF;
class QSize;

namespace Pictures {

// Registers the pictures' resource; called once before the first picture.
void InitResources();

// The picture ":/icons/<name>" as an icon; empty when there is no such picture.
QIcon Icon(const QString& name);

// Draws the picture into `target`, scaled to fill it.
void Draw(QPainter& painter, const QString& name, const QRectF& target);

// Whether copied pictures carry a vector form ("image/svg+xml") besides the bitmap.
bool MakesVectorPictures();

// Adds the vector form of the picture `render` draws on `size` (white ground)
// to `mime`, when this build makes one.
void AddVectorPicture(QMimeData& mime, const QSize& size, int dotsPerInch,
                      const std::function<void(QPainter&)>& render);

}  // namespace Pictures
