#pragma once
// What the GUI tests share: a fresh program folder, settings file and curve
// folder per test, and the application started with a scripted prompt. The
// window on the simulated hammer: GuiSimSupport.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GuiDriver.h"
#include "app/BrelvantorApp.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "core/text/TempDir.h"
#include "device/PortTable.h"
#include "doc/HammerDoc.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Utf8Path.h"
#include "support/ScriptedPrompt.h"
#include "ui/Shell.h"

namespace GuiTest {

namespace fs = std::filesystem;

class CGuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_temp = std::make_unique<CTempDir>();
        m_dir = m_temp->Path();
        fs::create_directories(m_dir / "bin");
        m_programPath = m_dir / "bin" / ("brelvantor" + std::string(Platform::ProgramSuffix()));
        Platform::SetEnv("BRELVANTOR_SETTINGS", Platform::PathToUtf8(m_dir / "brelvantor.settings"));
        Platform::SetEnv("BRELVANTOR_CURVES", Platform::PathToUtf8(m_dir / "curves"));
        Platform::UnsetEnv("BRELVANTOR_PORTS");
    }

    void TearDown() override {
        m_app.reset();
        CShell::SetOpener(nullptr);
        Device::CPortTable::SetCurrent(std::nullopt);
        m_temp.reset();
    }

    CMainFrame& Start(const QStringList& arguments = {}, bool show = false) {
        m_app = std::make_unique<CBrelvantorApp>(
            CBrelvantorApp::SOptions{m_programPath, &m_prompt, m_dir / "brelvantor.settings"});
        const bool started = m_app->InitInstance(CCommandLine::Parse(arguments), show);
        if (!started) throw std::runtime_error("the program did not start");
        return *m_app->MainFrame();
    }

    static void WriteFile(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    std::unique_ptr<CTempDir> m_temp;
    fs::path m_dir;
    fs::path m_programPath;
    CScriptedPrompt m_prompt;
    std::unique_ptr<CBrelvantorApp> m_app;
};

}  // namespace GuiTest
