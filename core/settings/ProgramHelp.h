#pragma once
// What every program's --help and man page say about its surroundings: the
// environment variables it reads and the files it keeps. One row per variable
// or file, marked with the programs it concerns, so that a new variable is
// documented for each of them at once.
#include <vector>

#include "text/HelpPage.h"

namespace Settings {

enum EProgram : unsigned {
    kDesktopProgram = 1,  // brelvantor
    kCliProgram = 2,      // brelvantor-cli
    kSimProgram = 4,      // brelvantor-sim
};

// The environment variables `program` reads, in the order they are listed.
std::vector<Text::SHelpItem> EnvironmentHelp(EProgram program);
// The files and folders `program` reads or writes on its own.
std::vector<Text::SHelpItem> FilesHelp(EProgram program);

}  // namespace Settings
