// Build-time helper for what ships beside the programs; no network, only Qt.
//
//   doc_tool icon IN.svg SIZE OUT.png
//       renders the program icon at SIZE x SIZE pixels for the icon theme.
//   doc_tool panel IN.svg WIDTH HEIGHT OUT.bmp
//       draws the picture beside the Windows installer's first and last
//       pages: the icon on a light ground, as a 24-bit BMP (what NSIS takes).
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "doc_tool: %s\n", qPrintable(message));
    return 1;
}

int RenderIcon(const QString& svgPath, int size, const QString& pngPath) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) return Fail(QStringLiteral("cannot read %1").arg(svgPath));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(pngPath, "PNG")) return Fail(QStringLiteral("cannot write %1").arg(pngPath));
    return 0;
}

int RenderPanel(const QString& svgPath, int width, int height, const QString& bmpPath) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) return Fail(QStringLiteral("cannot read %1").arg(svgPath));
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height);
    ground.setColorAt(0, QColor(0xf2, 0xf5, 0xfd));
    ground.setColorAt(1, QColor(0xc9, 0xd3, 0xe4));
    painter.fillRect(image.rect(), ground);
    // The hammer's colour along the edge that meets the page's text.
    const int edge = qMax(2, width / 40);
    painter.fillRect(width - edge, 0, edge, height, QColor(0x00, 0xa0, 0xbf));
    const int side = (width - edge) * 3 / 4;
    renderer.render(&painter, QRectF((width - edge - side) / 2.0, height / 8.0, side, side));
    painter.end();
    if (!image.save(bmpPath, "BMP")) return Fail(QStringLiteral("cannot write %1").arg(bmpPath));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs during the build, where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("icon")) {
        bool ok = false;
        const int size = args[2].toInt(&ok);
        if (!ok || size <= 0 || size > 4096) return Fail(QStringLiteral("bad size %1").arg(args[2]));
        return RenderIcon(args[1], size, args[3]);
    }
    if (args.size() == 5 && args[0] == QLatin1String("panel")) {
        bool widthOk = false, heightOk = false;
        const int width = args[2].toInt(&widthOk);
        const int height = args[3].toInt(&heightOk);
        if (!widthOk || !heightOk || width < 16 || height < 16 || width > 4096 || height > 4096)
            return Fail(QStringLiteral("bad size %1 x %2").arg(args[2], args[3]));
        return RenderPanel(args[1], width, height, args[4]);
    }
    return Fail(QStringLiteral("usage: doc_tool icon IN.svg SIZE OUT.png | panel IN.svg WIDTH HEIGHT OUT.bmp"));
}
