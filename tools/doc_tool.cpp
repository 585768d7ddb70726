// Build-time helper for what ships beside the programs; no network, only Qt.
//
//   doc_tool icon IN.svg SIZE OUT.png
//       renders the program icon at SIZE x SIZE pixels for the icon theme.
#include <QGuiApplication>
#include <QImage>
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
    return Fail(QStringLiteral("usage: doc_tool icon IN.svg SIZE OUT.png"));
}
