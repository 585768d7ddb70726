#include "app/QtClipboard.h"

// X11 and Wayland exchange the data under MIME types.
QString CQtClipboard::MimeTypeOf(std::string_view format) {
    return QStringLiteral("application/x-") +
           QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size())).toLower();
}
