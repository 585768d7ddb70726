// The settings dialog and the about box: languages offered, format choices,
// what OK stores and reloads.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <cstdio>

#include "GuiTestSupport.h"
#include "ProjectFixture.h"
#include "app/AboutDlg.h"
#include "app/AppSettingsDlg.h"
#include "app/QtTranslations.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "text/FileVersionInfo.h"
#include "text/StringTable.h"
#include "ui/CommandIds.h"
#include "ui/grid/GridView.h"
#include "views/ChildView.h"
#include "views/TabGrid.h"
#include "views/TabSheet.h"

namespace {

using namespace GuiTest;

// Fixture for the settings tests. Each test writes language modules or settings values into the
// test folder before Start. The settings dialog is driven as a modal through WhenModal, or it is
// built directly when only its controls are checked.
class CSettingsTest : public CGuiTest {
  protected:
    void TearDown() override {
        // Drops any language override left by a test before the base teardown runs, so the next
        // test does not begin with this test's texts.
        Text::SetLanguageOverrides(nullptr);
        CGuiTest::TearDown();
    }

    // A language module beside the program with the given product version.
    void WriteModule(const std::string& fileName, const std::string& name, const std::string& version) {
        // The version section decides whether the dialog offers the module, and its InternalName
        // is the entry shown in the language list. Comments and LegalCopyright are what the about
        // box reads once the module is chosen. In the strings section a tab separates each number
        // from its text.
        WriteFile(m_dir / "bin" / fileName,
                  "[Version]\nProductVersion=" + version + "\nFileVersion=" + version +
                      "\nInternalName=" + name + "\nOriginalFileName=" + fileName +
                      "\nComments=Deutsche Oberfläche\nLegalCopyright=(C) Tolvex DE\n"
                      "[Strings]\n62400\t&Datei\n62401\tGerät\n62402\t&Bearbeiten\n62403\t&Hilfe\n"
                      "62410\tProjekt öffnen...\n59521\tMessreihen\n59522\tZusammenfassung\n");
    }

    // The running program's product version as text, so a module written with it counts as
    // matching and is offered.
    static std::string ProgramVersion() {
        return QString::fromStdU16String(Text::CFileVersionInfo::Program().ProductVersion().ToText())
            .toStdString();
    }

    void StoreDTFormat(std::uint32_t value) {
        // The settings file is written before Start so the application reads the value when it
        // starts. The true argument lets OpenKey create the key. The ASSERT only ends this helper,
        // not the calling test.
        Settings::CSettingsStore store(m_dir / "brelvantor.settings");
        auto key = store.OpenKey(u"Software\\Tolvex\\Brelvantor\\Settings", true);
        ASSERT_TRUE(key && key->WriteDword(u"DTFormat", value));
    }

