// The commands that read a project file: show, export, summary.
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "ArgParser.h"
#include "ChunkSink.h"
#include "CliApp.h"
#include "CliOutput.h"
#include "CliStrings.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "ProjectExport.h"
#include "TextTable.h"
#include "doc/HammerDoc.h"
#include "model/SummaryData.h"
#include "platform/Utf8Path.h"
#include "report/ExportFile.h"
#include "report/FieldText.h"
#include "report/SeriesTable.h"
#include "report/SummaryTexts.h"
#include "text/Encoding.h"
#include "text/FileReplace.h"
#include "text/StringTable.h"
#include "tools/ToolStrings.h"

namespace {

// The one positional argument: the project file.
bool ProjectArgument(const CArgParser& parser, const char* command, std::string& path, int& exit) {
    // On failure, exit holds the usage error and false is returned. When there are too many
    // positionals, the message names the second one.
    const auto& p = parser.Positionals();
    if (p.size() == 1) {
        path = p.front();
        return true;
    }
    exit =
        UsageError(command, p.empty() ? "the project file is missing" : "unexpected argument '" + p[1] + "'");
    return false;
}

// "1,3-5" in the numbering `show` prints (from 1): the series indices from 0.
// Nothing for a list that does not parse; `bad` names a number outside 1..count.
std::optional<std::set<int>> ParseSeriesList(const std::string& list, int count, std::string& bad) {
    // Each comma-separated item is either a number or a range. With count 6 and '1,3-5', item '1'
    // adds index 0 and item '3-5' adds 2, 3 and 4, giving {0,2,3,4}. The loop ends once start
    // passes the end of the string.
    std::set<int> indices;
    std::size_t start = 0;
    // The condition is <= so that an empty last item, after a trailing comma or for an empty list,
    // is still handed to ParseLong.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        // The dash is searched from the second character, so a leading minus stays with the first
        // number and '-3' is not read as a range.
        const std::size_t dash = item.find('-', 1);
        const auto first = CArgParser::ParseLong(item.substr(0, dash));
        const auto last = dash == std::string::npos ? first : CArgParser::ParseLong(item.substr(dash + 1));
        // A reversed range such as '5-3' is a parse failure, not an empty range.
        if (!first || !last || *last < *first) return std::nullopt;
        for (long n : {*first, *last}) {
            // Both ends are checked before any index of the item is added. An out-of-range end
            // sets bad and returns the indices gathered so far; callers treat a non-empty bad as
            // the result.
            if (n < 1 || n > count) {
                bad = std::to_string(n);
                return indices;
            }
        }
        // Converts the 1-based numbers to 0-based indices. The set drops duplicates, so '1,1-2'
        // gives {0,1}.
        for (long n = *first; n <= *last; ++n) indices.insert(static_cast<int>(n - 1));
        start = comma + 1;
    }
    return indices;
}

// The message that names the export that failed: "The CSV export could not ...".
unsigned ExportFailureId(const std::string& format, bool summary) {
    // Any format other than csv or json, that is text, gets the general export or summary message.
    if (format == "csv") return summary ? kIdCsvSummaryNotWritten : kIdCsvNotWritten;
    if (format == "json") return summary ? kIdJsonSummaryNotWritten : kIdJsonNotWritten;
    return summary ? kIdSummaryNotWritten : kIdExportNotWritten;
}

int ShowNotWritten(CCliApp& app, unsigned failureId, const std::string& file, const std::string& reason) {
    Tools::ShowToolText(app.Prompt(), failureId, Tools::FormatToolString(failureId, file, reason),
                        Text::MsgIcon::Error);
    return kExitWriteFailed;
}

// A long export written a piece at a time: to standard output, or to a file
// that is replaced only when complete.
int WriteStreamed(CCliApp& app, unsigned failureId, const std::optional<std::string>& file,
                  const std::function<void(CChunkSink&)>& produce) {
    // Without a file, the chunks go straight to standard output, and the writer reports failure
    // once stdout's error flag is set.
    if (!file) {
        CChunkSink sink([](std::string_view bytes) {
            Cli::Out(bytes);
            return std::ferror(stdout) == 0;
        });
        produce(sink);
        sink.Finish();
        return kExitOk;
    }
    // With a file, the chunks go into a replacement that becomes the file only on Commit. Commit
    // is not reached when the sink failed, so an incomplete export is never committed.
    Text::CFileReplacement out(Platform::PathFromUtf8(*file));
    if (!out.Open()) return ShowNotWritten(app, failureId, *file, out.Reason());
    CChunkSink sink([&out](std::string_view bytes) { return out.Write(bytes); });
    produce(sink);
    if (!sink.Finish() || !out.Commit()) return ShowNotWritten(app, failureId, *file, out.Reason());
    return kExitOk;
}

