// Stands in for the firmware upgrade tool in the GUI tests: writes the
// arguments it was started with, separated by blanks, to "arguments.txt" in
// its own folder, and ends.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Console.h"
#include "platform/Utf8Path.h"

int main(int argc, char** argv) {
    if (argc < 1) return 1;
    std::string line;
    for (const std::string& argument : Platform::CommandLineArguments(argc, argv))
        line += (line.empty() ? "" : " ") + argument;
    const std::filesystem::path self = std::filesystem::absolute(argv[0]);
    std::ofstream out(self.parent_path() / "arguments.txt", std::ios::binary);
    out << line << '\n';
    return out ? 0 : 1;
}
