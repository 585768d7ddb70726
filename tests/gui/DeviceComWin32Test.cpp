// The desktop program's device jobs through a real Windows COM port: the
// download and a curve's upload. The wrapper (tests/wine/gui_e2e.sh) runs the
// Linux simulator on a pseudo-terminal that the Wine prefix names COM1 and
// tells the port here; run alone, the test has no hammer and is skipped.
#include <QLabel>

#include "GuiTestSupport.h"
#include "model/CurveStore.h"
#include "platform/Environment.h"
#include "tools/curves/UploadCurveDlg.h"
#include "ui/CommandIds.h"

namespace {

using namespace GuiTest;

class CDeviceComTest : public CGuiTest {
  protected:
    void SetUp() override {
        CGuiTest::SetUp();
        const auto port = Platform::GetNonEmptyEnv("BRELVANTOR_TEST_COM_PORT");
        if (!port)
            GTEST_SKIP() << "no simulated hammer on a COM port (tests/wine/gui_e2e.sh provides one)";
        Device::CPortTable::SetCurrent(Device::CPortTable::Parse("1=" + *port));
    }

    SWizardScript wizard;
};

TEST_F(CDeviceComTest, DownloadSaveAndOpenUnderAnUmlautName) {
    CMainFrame& frame = Start();
    frame.Connection().SetWizardRunner(std::ref(wizard));
    frame.OnCommand(Cmd::kDownloadAll);

    EXPECT_EQ(wizard.runs, 1);
    EXPECT_EQ(wizard.devicesFound, 1);
    EXPECT_TRUE(m_prompt.shown.empty());
    ASSERT_TRUE(frame.Connection().IsConnected());
    ASSERT_EQ(frame.Doc().WorkingData().GetCount(), 4);
    EXPECT_EQ(frame.Doc().WorkingData().GetImpactCounter(0), 30501);
    // The filled slots C1 and C2 came along as curves.
    EXPECT_TRUE(CCurveStore::Instance().HasCurve(50));
    EXPECT_TRUE(CCurveStore::Instance().HasCurve(51));

    const fs::path folder = m_dir / Platform::PathFromUtf8("J\u00fcrgen");
    fs::create_directories(folder);
    const fs::path saved = folder / Platform::PathFromUtf8("Br\u00fccke.zvh");
    m_prompt.files = {saved};
    frame.OnCommand(Cmd::kSaveProjectAs);
    EXPECT_FALSE(frame.Doc().IsModified());
    EXPECT_TRUE(fs::is_regular_file(saved));
    frame.OnCommand(Cmd::kCloseProject);
    ASSERT_EQ(frame.Doc().WorkingData().GetCount(), 0);
    ASSERT_TRUE(frame.Doc().OpenProject(saved));
    EXPECT_EQ(frame.Doc().WorkingData().GetCount(), 4);
    EXPECT_EQ(frame.Doc().GetPath(), saved);
    frame.OnCommand(Cmd::kDisconnect);
}

// A curve for type L into the empty slot C3, then read back from the hammer by
// a dialog opened afresh. The simulator's state is the wrapper's, so the test
// leaves C3 as it found it only in that run's hammer.
TEST_F(CDeviceComTest, ACurveUploadedReachesTheHammersSlot) {
    CMainFrame& frame = Start();
    frame.Connection().SetWizardRunner(std::ref(wizard));
    TConvCust curve;
    curve.SetName8("Bridge");
    curve.Flags = 0x0A;  // type L, valid
    curve.Kind = kCurvePolynomial;
    curve.QMin = 20;
    curve.QMax = 60;
    curve.B = 0.01f;
    curve.C = 0.9f;
    curve.D = -5.0f;
    {
        CUploadCurveDlg dialog(curve, frame.Connection(), m_prompt, &frame);
        ASSERT_TRUE(dialog.Open());
        EXPECT_EQ(dialog.SlotContent(2)->text(), QStringLiteral("[Empty]"));
        dialog.UploadInto(2);
        EXPECT_TRUE(m_prompt.shown.empty());
    }
    CUploadCurveDlg again(curve, frame.Connection(), m_prompt, &frame);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.SlotContent(2)->text(), QStringLiteral("Bridge"));
    EXPECT_EQ(again.SlotContent(0)->text(), QStringLiteral("Tunnel T1"));
    frame.OnCommand(Cmd::kDisconnect);
}

}  // namespace
