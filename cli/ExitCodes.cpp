#include "ExitCodes.h"

std::vector<Text::SHelpItem> ExitCodeItems() {
    return {
        {"0", "success"},
        {"1", "internal error"},
        {"2", "bad arguments"},
        {"3", "an input file does not exist"},
        {"4", "an input file is not a project or curve file, or cannot be read"},
        {"5", "an output file could not be written"},
        {"6", "no hammer: no such port, the port cannot be opened, or nothing answered"},
        {"7", "communication with the hammer failed"},
        {"8", "this hammer does not support the operation"},
        {"9", "the hammer holds no series (no project was written)"},
        {"10", "the hammer refused or did not confirm the request"},
        {"11", "the hammer's data carry a format this program does not know"},
        {"12", "the input did not pass the checks (new curve, slot upload)"},
        {"13", "not confirmed: a question was answered No or could not be asked"},
        {"14", "no such curve or series"},
        {"15", "the update server cannot be reached, or broke off the transfer"},
    };
}

std::string ExitCodeHelp() {
    return Text::HelpText({Text::Heading("Exit codes"), Text::List(ExitCodeItems())});
}
