#include "settings/ProgramHelp.h"

namespace Settings {
namespace {

struct SRow {
    const char* term;
    unsigned programs;
    const char* text;
};

constexpr unsigned kBoth = kDesktopProgram | kCliProgram;

// Every variable the programs read. A test compares this table with the
// variables named in the sources, the man pages and the README.
constexpr SRow kEnvironment[] = {
    {"BRELVANTOR_SETTINGS", kBoth,
     "the settings file (default $XDG_CONFIG_HOME/Tolvex/brelvantor.settings, that is "
     "~/.config/Tolvex/brelvantor.settings)"},
    {"BRELVANTOR_CURVES", kBoth,
     "the folder of the local curve library (default: CustomCurves beside the program when that folder "
     "can be written, else $XDG_DATA_HOME/Tolvex/Brelvantor/CustomCurves)"},
    {"BRELVANTOR_PORTS", kBoth,
     "the serial port table, e.g. \"1=/dev/ttyACM0;7=/tmp/hammer;9=IP:192.0.2.10:4001\"; it replaces the "
     "settings value SerialPorts and the scan of /dev/ttyACM*, /dev/ttyUSB* and /dev/ttyS*"},
    {"BRELVANTOR_UPDATE_SERVER", kBoth,
     "the update server, e.g. \"ftp://user:password@host:21/\" (ftps:// for TLS from the first byte, "
     "ftpes:// for AUTH TLS, https:// for a web folder); it overrides the settings value UpdateServer"},
    {"BRELVANTOR_UPDATE_CA_FILE", kBoth,
     "a PEM file of certificate authorities to trust for the update server's TLS certificate instead of "
     "the system's"},
    {"BRELVANTOR_UPDATE_KEYS", kBoth,
     "a file of minisign public keys trusted to sign installers and firmware packages (a lab that signs "
     "its own mirror), besides the program's release keys and the file named by the settings value "
     "UpdateKeys"},
    {"XDG_CONFIG_HOME", kBoth,
     "where the settings file lies when BRELVANTOR_SETTINGS is not set (default ~/.config)"},
    {"XDG_DATA_HOME", kBoth,
     "where the curve library and downloaded updates lie when the program's own folder cannot be written "
     "(default ~/.local/share)"},
    {"HOME", kBoth, "the home folder the defaults above start from"},
    {"TMPDIR", kBoth, "the folder for temporary files (default /tmp)"},
    {"QT_QPA_PLATFORM", kDesktopProgram,
     "the Qt platform plugin; \"offscreen\" lets --print-pdf and --screenshot run without a display"},
};

constexpr SRow kFiles[] = {
    {"~/.config/Tolvex/brelvantor.settings", kBoth,
     "the settings of the desktop program and the command-line program: language, date and time formats, "
     "port table, update server, curve choices (see BRELVANTOR_SETTINGS). Copy it to keep the settings."},
    {"~/.local/share/Tolvex/Brelvantor/CustomCurves/", kBoth,
     "the local curve library: one .zvc file per custom curve, with NAME.pairs.csv beside a fitted curve "
     "(see BRELVANTOR_CURVES). Copy the folder to keep the curves."},
    {"/usr/share/brelvantor/Brelvantor_*.lng", kBoth,
     "the language modules; the settings choose one (Brelvantor_DEU.lng: German), otherwise the English "
     "texts built into the programs are used"},
    {"/usr/share/brelvantor/BRELVANTOR_*.pdf", kDesktopProgram,
     "the user manuals in English and German, opened by Help"},
    {"/usr/share/brelvantor/states/", kSimProgram,
     "the example hammers --state finds by name (new-format-L, old-format-N, ...)"},
    {"*.zvh", kBoth,
     "project files: the series as downloaded and as edited, the summary, the report information"},
    {"*.zvc", kBoth, "curve files: one custom conversion curve each"},
};

std::vector<Text::SHelpItem> Select(const auto& rows, EProgram program) {
    std::vector<Text::SHelpItem> items;
    for (const SRow& row : rows)
        if ((row.programs & program) != 0) items.push_back({row.term, row.text});
    return items;
}

}  // namespace

std::vector<Text::SHelpItem> EnvironmentHelp(EProgram program) {
    return Select(kEnvironment, program);
}

std::vector<Text::SHelpItem> FilesHelp(EProgram program) {
    return Select(kFiles, program);
}

}  // namespace Settings
