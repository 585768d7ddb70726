#include "app/CommandLine.h"

#include "BrelvantorVersion.h"
#include "settings/ProgramHelp.h"
#include "text/HelpPage.h"

namespace {

const Text::SHelpBlock kUsage =
    Text::Usage({"brelvantor [-Energy] [PROJECT.zvh] [--log FILE] [--screenshot FILE [--tab series|summary]] "
                 "[--print-pdf FILE [--tab series|summary] [--selection] [--report]]",
                 "brelvantor --help | --version"});

const Text::SHelpBlock kOptions = Text::List({
    {"-Energy", "show the rebound energy values (any letter case, any position)"},
    {"PROJECT.zvh", "the project to open"},
    {"--log FILE", "write every byte exchanged with the hammer to FILE as readable hex, for support"},
    {"--screenshot FILE",
     "save a picture of the main window as PNG once it is painted, print the start-up time in milliseconds "
     "and end"},
    {"--tab series|summary", "the tab shown in the picture or printed (default series)"},
    {"--print-pdf FILE",
     "print the tab to the PDF file FILE without a dialog and end; exit status 1 when the project cannot be "
     "read or FILE cannot be written, 3 when there is nothing to print (no series, or none in the summary "
     "for --tab summary or --selection)"},
    {"--selection", "with --print-pdf on the Series tab: print only the series that are in the summary"},
    {"--report",
     "with --print-pdf: the project's whole report (report information, summary, series table, every series "
     "of the summary in detail, a place to sign) instead of a tab"},
    {"-h, --help", "this text"},
    {"--version", "the program's version"},
});

}  // namespace

std::string CCommandLine::HelpText() {
    return Text::HelpText({kUsage, Text::Heading("Options"), kOptions, Text::Heading("Environment"),
                           Text::List(Settings::EnvironmentHelp(Settings::kDesktopProgram))});
}

std::string CCommandLine::ManPage() {
    const Text::SManPage page{
        "brelvantor",
        "desktop companion program of the Talvenbrecker concrete test hammer",
        BRELVANTOR_VERSION_TEXT,
        BRELVANTOR_RELEASE_DATE,
        {
            {"SYNOPSIS", {kUsage}},
            {"DESCRIPTION",
             {Text::Paragraph(
                  "brelvantor downloads the measurement series of a Talvenbrecker concrete test hammer over "
                  "its "
                  "serial line (a hammer plugged in by USB is a serial port such as /dev/ttyACM0), judges "
                  "them under the averaging rules of EN 12504-2, ASTM C805 and JGJ/T 23 and converts the "
                  "rebound values Q into compressive strength with built-in or custom conversion curves and "
                  "form and carbonation factors."),
              Text::Paragraph(
                  "The Series tab lists the series; each opens into its readings, statistics and Q diagram. "
                  "The Summary tab combines the series that share a unit. Projects (.zvh) keep the series as "
                  "downloaded and as edited; they are exported as text, printed, or printed into a test "
                  "report. Device > Custom curves... keeps the local curve library (.zvc) and the hammer's "
                  "curve slots C1 to C3; Help > Check for updates... looks for a newer version."),
              Text::Paragraph(
                  "To reach the serial port the user must be in the group that owns it, on Debian dialout: "
                  "sudo adduser $USER dialout, then log in again. The user manual (Help > Help Brelvantor) "
                  "explains every window.")}},
            {"OPTIONS", {kOptions}},
            {"EXIT STATUS",
             {Text::List({{"0", "the program ended normally, or the picture or PDF file was written"},
                          {"1",
                           "the program could not start, the project named for --print-pdf cannot be "
                           "read, or the PDF file cannot be written"},
                          {"2", "bad arguments, or the --log file cannot be written"},
                          {"3", "--print-pdf found nothing to print; no file was written"}})}},
            {"ENVIRONMENT", {Text::List(Settings::EnvironmentHelp(Settings::kDesktopProgram))}},
            {"FILES", {Text::List(Settings::FilesHelp(Settings::kDesktopProgram))}},
            {"SEE ALSO",
             {Text::Paragraph("brelvantor-cli(1), brelvantor-sim(1); the user manual "
                              "/usr/share/brelvantor/BRELVANTOR_ENU.pdf (German: BRELVANTOR_DEU.pdf).")}},
        }};
    return Text::ManPageRoff(page);
}

bool CCommandLine::IsEnergySwitch(const QString& argument) {
    return argument.compare(QStringLiteral("-Energy"), Qt::CaseInsensitive) == 0;
}

CCommandLine CCommandLine::Parse(const QStringList& arguments) {
    CCommandLine line;
    QStringList rest;
    // The file a switch names: the next argument, unless there is none, it is
    // empty, or it is another of the switches ("--print-pdf --tab summary" lacks
    // its file; it must not print to a file called "--tab").
    const auto fileOf = [&](qsizetype& i, std::optional<QString>& file) {
        const QString& name = arguments[i];
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
            arguments[i + 1].startsWith(QStringLiteral("--"))) {
            line.m_error = name + QStringLiteral(" needs a file name");
            return false;
        }
        file = arguments[++i];
        return true;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QStringLiteral("--screenshot")) {
            if (!fileOf(i, line.m_screenshot)) return line;
        } else if (arg == QStringLiteral("--log")) {
            if (!fileOf(i, line.m_log)) return line;
        } else if (arg == QStringLiteral("--print-pdf")) {
            if (!fileOf(i, line.m_printPdf)) return line;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            line.m_help = true;
        } else if (arg == QStringLiteral("--version")) {
            line.m_version = true;
        } else if (arg == QStringLiteral("--selection")) {
            line.m_selection = true;
        } else if (arg == QStringLiteral("--report")) {
            line.m_report = true;
        } else if (arg == QStringLiteral("--tab")) {
            const QString tab = i + 1 < arguments.size() ? arguments[++i] : QString();
            if (tab == QStringLiteral("series")) {
                line.m_tab = 0;
            } else if (tab == QStringLiteral("summary")) {
                line.m_tab = 1;
            } else {
                line.m_error = QStringLiteral("--tab takes series or summary");
                return line;
            }
        } else {
            rest << arg;
        }
    }
    // The project is the first argument that is not the energy switch. A second
    // "-Energy" is therefore never taken for a file name.
    for (const QString& arg : rest) {
        if (IsEnergySwitch(arg)) {
            line.m_energy = true;
        } else if (!line.m_project && !arg.isEmpty()) {
            line.m_project = arg;
        }
    }
    if (line.m_printPdf && line.m_screenshot)
        line.m_error = QStringLiteral("--print-pdf and --screenshot exclude each other");
    if (line.m_selection && !line.m_printPdf)
        line.m_error = QStringLiteral("--selection belongs to --print-pdf");
    if (line.m_report && !line.m_printPdf) line.m_error = QStringLiteral("--report belongs to --print-pdf");
    if (line.m_report && line.m_selection)
        line.m_error = QStringLiteral("--report prints every series; --selection does not go with it");
    return line;
}