    // Collects the combo box texts in order, so a whole list can be compared in one expectation.
    static QStringList Items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    // Runs the settings command; `choose` sets the dialog's controls, then OK.
    void RunSettings(CMainFrame& frame, const std::function<void(CAppSettingsDlg&)>& choose) {
        // The modal handler is registered before the command runs, because the dialog only exists
        // while OnCommand shows it.
        WhenModal([choose](QWidget* modal) {
            auto* dialog = qobject_cast<CAppSettingsDlg*>(modal);
            // A failed ASSERT here returns from the lambda alone, so OK is never clicked and
            // nothing is applied.
            ASSERT_NE(dialog, nullptr);
            choose(*dialog);
            // Clicking OK is what applies and stores the choices; CancelChangesNothing shows the
            // other button keeps the old values.
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        frame.OnCommand(Cmd::kAppSettings);
    }
};

// Comparing the action pointer lists, not their texts, shows the menu bar was not rebuilt.
// DTFormat stays 0 and no message is shown.
TEST_F(CSettingsTest, OkWithoutChangeDoesNotReloadTheMenu) {
    WriteModule("Brelvantor_DEU.lng", "Deutsch", ProgramVersion());
    CMainFrame& frame = Start();
    const QList<QAction*> before = frame.menuBar()->actions();
    RunSettings(frame, [](CAppSettingsDlg&) {});
    EXPECT_EQ(frame.menuBar()->actions(), before);
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(m_app->AppSettings().DTFormat(), 0u);
    EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(CSettingsTest, LanguageChangeReloadsTheMenuInGerman) {
    WriteModule("Brelvantor_DEU.lng", "Deutsch", ProgramVersion());
    CMainFrame& frame = Start();
    // The software version is set before the language change. After the reload, the menu bar is
    // expected to end with the notice menu as its fifth entry.
    frame.SetSoftwareVersion(CVersion(9, 0, 0, 0));
    const QList<QAction*> before = frame.menuBar()->actions();
    RunSettings(frame, [](CAppSettingsDlg& dialog) {
        // Two entries: English first, then the module under its InternalName.
        ASSERT_EQ(dialog.LanguageList()->count(), 2);
        EXPECT_EQ(dialog.LanguageList()->itemText(1), QStringLiteral("Deutsch"));
        dialog.LanguageList()->setCurrentIndex(1);
    });
    const QList<QAction*> menus = frame.menuBar()->actions();
    EXPECT_NE(menus, before);
    ASSERT_EQ(menus.size(), 5);  // the notice menu is rebuilt at the end
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Gerät"));
    EXPECT_EQ(menus[3]->text(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(frame.Action(Cmd::kOpenProject)->text(), QStringLiteral("Projekt öffnen..."));
    // Labels the module does not carry keep their English text.
    EXPECT_EQ(frame.Action(Cmd::kCopy)->text(), QStringLiteral("Copy\t(Ctrl+C)"));
    // The sheet's first tab takes the module's text too, so the change reaches the view and not
    // only the menus.
    EXPECT_EQ(frame.View()->Sheet()->tabText(0), QStringLiteral("Messreihen"));
    EXPECT_EQ(menus[4]->menu(), frame.NoticeMenu());
    // The stored language file is the module's full path.
    EXPECT_EQ(m_app->AppSettings().LanguageFile(), (m_dir / "bin" / "Brelvantor_DEU.lng").u16string());

    // And back to the program's own language.
    RunSettings(frame, [](CAppSettingsDlg& dialog) {
        // The dialog opens with the current language already selected.
        EXPECT_EQ(dialog.LanguageList()->currentIndex(), 1);
        dialog.LanguageList()->setCurrentIndex(0);
    });
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(frame.View()->Sheet()->tabText(0), QStringLiteral("Series"));
    // Going back to English stores the program's own path as the language file, not an empty
    // value.
    EXPECT_EQ(m_app->AppSettings().LanguageFile(), m_programPath.u16string());
}

// Builds a throwaway button box to read the text Qt gives a standard button under the translators
// installed at that moment.
QString StandardButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

// Qt's own buttons and dialogs speak the chosen language too, from Qt's
// catalogue for it; back in English they are Qt's English again.
TEST_F(CSettingsTest, QtsOwnButtonsFollowTheChosenLanguage) {
    WriteModule("Brelvantor_DEU.lng", "Deutsch", ProgramVersion());
    CMainFrame& frame = Start();
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Yes), QStringLiteral("&Yes"));
    RunSettings(frame, [](CAppSettingsDlg& dialog) { dialog.LanguageList()->setCurrentIndex(1); });
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Yes), QStringLiteral("&Ja"));
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
    RunSettings(frame, [](CAppSettingsDlg& dialog) { dialog.LanguageList()->setCurrentIndex(0); });
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Yes), QStringLiteral("&Yes"));
}

// The shipped module names its language itself, and a start with it chosen
// brings Qt's texts at once.
TEST_F(CSettingsTest, AStartInGermanBringsQtsGermanTexts) {
    const fs::path module = m_dir / "bin" / "Brelvantor_DEU.lng";
    // Copies the shipped module from the source tree byte for byte, so the test runs against the
    // real module.
    std::ifstream in(fs::path(BRELVANTOR_SOURCE_DIR) / "lang" / "Brelvantor_DEU.lng", std::ios::binary);
    WriteFile(module, std::string(std::istreambuf_iterator<char>(in), {}));
    {
        // The store lives only in this block, so it is closed before the application opens the
        // same file.
        Settings::CSettingsStore store(m_dir / "brelvantor.settings");
        auto key = store.OpenKey(u"Software\\Tolvex\\Brelvantor\\Settings", true);
        ASSERT_TRUE(key && key->WriteString(u"LanguageFile", module.u16string()));
    }
    Start();
    ASSERT_TRUE(m_app->AppSettings().IsLanguageModuleLoaded());
    EXPECT_EQ(CQtTranslations::LanguageOf(module), QStringLiteral("de"));
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::No), QStringLiteral("&Nein"));
    // Destroying the application takes Qt's German catalogue away again, and the same button reads
    // English.
    m_app.reset();
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::No), QStringLiteral("&No"));
}

