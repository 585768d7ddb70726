#include "text/HelpPage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// Help texts hold dots, quotes and backslashes; in roff a line that starts with
// a dot or an apostrophe is a request and would vanish from the page, and a
// backslash starts an escape.
TEST(HelpPage, ManPageKeepsEveryTextAsText) {
    const Text::SManPage page{
        "tool",
        "does -things",
        "1.2.3.4",
        "2026-12-10",
        {{"DESCRIPTION",
          {Text::Paragraph(".zvh files are projects"), Text::Paragraph("'quoted' first"),
           Text::Paragraph("a remark (\\n starts a new line)")}},
         {"OPTIONS", {Text::List({{"-p, --port P", ".P may be a device path"}})}},
         {"EXAMPLES", {Text::Literal({".hidden file", "tool --port 1"})}}}};
    const std::string roff = Text::ManPageRoff(page);
    for (const char* expected : {"\\&.zvh files are projects\n", "\\&'quoted' first\n", "(\\en starts",
                                 "\\&.P may be a device path\n", "\\&.hidden file\n", "tool \\-\\-port 1\n",
                                 "tool \\- does \\-things\n", "\\fB\\-p\\fR, \\fB\\-\\-port\\fR \\fIP\\fR\n"})
        EXPECT_TRUE(Has(roff, expected)) << expected << "\n" << roff;
    EXPECT_TRUE(roff.starts_with(".TH TOOL 1 \"2026-12-10\" \"tool 1.2.3.4\" \"User Commands\"\n")) << roff;
}

// --help is read in an 80-column terminal: nothing may run past it, and an
// optional part of a usage line is never split across lines.
TEST(HelpPage, HelpTextFitsEightyColumns) {
    const std::string longText(40, 'x');
    std::string paragraph;
    for (int i = 0; i < 12; ++i) paragraph += "word" + std::to_string(i) + " " + longText + " ";
    const std::string text = Text::HelpText(
        {Text::Usage(
             {"tool command NAME [--first A] [--second B] [--third C --fourth D [--fifth]] [--sixth F]"}),
         Text::Paragraph(paragraph), Text::Heading("Options"),
         Text::List({{"-p, --port P", paragraph}, {"--a-very-long-option-name VALUE", "short"}})});
    for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_TRUE(Has(text, "[--third C --fourth D [--fifth]]")) << text;
    // Continuation lines start under the first argument.
    EXPECT_TRUE(Has(text, "\n" + std::string(20, ' ') + "[--")) << text;
    EXPECT_TRUE(Has(text, "\nOptions:\n  -p, --port P  word0")) << text;
    // A term too long for the column gets a line of its own.
    EXPECT_TRUE(Has(text, "\n  --a-very-long-option-name VALUE\n                short\n")) << text;
}
