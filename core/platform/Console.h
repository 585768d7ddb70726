#pragma once
// The command line and the console of a command-line program.
#include <string>
#include <vector>

namespace Platform {

// The program's arguments after its name, as UTF-8. Windows hands main() its
// arguments in the ANSI code page, which loses what that page cannot spell;
// the wide command line has them all.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error take UTF-8 bytes as they are: the console shows
// them as UTF-8, and nothing turns "\n" into "\r\n", so what a command writes
// to a redirected output is byte for byte what it wrote.
void PrepareConsole();

// A windowed program has no console of its own: its answers to --help and its
// messages go to the console of the command prompt that started it, when
// there is one and they are not redirected to a file or a pipe. Call before
// PrepareConsole. Nothing to do outside Windows.
void UseParentConsole();

enum class EStdStream { In, Out, Err };

// Whether the standard stream is a terminal (a console) rather than a file or a pipe.
bool IsTerminal(EStdStream stream);

}  // namespace Platform