int WriteOutput(CCliApp& app, unsigned failureId, const std::optional<std::string>& file,
                const std::string& bytes) {
    if (!file) {
        Cli::Out(bytes);
        return kExitOk;
    }
    // The whole output is written in one call. A nonzero result is an errno-style code, described
    // in the message.
    const int error = Text::ReplaceFile(Platform::PathFromUtf8(*file), bytes);
    if (error == 0) return kExitOk;
    return ShowNotWritten(app, failureId, *file, Text::DescribeErrno(error));
}

// The UTF-16 export file, or its bytes on standard output.
int WriteExportText(CCliApp& app, unsigned failureId, const std::optional<std::string>& file,
                    std::u16string_view text) {
    // Standard output gets the bytes EncodeExportFile produces. A file goes through
    // WriteExportFile, whose result carries the reason when the write fails.
    if (!file) return WriteOutput(app, failureId, file, Report::EncodeExportFile(text));
    const Report::TExportFileResult written = Report::WriteExportFile(Platform::PathFromUtf8(*file), text);
    return written ? kExitOk : ShowNotWritten(app, failureId, *file, written.reason);
}

}  // namespace

const Text::HelpBlocks& HelpShow() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli show PROJECT [--energy]"}),
        Text::Paragraph("Prints the project's series table as aligned text: number (as --series of 'summary' "
                        "takes it), impact counter, name, date and time, mean value, averaging mode, "
                        "outliers, valid/total, standard deviation, curve, form and carbonation."),
        Text::Heading("Options"), Text::List({{"--energy", "add the mean rebound energy column"}})};
    return help;
}

int CmdShow(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpShow();
    static const SOption options[] = {{"energy", 0, false}};
    CArgParser parser;
    int exit = 0;
    std::string path;
    if (!ParseCommandArgs(parser, args, options, "show", help, exit)) return exit;
    if (!ProjectArgument(parser, "show", path, exit)) return exit;

    CHammerDoc doc(app.Prompt());
    if (const int rc = app.LoadProject(doc, path)) return rc;
    // The table takes --energy directly, not the document's energy setting.
    const Report::CSeriesTable table({.energyDisplay = parser.Has("energy"), .dtFormat = app.DtFormat()});
    CHammerData& data = doc.WorkingData();
    // The data format state is read once and selects the header caption of every column.
    const int state = data.GetNewDataFormatState();

    // Because the '#' column comes first, table column c sits at c + 1 in the text table; that is
    // why each AlignRight below adds 1.
    std::vector<std::u16string> header{u"#"};
    for (int c = 0; c < table.ColumnCount(); ++c) header.push_back(table.HeaderCaption(c, state));
    CTextTable out(std::move(header));
    out.AlignRight(0);
    out.AlignRight(1 + Report::kColImpactCounter);
    out.AlignRight(1 + Report::kColUpperOutliers);
    out.AlignRight(1 + Report::kColLowerOutliers);
    out.AlignRight(1 + Report::kColValidTotal);
    for (int i = 0; i < data.GetCount(); ++i) {
        // Statistics are computed once per series and passed to every cell of its row.
        const TStatistics stats = data.CalcStatistics(i);
        // Row numbers start at 1, the numbering that summary --series expects.
        std::vector<std::u16string> row{Text::Widen(std::to_string(i + 1))};
        for (int c = 0; c < table.ColumnCount(); ++c)
            row.push_back(Report::FieldText(table.CellText(data, i, stats, c)));
        out.AddRow(std::move(row));
    }
    Cli::Out(out.Render());
    return kExitOk;
}

const Text::HelpBlocks& HelpExport() {
    static const Text::HelpBlocks help = {
        Text::Usage(
            {"brelvantor-cli export PROJECT [-o FILE] [--summary] [--energy] [--format text|csv|json]"}),
        Text::Paragraph("Exports the project's series table, or its summary, to FILE or to standard output. "
                        "An existing FILE is replaced as a whole or not at all."),
        Text::Heading("Formats"),
        Text::List(
            {{"text",
              "the export file of the desktop program, byte for byte: UTF-16 little-endian with byte-order "
              "mark, tab-separated (the default)"},
             {"csv",
              "RFC 4180, UTF-8: the same fields, one record per series (or per line of the summary text)"},
             {"json",
              "one object per series with its settings, statistics (null where there is no value), readings "
              "and flags; with --summary one object"}}),
        Text::Heading("Options"),
        Text::List({{"-o, --output FILE", "write to FILE instead of standard output"},
                    {"--summary", "export the summary of the series taking part"},
                    {"--energy", "add the energy column to the table"},
                    {"-f, --format F", "text, csv or json"}})};
    return help;
}

