// The device commands against the simulated hammer on a pseudo-terminal: the
// wizard is driven as a user would, the hammer answers over a real serial line.
#include "GuiSimSupport.h"
#include "ProjectFixture.h"
#include "app/ProgressDlg.h"
#include "device/VantrelDevice.h"
#include "model/CurveStore.h"
#include "ui/CommandIds.h"

namespace {

using namespace GuiTest;

// Tests on the simulated hammer that also record each percentage the progress dialog reports and
// count the curve files written.
class CDeviceTest : public CSimHammerTest {
  protected:
    // The window on the simulated hammer, with the progress it shows recorded.
    CMainFrame& StartWith(CSimLine& line) {
        // Replaces the base StartWith for this fixture so that every test records progress from
        // the start; the lambda captures this, so progress lives as long as the fixture.
        CMainFrame& frame = CSimHammerTest::StartWith(line);
        QObject::connect(frame.ProgressDialog(), &CProgressDlg::positionChanged,
                         [this](int percent) { progress.push_back(percent); });
        return frame;
    }

    // The error_code overload makes a missing curves folder count as zero files instead of
    // throwing; only .zvc files count.
    int CurveFiles() const {
        int n = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_dir / "curves", ec))
            if (entry.path().extension() == ".zvc") ++n;
        return n;
    }

    std::vector<int> progress;
};

TEST_F(CDeviceTest, DownloadBringsTheHammersSeriesIntoTheProject) {
    CSimLine line(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(line);
    frame.OnCommand(Cmd::kDownloadAll);

    EXPECT_EQ(wizard.runs, 1);
    EXPECT_EQ(wizard.devicesFound, 1);
    EXPECT_TRUE(m_prompt.shown.empty());
    ASSERT_TRUE(frame.Connection().IsConnected());
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 4);
    EXPECT_EQ(frame.Doc().OriginalData().GetCount(), 4);
    EXPECT_TRUE(frame.Doc().IsModified());
    EXPECT_EQ(frame.Doc().WorkingData().GetImpactCounter(0), 30501);
    // Progress starts at 5, ends at 100 and never falls; is_sorted allows repeated values.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 5);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FALSE(frame.ProgressDialog()->isVisible());
    // After a download the keep-alive timer runs every 5000 ms and the hammer's clock has been
    // set.
    EXPECT_TRUE(frame.KeepAliveTimer().isActive());
    EXPECT_EQ(frame.KeepAliveTimer().interval(), 5000);
    EXPECT_TRUE(line.Hammer().GetState().ClockSet);
    // The two filled slots C1 and C2 are registered and kept as curve files.
    EXPECT_TRUE(CCurveStore::Instance().HasCurve(50));
    EXPECT_TRUE(CCurveStore::Instance().HasCurve(51));
    // Two curves are registered and two files written, one for each filled slot.
    EXPECT_FALSE(CCurveStore::Instance().HasCurve(52));
    EXPECT_EQ(CurveFiles(), 2);
    EXPECT_TRUE(frame.IsCommandEnabled(Cmd::kDisconnect));

    // A second download uses the connected hammer: no wizard, no second copy of
    // the curve files. The unsaved download is not wanted.
    m_prompt.answers = {Text::MsgResult::No};
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(wizard.runs, 1);
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{59399}));
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 4);
    EXPECT_EQ(CurveFiles(), 2);

    // The project can be saved and opened again.
    const fs::path saved = m_dir / "download.zvh";
    // The save dialog's answer is taken from m_prompt.files.
    m_prompt.files = {saved};
    frame.OnCommand(Cmd::kSaveProjectAs);
    EXPECT_FALSE(frame.Doc().IsModified());
    frame.OnCommand(Cmd::kCloseProject);
    ASSERT_EQ(frame.Doc().WorkingData().GetCount(), 0);
    ASSERT_TRUE(frame.Doc().OpenProject(saved));
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 4);

    // The window closes and says goodbye to the hammer.
    const auto linkOffs = line.Hammer().GetState().LinkOffCount;
    // Closing the window and exiting the application must send the hammer at least one more
    // link-off.
    frame.close();
    m_app->ExitInstance();
    EXPECT_GT(line.Hammer().GetState().LinkOffCount, linkOffs);
}

// An empty hammer shows one message, keeps the connection, leaves the document unmodified, starts
// no keep-alive and leaves the title bare.
TEST_F(CDeviceTest, EmptyHammerSaysSoAndKeepsTheConnection) {
    CSimLine line(LoadState("empty.json"));
    CMainFrame& frame = StartWith(line);
    // The message comes once the progress dialog has gone.
    bool progressShownWithMessage = true;
    // The flag starts true and takes the progress dialog's visibility when the message appears, so
    // it ends false only if that dialog was already hidden; the message id check shows the
    // callback ran.
    m_prompt.onShow = [&](const Text::SMessage&) { progressShownWithMessage = frame.ProgressDialog()->isVisible(); };
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{59546}));
    EXPECT_FALSE(progressShownWithMessage);
    EXPECT_TRUE(frame.Connection().IsConnected());
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 0);
    EXPECT_FALSE(frame.Doc().IsModified());
    EXPECT_FALSE(frame.KeepAliveTimer().isActive());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("TOLVEX BRELVANTOR"));
}

