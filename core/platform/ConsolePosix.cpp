#include <unistd.h>

#include "platform/Console.h"

namespace Platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void PrepareConsole() {}

void UseParentConsole() {}

bool IsTerminal(EStdStream stream) {
    const int fd = stream == EStdStream::In    ? STDIN_FILENO
                   : stream == EStdStream::Out ? STDOUT_FILENO
                                               : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

}  // namespace Platform
