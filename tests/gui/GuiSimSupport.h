#pragma once
// The window on the simulated hammer: serial port 1 on the simulator's
// pseudo-terminal, as the device tests have it (a POSIX-only harness; under
// Windows the programs reach the simulator through a Wine COM port instead).
#include "GuiTestSupport.h"
#include "core/device/E2eSupport.h"

namespace GuiTest {

using E2e::CSimLine;
using E2e::LoadState;
using E2e::StatePath;

// Points serial port 1 at the simulated hammer.
inline void UsePort(const CSimLine& line, unsigned number = 1) {
    Device::CPortTable::SetCurrent(Device::CPortTable::Parse(std::to_string(number) + "=" + line.Path()));
}

// The window with serial port 1 on the simulated hammer's pty; whenever it
// connects, the search wizard is driven by `wizard`.
class CSimHammerTest : public CGuiTest {
  protected:
    CMainFrame& StartWith(const CSimLine& line) {
        UsePort(line);
        CMainFrame& frame = Start();
        frame.Connection().SetWizardRunner(std::ref(wizard));
        return frame;
    }

    // From now on the hammer answers every application request with a
    // device error, as one that has stopped serving the program does.
    static void AnswerWithDeviceErrors(CSimLine& line) {
        Sim::SSimFaults faults;
        faults.DeviceError = 3;
        line.Hammer().SetFaults(faults);
    }

    SWizardScript wizard;
};

}  // namespace GuiTest
