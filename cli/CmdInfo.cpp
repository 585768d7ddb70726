// The report information of a project: shown, or changed and saved.
#include <optional>
#include <string>
#include <vector>

#include "ArgParser.h"
#include "CliApp.h"
#include "CliOutput.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "ProjectExport.h"
#include "doc/HammerDoc.h"
#include "doc/ReportInfo.h"
#include "text/Encoding.h"

const Text::HelpBlocks& HelpInfo() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli info PROJECT [--set FIELD=TEXT ...] [--json]"}),
        Text::Paragraph("Shows the report information of a project, or changes fields of it and saves the "
                        "project. The fields:"),
        Text::List({{"client", "the client the structure was tested for"},
                    {"site", "the project or site"},
                    {"element", "the structure and element tested"},
                    {"standard", "the test standard"},
                    {"operator", "who tested"},
                    {"hammer", "the hammer's serial number"},
                    {"check-date", "the date of the hammer's last anvil check"},
                    {"check-value", "the reading of that check"},
                    {"remark", "a remark (\\n starts a new line)"}}),
        Text::Heading("Options"),
        Text::List(
            {{"--set FIELD=TEXT", "set FIELD to TEXT (empty TEXT clears it); may be given once per field"},
             {"--json", "print every field as one JSON object"}})};
    return help;
}

int CmdInfo(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpInfo();
    static const SOption options[] = {{"set", 0, true, true}, {"json", 0, false}};
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, options, "info", help, exit)) return exit;
    const auto& positionals = parser.Positionals();
    // Exactly one positional, the project, is accepted. When there are more, the second one is
    // named; for example, 'info a.zvh b' reports 'b'.
    if (positionals.size() != 1)
        return UsageError("info", positionals.empty() ? "the project file is missing"
                                                      : "unexpected argument '" + positionals[1] + "'");

    // Every --set is checked before the project is touched.
    std::vector<std::pair<Doc::EReportField, std::u16string>> changes;
    for (const std::string& set : parser.Values("set")) {
        // Without '=' the whole argument becomes the key and is refused even when it names a
        // field. So '--set site' is a usage error, while '--set site=' clears the site.
        const std::size_t equals = set.find('=');
        const std::string key = set.substr(0, equals);
        const auto field = Doc::ReportFieldFromKey(key);
        if (equals == std::string::npos || !field)
            return UsageError("info",
                              "--set takes FIELD=TEXT with FIELD one of client, site, element, standard, "
                              "operator, hammer, check-date, check-value, remark; not '" +
                                  set + "'");
        // A field named twice is refused instead of letting the last value win.
        for (const auto& [known, text] : changes)
            if (known == *field) return UsageError("info", "the field " + key + " is set twice");
        std::u16string text = Text::FromUtf8(set.substr(equals + 1));
        // A shell passes a line break in a remark most easily as \n.
        for (std::size_t at = 0; (at = text.find(u"\\n", at)) != std::u16string::npos;)
            text.replace(at, 2, u"\n");
        // The limit counts UTF-16 units after the replacement: 65535 units pass and 65536 are
        // refused.
        if (text.size() > 0xFFFF) return UsageError("info", "the text of " + key + " is too long");
        changes.emplace_back(*field, std::move(text));
    }

    const std::string& path = positionals.front();
    CHammerDoc doc(app.Prompt());
    if (const int rc = app.LoadProject(doc, path)) return rc;
    if (!changes.empty()) {
        // Changes are applied to a copy of the current info, so fields not named by --set keep
        // their values. The project is saved to the path it was loaded from, and only when the
        // document reports a modification.
        Doc::TReportInfo info = doc.ReportInfo();
        for (auto& [field, text] : changes) info[field] = std::move(text);
        doc.SetReportInfo(info);
        // The document says why a save failed.
        if (doc.IsModified() && !doc.SaveProject(doc.GetPath())) return kExitWriteFailed;
    }

    const Doc::TReportInfo& info = doc.ReportInfo();
    // --json prints every field whether or not it was just changed. Without --json, a run that
    // changed fields prints nothing.
    if (parser.Has("json")) {
        std::string out;
        ProjectExport::AppendReportJson(out, info, 0);
        Cli::Out(out + "\n");
        return kExitOk;
    }
    if (!changes.empty()) return kExitOk;
    std::string out;
    for (std::size_t f = 0; f < Doc::kReportFieldCount; ++f) {
        const auto field = static_cast<Doc::EReportField>(f);
        std::string key(Doc::ReportFieldKey(field));
        // Keys are padded to 13 columns so the texts line up; for example, 'check-value' (11
        // characters) gets two spaces.
        key.resize(13, ' ');
        out += key + Cli::TerminalText(info[field]) + "\n";
    }
    Cli::Out(out);
    return kExitOk;
}
