#include "tools/dialogs/PrintTarget.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <string_view>
#include <system_error>

#include "platform/NativeFile.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "text/FileReplace.h"
#include "text/UserPrompt.h"
#include "ui/UiText.h"

namespace PrintTarget {

QStringList InstalledPrinters() {
    return QPrinterInfo::availablePrinterNames();
}

QString SuggestedPdfFile(const std::filesystem::path& project) {
    if (!project.empty()) {
        std::filesystem::path pdf = project;
        pdf.replace_extension(".pdf");
        return QString::fromStdU16String(pdf.u16string());
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Brelvantor.pdf"));
}

void Prepare(QPrinter& printer, const QString& pdfFile, const QStringList& printers) {
    if (!printers.isEmpty()) return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
}

QAbstractPrintDialog::PrintDialogOptions DialogOptions(bool selectionOffered) {
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile;
    if (selectionOffered) options |= QAbstractPrintDialog::PrintSelection;
    return options;
}

namespace {

// Qt's own print dialog keeps "Pages from ... to" choosable without the page
// range option; it is taken away each time the dialog shows, after the dialog
// has set up its controls. A native dialog has no such group and is left as
// it is.
class CNoPageRange : public QObject {
  public:
    explicit CNoPageRange(QPrintDialog& dialog) : QObject(&dialog), m_dialog(dialog) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show) HidePageRange();
        return false;
    }

  private:
    void HidePageRange() {
        auto* range = m_dialog.findChild<QGroupBox*>(QStringLiteral("gbPrintRange"));
        if (!range) return;
        static const QStringList kept = {QStringLiteral("printAll"), QStringLiteral("printSelection"),
                                         QStringLiteral("printCurrentPage")};
        for (QWidget* control : range->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!kept.contains(control->objectName())) control->hide();
    }

    QPrintDialog& m_dialog;
};

}  // namespace

void SetUpDialog(QPrintDialog& dialog, bool selectionOffered) {
    dialog.setOptions(DialogOptions(selectionOffered));
    new CNoPageRange(dialog);
}

void ReportFailure(const QPrinter& printer, Text::IUserPrompt& prompt) {
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    Text::SMessage msg;
    msg.textId = pdf ? kIdPdfNotWritten : kIdPrinterRefused;
    msg.text = Text::Format(UiText::Load(msg.textId),
                            UiText::FromQ(pdf ? printer.outputFileName() : printer.printerName()));
    msg.icon = Text::MsgIcon::Error;
    prompt.ShowMessage(msg);
}

namespace {

// A PDF ends with its end-of-file mark; a write that failed on the way (a full
// disk, a size limit) leaves a file without one, which Qt does not report.
bool EndsLikeAPdf(const std::filesystem::path& file) {
    Platform::CNativeFile pdf;
    Platform::SOpenMode mode;
    mode.read = true;
    mode.write = true;  // Windows flushes a file only through a handle that may write it
    if (pdf.Open(file, mode) != 0) return false;
    std::uint64_t size = 0;
    if (pdf.Size(size) != 0) return false;
    char tail[32] = {};
    const std::uint64_t from = size > sizeof tail ? size - sizeof tail : 0;
    std::uint64_t at = 0;
    std::size_t n = 0;
    if (size == 0 || pdf.Seek(static_cast<std::int64_t>(from), Platform::ESeekFrom::Begin, at) != 0 ||
        pdf.Read(tail, sizeof tail, n) != 0 || n == 0)
        return false;
    if (pdf.Sync() != 0) return false;
    return std::string_view(tail, n).find("%%EOF") != std::string_view::npos;
}

}  // namespace

SPrintOutcome PrintSafely(QPrinter& printer, const std::function<EPrintEnd(QPrinter&)>& print) {
    const QString name = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || name.isEmpty()) return {print(printer), 0};
    const std::filesystem::path target = Text::FollowLinks(Platform::PathFromUtf8(name.toStdString()));
    Text::EWriteRoute route = Text::EWriteRoute::Replace;
    if (const int refused = Text::ChooseWriteRoute(target, route); refused != 0)
        return {EPrintEnd::Failed, refused};
    if (route == Text::EWriteRoute::Through) {
        const EPrintEnd end = print(printer);
        return {end, end == EPrintEnd::Failed ? Platform::kSysIo : 0};
    }
    // The hidden file is made here so that a folder nobody may write in (or
    // one that is missing) is said with its reason.
    const std::filesystem::path temp = Text::TempNameBeside(target);
    {
        Platform::CNativeFile file;
        Platform::SOpenMode mode;
        mode.write = true;
        mode.creation = Platform::ECreation::CreateNew;
        if (const int error = file.Open(temp, mode); error != 0) return {EPrintEnd::Failed, error};
    }
    printer.setOutputFileName(QString::fromStdString(Platform::PathToUtf8(temp)));
    const EPrintEnd end = print(printer);
    printer.setOutputFileName(name);
    std::error_code ignored;
    if (end != EPrintEnd::Printed) {
        std::filesystem::remove(temp, ignored);
        return {end, end == EPrintEnd::Failed ? Platform::kSysIo : 0};
    }
    if (!EndsLikeAPdf(temp)) {
        std::filesystem::remove(temp, ignored);
        return {EPrintEnd::Failed, Platform::kSysIo};
    }
    // A replaced file keeps its permissions.
    if (std::filesystem::exists(target, ignored)) Platform::CopyPermissions(target, temp);
    if (const int error = Platform::ReplaceWith(temp, target); error != 0) {
        std::filesystem::remove(temp, ignored);
        return {EPrintEnd::Failed, error};
    }
    Text::SyncFolder(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path());
    return {EPrintEnd::Printed, 0};
}

}  // namespace PrintTarget