// Each case injects one simulator fault and says whether the connection should survive it.
struct SFailedDownloadCase {
    const char* name;
    Sim::SSimFaults faults;
    bool staysConnected;
};

Sim::SSimFaults Refused() {
    Sim::SSimFaults f;
    f.RefuseDownload = true;
    return f;
}
Sim::SSimFaults UnknownFormat() {
    Sim::SSimFaults f;
    f.FormatByte = 2;
    return f;
}
Sim::SSimFaults BadCheck() {
    Sim::SSimFaults f;
    f.BadCheck = true;
    return f;
}

// All three faults show the same message and leave the document empty; only the unknown format
// byte keeps the link.
const SFailedDownloadCase kFailedCases[] = {
    {"Refused", Refused(), false},
    {"BadCheckValue", BadCheck(), false},
    // A format this program does not know yet keeps the hammer connected.
    {"UnknownFormatByte", UnknownFormat(), true},
};

class FailedDownload : public CDeviceTest, public ::testing::WithParamInterface<SFailedDownloadCase> {};

TEST_P(FailedDownload, ReportsAndDecidesAboutTheConnection) {
    const SFailedDownloadCase& c = GetParam();
    CSimLine line(LoadState("new-format-L.json"), c.faults);
    CMainFrame& frame = StartWith(line);
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{59606}));
    EXPECT_EQ(frame.Connection().IsConnected(), c.staysConnected);
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 0);
    EXPECT_FALSE(frame.Doc().IsModified());
    EXPECT_FALSE(frame.KeepAliveTimer().isActive());
    EXPECT_FALSE(frame.ProgressDialog()->isVisible());
    // A dropped connection must have sent at least one link-off.
    if (!c.staysConnected) {
        EXPECT_GE(line.Hammer().GetState().LinkOffCount, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedDownload, ::testing::ValuesIn(kFailedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A hammer whose state lacks download support shows one message and is disconnected, leaving the
// document unmodified.
TEST_F(CDeviceTest, HammerWithoutDownloadSupportIsDisconnected) {
    CSimLine line(LoadState("no-download.json"));
    CMainFrame& frame = StartWith(line);
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{59442}));
    EXPECT_FALSE(frame.Connection().IsConnected());
    EXPECT_FALSE(frame.Doc().IsModified());
}

// The document holds two unsaved series, so the download first asks whether to save; Cancel stops
// before the wizard, so nothing connects and the series stay.
TEST_F(CDeviceTest, CancelAtTheSaveQuestionConnectsNothing) {
    CSimLine line(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(line);
    frame.Doc().TakeOverDownload(GuiFixture::MakeSeries(2));
    m_prompt.answers = {Text::MsgResult::Cancel};
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{59399}));
    EXPECT_EQ(wizard.runs, 0);
    EXPECT_FALSE(frame.Connection().IsConnected());
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 2);
    EXPECT_TRUE(frame.Doc().IsModified());
}

TEST_F(CDeviceTest, KeepAliveDropsTheHammerWhenItGoesAway) {
    // The line is held in a unique_ptr so it can be destroyed mid-test.
    auto line = std::make_unique<CSimLine>(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(*line);
    frame.OnCommand(Cmd::kDownloadAll);
    ASSERT_TRUE(frame.KeepAliveTimer().isActive());

    // A tick while the hammer answers changes nothing.
    frame.OnKeepAliveTick();  // the hammer answers
    EXPECT_TRUE(frame.Connection().IsConnected());
    EXPECT_TRUE(frame.KeepAliveTimer().isActive());

    line.reset();  // the simulator ends: its terminal is gone
    // With the simulator and its terminal gone, one tick drops the connection, stops the timer and
    // disables Disconnect.
    frame.OnKeepAliveTick();
    EXPECT_FALSE(frame.Connection().IsConnected());
    EXPECT_FALSE(frame.KeepAliveTimer().isActive());
    EXPECT_FALSE(frame.IsCommandEnabled(Cmd::kDisconnect));
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 4);  // the downloaded series stay
}

// For each answer to the delete question: the message ids expected, and whether the hammer's
// series are gone.
struct SDeleteCase {
    const char* name;
    Text::MsgResult answer;
    std::vector<unsigned> shown;
    bool deleted;
};

