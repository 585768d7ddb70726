#include "text/HelpPage.h"

#include <algorithm>
#include <cctype>

namespace Text {

SHelpBlock Usage(std::vector<std::string> lines) {
    return {SHelpBlock::EKind::Usage, {}, {}, std::move(lines)};
}
SHelpBlock Heading(std::string text) {
    return {SHelpBlock::EKind::Heading, std::move(text), {}, {}};
}
SHelpBlock Paragraph(std::string text) {
    return {SHelpBlock::EKind::Paragraph, std::move(text), {}, {}};
}
SHelpBlock List(std::vector<SHelpItem> items) {
    return {SHelpBlock::EKind::List, {}, std::move(items), {}};
}
SHelpBlock Literal(std::vector<std::string> lines) {
    return {SHelpBlock::EKind::Literal, {}, {}, std::move(lines)};
}
SHelpBlock Subsection(std::string text) {
    return {SHelpBlock::EKind::Subsection, std::move(text), {}, {}};
}

namespace {

using EKind = SHelpBlock::EKind;

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The words of a usage line, with an optional part ("[--port P]") kept in one
// piece so that a wrapped line never splits it.
std::vector<std::string> UsageWords(const std::string& line) {
    std::vector<std::string> groups;
    int depth = 0;
    for (const std::string& word : Words(line)) {
        if (depth > 0 && !groups.empty())
            groups.back() += " " + word;
        else
            groups.push_back(word);
        for (char c : word) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        depth = std::max(depth, 0);
    }
    return groups;
}

// `words` filled into lines of at most `width` columns; the first line goes on
// after `first` (which it does not repeat), the others start with `indent`
// blanks. A word longer than a line gets a line of its own.
std::string Fill(const std::vector<std::string>& words, const std::string& first, int indent, int width) {
    std::string out = first;
    std::size_t column = first.size();
    bool lineEmpty = true;
    for (const std::string& word : words) {
        if (!lineEmpty && column + 1 + word.size() > static_cast<std::size_t>(width)) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

// Leading words of a usage line that name the program and its command; the
// arguments line up after them when the line is wrapped.
std::size_t CommandWordsWidth(const std::vector<std::string>& words) {
    std::size_t width = 0;
    for (const std::string& word : words) {
        const bool commandWord =
            !word.empty() && word[0] != '-' && std::all_of(word.begin(), word.end(), [](char c) {
                return std::islower(static_cast<unsigned char>(c)) ||
                       std::isdigit(static_cast<unsigned char>(c)) || c == '-';
            });
        if (!commandWord) break;
        width += word.size() + 1;
    }
    return width;
}

// Items whose term is longer than this start their text on the next line.
constexpr std::size_t kLongTerm = 26;

std::string ListText(const std::vector<SHelpItem>& items, int width) {
    std::size_t termWidth = 0;
    for (const SHelpItem& item : items)
        if (item.term.size() <= kLongTerm) termWidth = std::max(termWidth, item.term.size());
    const int indent = static_cast<int>(2 + termWidth + 2);
    std::string out;
    for (const SHelpItem& item : items) {
        std::string first = "  " + item.term;
        if (item.term.size() > termWidth) {
            out += first + "\n";
            first = std::string(indent, ' ');
        } else {
            first.resize(indent, ' ');
        }
        out += Fill(Words(item.text), first, indent, width - 1);
    }
    return out;
}

}  // namespace

std::string HelpText(const HelpBlocks& blocks, int width) {
    std::string out;
    EKind previous = EKind::Subsection;
    bool firstBlock = true;
    for (const SHelpBlock& block : blocks) {
        if (block.kind == EKind::Subsection) continue;
        // A heading or an introducing paragraph leads straight into what it introduces.
        const bool joined = (previous == EKind::Heading && block.kind != EKind::Heading) ||
                            (previous == EKind::Paragraph && block.kind == EKind::List);
        if (!firstBlock && !joined) out += "\n";
        firstBlock = false;
        previous = block.kind;
        switch (block.kind) {
            case EKind::Usage:
                for (std::size_t i = 0; i < block.lines.size(); ++i) {
                    const std::string prefix = i == 0 ? "Usage: " : "       ";
                    const std::vector<std::string> words = UsageWords(block.lines[i]);
                    const int indent = static_cast<int>(prefix.size() + CommandWordsWidth(words));
                    out += Fill(words, prefix, indent, width - 1);
                }
                break;
            case EKind::Heading:
                out += block.text + ":\n";
                break;
            case EKind::Paragraph:
                out += Fill(Words(block.text), "", 0, width - 1);
                break;
            case EKind::List:
                out += ListText(block.items, width);
                break;
            case EKind::Literal:
                for (const std::string& line : block.lines) out += "  " + line + "\n";
                break;
            case EKind::Subsection:
                break;
        }
    }
    return out;
}

namespace {

// Text for roff: backslashes and dashes escaped.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// An output line: one that starts with a dot or an apostrophe would be a request.
std::string Line(const std::string& roff) {
    if (!roff.empty() && (roff[0] == '.' || roff[0] == '\'')) return "\\&" + roff + "\n";
    return roff + "\n";
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Option names and literal words in bold, placeholders (FILE, N) in italics,
// punctuation as it is.
std::string FormatTerm(const std::string& term) {
    std::string out;
    for (std::size_t i = 0; i < term.size();) {
        if (!IsWordChar(term[i])) {
            out += Escape(std::string(1, term[i]));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < term.size() && IsWordChar(term[end])) ++end;
        const std::string word = term.substr(i, end - i);
        const bool hasLower = std::any_of(word.begin(), word.end(),
                                          [](char c) { return std::islower(static_cast<unsigned char>(c)); });
        const bool hasUpper = std::any_of(word.begin(), word.end(),
                                          [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
        const bool placeholder = word[0] != '-' && hasUpper && !hasLower;
        out += (placeholder ? "\\fI" : "\\fB") + Escape(word) + "\\fR";
        i = end;
    }
    return out;
}

}  // namespace

std::string ManPageRoff(const SManPage& page) {
    std::string upper = page.name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string out = ".TH " + Escape(upper) + " 1 \"" + page.date + "\" \"" + Escape(page.name) + " " +
                      page.version + "\" \"User Commands\"\n";
    // Words stay whole and lines ragged: option names must not be split or stretched.
    out += ".nh\n.ad l\n";
    out += ".SH NAME\n" + Line(Escape(page.name) + " \\- " + Escape(page.summary));
    for (const SManSection& section : page.sections) {
        out += ".SH " + Escape(section.title) + "\n";
        for (const SHelpBlock& block : section.blocks) {
            switch (block.kind) {
                case EKind::Usage:
                    // Each usage line hangs: its continuation is indented.
                    out += ".PP\n.in +4n\n";
                    for (const std::string& line : block.lines)
                        out += ".ti -4n\n" + FormatTerm(line) + "\n.br\n";
                    out += ".in -4n\n";
                    break;
                case EKind::Heading:
                    out += ".PP\n" + Line("\\fB" + Escape(block.text) + "\\fR");
                    break;
                case EKind::Paragraph:
                    out += ".PP\n" + Line(Escape(block.text));
                    break;
                case EKind::List:
                    for (const SHelpItem& item : block.items)
                        out += ".TP\n" + Line(FormatTerm(item.term)) + Line(Escape(item.text));
                    break;
                case EKind::Literal:
                    out += ".PP\n.RS 4\n.nf\n";
                    for (const std::string& line : block.lines) out += Line(Escape(line));
                    out += ".fi\n.RE\n";
                    break;
                case EKind::Subsection:
                    out += ".SS " + Escape(block.text) + "\n";
                    break;
            }
        }
    }
    return out;
}

}  // namespace Text
