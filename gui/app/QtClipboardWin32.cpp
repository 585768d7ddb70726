#include "app/QtClipboard.h"

// Windows programs exchange the data under a clipboard format registered by
// its name; Qt registers exactly that name for a MIME type of this form.
QString CQtClipboard::MimeTypeOf(std::string_view format) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"")
        .arg(QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size())));
}