const SDeleteCase kDeleteCases[] = {
    {"Yes", Text::MsgResult::Yes, {59518, 59512}, true},
    {"No", Text::MsgResult::No, {59518}, false},
    {"Cancel", Text::MsgResult::Cancel, {59518}, false},
};

class DeleteAll : public CDeviceTest, public ::testing::WithParamInterface<SDeleteCase> {};

// Only Yes shows the second message and empties the hammer; in every case the connection stays and
// the project is not modified.
TEST_P(DeleteAll, OnlyYesDeletesTheHammersSeries) {
    const SDeleteCase& c = GetParam();
    CSimLine line(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(line);
    m_prompt.answers = {c.answer};
    frame.OnCommand(Cmd::kDeleteAll);
    EXPECT_EQ(m_prompt.ShownIds(), c.shown);
    EXPECT_EQ(line.Hammer().GetState().Series.empty(), c.deleted);
    EXPECT_TRUE(frame.Connection().IsConnected());
    EXPECT_FALSE(frame.Doc().IsModified());
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAll, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDeviceTest, DeleteAllThatTheHammerRefusesIsReported) {
    Sim::SSimFaults faults;
    // The simulator answers with a device error, so after Yes a second message reports the refusal
    // and the hammer keeps its series.
    faults.DeviceError = 0xF5;
    CSimLine line(LoadState("new-format-L.json"), faults);
    CMainFrame& frame = StartWith(line);
    m_prompt.answers = {Text::MsgResult::Yes};
    frame.OnCommand(Cmd::kDeleteAll);
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{59518, 59403}));
    EXPECT_FALSE(line.Hammer().GetState().Series.empty());
}

TEST_F(CDeviceTest, DeleteAllWithoutAHammerDeletesNothing) {
    CSimLine line(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(line);
    // Port 1 is pointed at a path that does not exist, so the search finds no device and the
    // command's own message follows the search's.
    Device::CPortTable::SetCurrent(Device::CPortTable::Parse("1=" + (m_dir / "no-such-port").string()));
    frame.OnCommand(Cmd::kDeleteAll);
    // The wizard found nothing and asked to retry (Cancel), then the command says why.
    EXPECT_EQ(m_prompt.ShownIds(), (std::vector<unsigned>{21046, 59513}));
    EXPECT_EQ(wizard.devicesFound, 0);
    EXPECT_FALSE(line.Hammer().GetState().Series.empty());
}

TEST_F(CDeviceTest, DisconnectSwitchesTheLinkOff) {
    CSimLine line(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(line);
    frame.OnCommand(Cmd::kDownloadAll);
    ASSERT_TRUE(frame.Connection().IsConnected());
    const auto linkOffs = line.Hammer().GetState().LinkOffCount;
    // A disconnect sends exactly one link-off and stops the keep-alive timer.
    frame.OnCommand(Cmd::kDisconnect);
    EXPECT_FALSE(frame.Connection().IsConnected());
    EXPECT_FALSE(frame.KeepAliveTimer().isActive());
    EXPECT_EQ(line.Hammer().GetState().LinkOffCount, linkOffs + 1);
}

// A firmware check is made once per connection and kept over a lost hammer,
// until a disconnect discards it.
TEST_F(CDeviceTest, FirmwareCheckLivesUntilDisconnect) {
    // The check only counts its Stop calls through a reference to the test's counter; the factory
    // counts how often a check is made.
    struct CCheck : IFirmwareCheck {
        explicit CCheck(int& stops) : m_stops(stops) {}
        void Stop() override { ++m_stops; }
        int& m_stops;
    };
    auto line = std::make_unique<CSimLine>(LoadState("new-format-L.json"));
    CMainFrame& frame = StartWith(*line);
    int made = 0;
    int stops = 0;
    frame.Connection().SetFirmwareCheckFactory([&](Device::CVantrelDevice&) {
        ++made;
        return std::make_unique<CCheck>(stops);
    });
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(made, 1);
    // Losing the hammer disconnects but keeps the check, unstopped.
    line.reset();
    frame.OnKeepAliveTick();
    EXPECT_FALSE(frame.Connection().IsConnected());
    EXPECT_TRUE(frame.Connection().HasFirmwareCheck());
    EXPECT_EQ(stops, 0);

    line = std::make_unique<CSimLine>(LoadState("new-format-L.json"));
    // A fresh simulator is put on the port; No answers the unsaved-download question, and the
    // wizard runs a second time.
    UsePort(*line);
    m_prompt.answers = {Text::MsgResult::No};
    frame.OnCommand(Cmd::kDownloadAll);
    EXPECT_EQ(wizard.runs, 2);
    EXPECT_EQ(made, 1);  // the kept check is not made again
    // Disconnect stops the kept check once and drops it.
    frame.OnCommand(Cmd::kDisconnect);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(frame.Connection().HasFirmwareCheck());
}

}  // namespace