TEST_F(CSettingsTest, ModulesOfAnotherVersionOrUnreadableAreNotOffered) {
    const Text::TModuleVersion program = Text::CFileVersionInfo::Program().ProductVersion();
    const std::string otherMinor =
        std::to_string(program.Major()) + "." + std::to_string(program.Minor() + 1) + ".0.0";
    WriteModule("Brelvantor_FRA.lng", "Francais", otherMinor);
    WriteModule("Brelvantor_ITA.lng", "Italiano", ProgramVersion());
    // An unreadable file and a matching module whose name lacks the program's prefix are not
    // offered either.
    WriteFile(m_dir / "bin" / "Brelvantor_XXX.lng", "not a module\n");
    WriteModule("Other_ESP.lng", "Espanol", ProgramVersion());
    Start();
    CAppSettingsDlg dialog(m_app->AppSettings(), m_programPath, nullptr);
    EXPECT_EQ(Items(dialog.LanguageList()),
              (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
    // With no language stored, English is selected.
    EXPECT_EQ(dialog.LanguageList()->currentIndex(), 0);
}

// A stored DTFormat value with the date and time list indices it is expected to select.
struct SFormatCase {
    std::uint32_t stored;
    int dateIndex;
    int timeIndex;
};

class StoredFormat : public CSettingsTest, public ::testing::WithParamInterface<SFormatCase> {};

TEST_P(StoredFormat, SelectsTheListEntries) {
    StoreDTFormat(GetParam().stored);
    Start();
    CAppSettingsDlg dialog(m_app->AppSettings(), m_programPath, nullptr);
    EXPECT_EQ(Items(dialog.DateList()),
              (QStringList{"MM/dd/yyyy", "dd-MM-yyyy", "dd/MM/yyyy", "dd.MM.yyyy"}));
    EXPECT_EQ(Items(dialog.TimeList()), (QStringList{"h:mm tt", "h:mmt", "H:mm", "HH:mm"}));
    EXPECT_EQ(dialog.DateList()->currentIndex(), GetParam().dateIndex);
    EXPECT_EQ(dialog.TimeList()->currentIndex(), GetParam().timeIndex);
}

// The high byte picks the date entry and the low byte the time entry; 0x0203 selects date 2 and
// time 3. An index past the four entries falls back to 0: 0x0502 gives date 0, while 0x0307 and
// 0x01FF give time 0.
INSTANTIATE_TEST_SUITE_P(Values, StoredFormat,
                         ::testing::Values(SFormatCase{0x0000, 0, 0}, SFormatCase{0x0203, 2, 3},
                                           SFormatCase{0x0502, 0, 2}, SFormatCase{0x0307, 3, 0},
                                           SFormatCase{0x01FF, 1, 0}),
                         [](const auto& info) {
                             // For example, 0x0203 becomes "DTFormat0203". Thirteen characters
                             // with the terminator fit the buffer for any four-digit value.
                             char name[16];
                             std::snprintf(name, sizeof name, "DTFormat%04X",
                                           static_cast<unsigned>(info.param.stored));
                             return std::string(name);
                         });

TEST_F(CSettingsTest, SampleCaptionShowsTheChosenPatterns) {
    Text::TCalendarTime t;
    t.year = 2013;
    t.month = 12;
    t.day = 24;
    t.hour = 17;
    t.minute = 5;
    // Index 3 is dd.MM.yyyy and HH:mm, so 17:05 stays 24-hour. Two spaces follow the colon.
    EXPECT_EQ(CAppSettingsDlg::SampleCaption(3, 3, t), QStringLiteral("Date/Time format:  24.12.2013 17:05"));
    EXPECT_EQ(CAppSettingsDlg::SampleCaption(0, 0, t),
              QStringLiteral("Date/Time format:  12/24/2013 5:05 PM"));
    // The "h:mmt" pattern shortens the marker to one letter, so 17:05 reads 5:05P.
    EXPECT_EQ(CAppSettingsDlg::SampleCaption(1, 1, t), QStringLiteral("Date/Time format:  24-12-2013 5:05P"));
}

TEST_F(CSettingsTest, ResetSelectsTheFirstEntriesAndStoresNothing) {
    WriteModule("Brelvantor_DEU.lng", "Deutsch", ProgramVersion());
    StoreDTFormat(0x0302);
    Start();
    CAppSettingsDlg dialog(m_app->AppSettings(), m_programPath, nullptr);
    dialog.LanguageList()->setCurrentIndex(1);
    // Reset sets the controls only; the stored 0x0302 stays until OK is clicked.
    dialog.findChild<QPushButton*>(QStringLiteral("reset"))->click();
    EXPECT_EQ(dialog.LanguageList()->currentIndex(), 0);
    EXPECT_EQ(dialog.DateList()->currentIndex(), 0);
    EXPECT_EQ(dialog.TimeList()->currentIndex(), 0);
    // Reset also refreshes the sample caption in the group's title.
    EXPECT_TRUE(dialog.SampleGroup()->title().startsWith(QStringLiteral("Date/Time format:  ")));
    EXPECT_EQ(m_app->AppSettings().DTFormat(), 0x0302u);
}

// A new date format is stored and the table shows its dates in it at once.
TEST_F(CSettingsTest, DateFormatChangeIsStoredAndShown) {
    const fs::path project = m_dir / "site.zvh";
    ASSERT_TRUE(GuiFixture::WriteProject(project, 1));
    CMainFrame& frame = Start({QString::fromStdString(project.string())});
    // The model is fetched once, before the change, and read again afterwards.
    QAbstractItemModel* model = frame.View()->SeriesPage()->Table()->model();
    const QString before = model->index(0, 2).data().toString();
    RunSettings(frame, [](CAppSettingsDlg& dialog) {
        dialog.DateList()->setCurrentIndex(3);
        dialog.TimeList()->setCurrentIndex(3);
    });
    // Date index 3 in the high byte and time index 3 in the low byte give 0x0303.
    EXPECT_EQ(m_app->AppSettings().DTFormat(), 0x0303u);
    // A separate store reads the file, so the value is checked on disk and not only in memory.
    Settings::CSettingsStore store(m_dir / "brelvantor.settings");
    auto stored = store.ReadValue(u"Software\\Tolvex\\Brelvantor\\Settings", u"DTFormat");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->number, 0x0303u);
    const QString after = model->index(0, 2).data().toString();
    EXPECT_NE(after, before);
    // The dot is the separator of dd.MM.yyyy, which the cell now uses.
    EXPECT_TRUE(after.contains(QLatin1Char('.'))) << after.toStdString();
}

// The check for updates at start-up is turned off in the dialog, stored as a
// number, shown so when the dialog opens again, and turned back on by Reset.
TEST_F(CSettingsTest, StartupUpdateCheckCanBeTurnedOff) {
    CMainFrame& frame = Start();
    RunSettings(frame, [](CAppSettingsDlg& dialog) {
        EXPECT_TRUE(dialog.StartupCheck()->isChecked());
        EXPECT_EQ(dialog.StartupCheck()->text(), QStringLiteral("Check for updates at start-up"));
        dialog.StartupCheck()->setChecked(false);
    });
    Settings::CSettingsStore store(m_dir / "brelvantor.settings");
    const auto stored = store.ReadValue(u"Software\\Tolvex\\Brelvantor\\Settings", u"UpdateCheckAtStart");
    ASSERT_TRUE(stored);
    // The check is stored as a number (0 for off), not as text.
    EXPECT_EQ(stored->type, Settings::EValueType::Dword);
    EXPECT_EQ(stored->number, 0u);
    // A fresh dialog reads the stored value, so its box starts unchecked.
    CAppSettingsDlg dialog(m_app->AppSettings(), m_programPath, nullptr);
    EXPECT_FALSE(dialog.StartupCheck()->isChecked());
    dialog.findChild<QPushButton*>(QStringLiteral("reset"))->click();
    EXPECT_TRUE(dialog.StartupCheck()->isChecked());
}

TEST_F(CSettingsTest, CancelChangesNothing) {
    CMainFrame& frame = Start();
    // Like RunSettings, but the handler clicks Cancel, so the date change is dropped and DTFormat
    // stays 0.
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CAppSettingsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->DateList()->setCurrentIndex(2);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    frame.OnCommand(Cmd::kAppSettings);
    EXPECT_EQ(m_app->AppSettings().DTFormat(), 0u);
}

TEST_F(CSettingsTest, AboutBoxShowsTheVersionAndTheTextsSource) {
    WriteModule("Brelvantor_DEU.lng", "Deutsch", ProgramVersion());
    Start();
    const Text::CFileVersionInfo& program = Text::CFileVersionInfo::Program();
    const Text::TModuleVersion& v = program.ProductVersion();
    {
        // This dialog is scoped so it is gone before the second one is built.
        CAboutDlg about(m_app->AppSettings(), nullptr);
        EXPECT_EQ(about.VersionLabel()->text(), QStringLiteral("%1.%2").arg(v.parts[0]).arg(v.parts[1]));
        EXPECT_EQ(about.ReleaseLabel()->text(), QString::number(v.parts[2]));
        EXPECT_EQ(about.BuildLabel()->text(), QString::number(v.parts[3]));
        EXPECT_EQ(about.DescriptionLabel()->text(),
                  QString::fromStdU16String(program.Get(u"FileDescription")) + QStringLiteral(" (64-bit)"));
        EXPECT_EQ(about.CommentsLabel()->text(), QString::fromStdU16String(program.Get(u"Comments")));
        EXPECT_EQ(about.CopyrightLabel()->text(), QString::fromStdU16String(program.Get(u"LegalCopyright")));
    }
    // The language file is set directly, without the dialog. The about box then shows the module's
    // Comments and LegalCopyright from WriteModule instead of the program's own.
    m_app->AppSettings().SetLanguageFile((m_dir / "bin" / "Brelvantor_DEU.lng").u16string());
    CAboutDlg about(m_app->AppSettings(), nullptr);
    EXPECT_EQ(about.CommentsLabel()->text(), QStringLiteral("Deutsche Oberfläche"));
    EXPECT_EQ(about.CopyrightLabel()->text(), QStringLiteral("(C) Tolvex DE"));
}

}  // namespace
