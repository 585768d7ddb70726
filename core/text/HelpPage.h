#pragma once
// A program's command line described once, as data, and turned into both its
// --help text and its man page, so the two cannot say different things.
#include <string>
#include <vector>

namespace Text {

// A term and what it means: an option ("-p, --port P"), a field, an exit code,
// an environment variable.
struct SHelpItem {
    std::string term;
    std::string text;
};

// One piece of a help page. Paragraphs and item texts flow and are wrapped to
// the width they are shown in; literal lines (commands to type) and usage
// lines are the user's to copy and keep their words together.
struct SHelpBlock {
    enum class EKind {
        Usage,       // lines: "brelvantor-cli show PROJECT [--energy]"
        Heading,     // text: "Options"; in a man page a sub-heading
        Paragraph,   // text
        List,        // items
        Literal,     // lines, shown as they are
        Subsection,  // text: a man page's sub-section (one command); not part of --help
    };
    EKind kind;
    std::string text;
    std::vector<SHelpItem> items;
    std::vector<std::string> lines;
};

SHelpBlock Usage(std::vector<std::string> lines);
SHelpBlock Heading(std::string text);
SHelpBlock Paragraph(std::string text);
SHelpBlock List(std::vector<SHelpItem> items);
SHelpBlock Literal(std::vector<std::string> lines);
SHelpBlock Subsection(std::string text);

using HelpBlocks = std::vector<SHelpBlock>;

// The --help text: "Usage: ..." first, headings with a colon, paragraphs and
// item texts wrapped to fit `width` columns.
std::string HelpText(const HelpBlocks& blocks, int width = 80);

struct SManSection {
    std::string title;  // "DESCRIPTION", "EXIT STATUS", ...
    HelpBlocks blocks;
};

struct SManPage {
    std::string name;                   // the program: "brelvantor-cli"
    std::string summary;                // what follows "name \- " under NAME
    std::string version;                // "1.0.0.0"
    std::string date;                   // "2026-12-10"
    std::vector<SManSection> sections;  // from SYNOPSIS on
};

// The page in the man(7) macros, section 1. Text is escaped so that nothing in
// it is taken for a request (a line that starts with a dot, a backslash), and
// dashes are ASCII hyphen-minus so that options copied from it work.
std::string ManPageRoff(const SManPage& page);

}  // namespace Text