int CmdExport(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpExport();
    static const SOption options[] = {
        {"output", 'o', true}, {"summary", 0, false}, {"energy", 0, false}, {"format", 'f', true}};
    CArgParser parser;
    int exit = 0;
    std::string path;
    if (!ParseCommandArgs(parser, args, options, "export", help, exit)) return exit;
    if (!ProjectArgument(parser, "export", path, exit)) return exit;
    // text is the default. Any value other than text, csv or json is a usage error before the
    // project is read.
    const std::string format = parser.Value("format").value_or("text");
    if (format != "text" && format != "csv" && format != "json")
        return UsageError("export", "--format is text, csv or json, not '" + format + "'");

    CHammerDoc doc(app.Prompt());
    // The flag is set before loading. The table below reads the document's IsEnergyDisplay, not
    // the flag itself.
    doc.SetEnergyDisplay(parser.Has("energy"));
    if (const int rc = app.LoadProject(doc, path)) return rc;
    const std::optional<std::string> output = parser.Value("output");
    if (output) {
        // Checked after loading, so an export aimed at the project file itself is refused before
        // anything is written.
        if (const int rc = SameFileError("export", {{"the project", path}, {"-o", *output}})) return rc;
    }
    CHammerData& data = doc.WorkingData();
    const unsigned failureId = ExportFailureId(format, parser.Has("summary"));

    if (parser.Has("summary")) {
        CSummaryData& summary = doc.Summary();
        // The summary is rebuilt from the working data first. json is built from the summary and
        // the report info, while csv and text both come from the summary export text.
        summary.BuildSummary(data);
        const Report::CSummaryTexts texts(app.DtFormat());
        if (format == "json")
            return WriteOutput(app, failureId, output,
                               ProjectExport::SummaryJson(summary, texts, doc.ReportInfo()));
        const std::u16string text = texts.ExportText(summary, 0);
        if (format == "csv") return WriteOutput(app, failureId, output, ProjectExport::TextCsv(text));
        return WriteExportText(app, failureId, output, text);
    }

    const Report::CSeriesTable table({.energyDisplay = doc.IsEnergyDisplay(), .dtFormat = app.DtFormat()});
    // Table json and csv are streamed piece by piece; the text format is built whole and then
    // written.
    if (format == "json")
        return WriteStreamed(app, failureId, output,
                             [&](CChunkSink& sink) { ProjectExport::TableJson(data, table, sink); });
    if (format == "csv")
        return WriteStreamed(app, failureId, output,
                             [&](CChunkSink& sink) { ProjectExport::TableCsv(data, table, sink); });
    return WriteExportText(app, failureId, output, table.ExportText(data));
}

const Text::HelpBlocks& HelpSummary() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli summary PROJECT [--median|--mean] [--series LIST]"}),
        Text::Paragraph(
            "Prints the summary of the series that take part in it, as the summary export text (UTF-8 with "
            "the platform's line ends; 'export --summary' writes the export file itself). The summary keeps "
            "the largest group of series that share a unit, as the desktop program does."),
        Text::Heading("Options"),
        Text::List({{"--median", "characteristic value: the median of the series' values"},
                    {"--mean", "characteristic value: their mean (default: as saved in the project)"},
                    {"-s, --series LIST",
                     "the series to summarise instead of those taking part, by the numbers 'show' prints: "
                     "\"1,3-5\""}})};
    return help;
}

int CmdSummary(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpSummary();
    static const SOption options[] = {{"median", 0, false}, {"mean", 0, false}, {"series", 's', true}};
    CArgParser parser;
    int exit = 0;
    std::string path;
    if (!ParseCommandArgs(parser, args, options, "summary", help, exit)) return exit;
    if (!ProjectArgument(parser, "summary", path, exit)) return exit;
    if (parser.Has("median") && parser.Has("mean"))
        return UsageError("summary", "--median and --mean exclude each other");

    CHammerDoc doc(app.Prompt());
    if (const int rc = app.LoadProject(doc, path)) return rc;
    CHammerData& data = doc.WorkingData();
    if (const auto list = parser.Value("series")) {
        std::string bad;
        const auto indices = ParseSeriesList(*list, data.GetCount(), bad);
        if (!indices) return UsageError("summary", "--series takes numbers and ranges such as \"1,3-5\"");
        // A number outside the series is not a usage error: it gives kExitNotFound and is named in
        // the message, for example '7' for a project of 6 series.
        if (!bad.empty()) {
            Tools::ShowToolText(app.Prompt(), kIdNoSuchSeries, Tools::FormatToolString(kIdNoSuchSeries, bad),
                                Text::MsgIcon::Error);
            return kExitNotFound;
        }
        // Every series is set, listed ones to 1 and all others to 0, so --series replaces the
        // saved selection in memory only. This command never saves the project.
        for (int i = 0; i < data.GetCount(); ++i) data.Series(i).UseInSummary = indices->count(i) ? 1 : 0;
    }
    CSummaryData& summary = doc.Summary();
    summary.BuildSummary(data);
    // The override applies only when the summary has at least one entry, and only to entry 0. With
    // neither --median nor --mean, the saved mode stays.
    if (summary.GetEntryCount() > 0) {
        if (parser.Has("median")) summary.SetAveraging(0, kSummaryMedian);
        if (parser.Has("mean")) summary.SetAveraging(0, kSummaryMean);
    }
    const std::u16string text = Report::CSummaryTexts(app.DtFormat()).ExportText(summary, 0);
    // An empty summary text prints nothing, not even a line break.
    if (!text.empty()) Cli::Out(Cli::TerminalText(text) + "\n");
    return kExitOk;
}
