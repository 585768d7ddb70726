// The Windows backends (libusb on WinUSB, the HID class driver through
// SetupAPI) on a machine without the maker's devices: both lists are empty
// without an error, a HID device interface path of the maker's that is not
// present is not found, on both channels, and the HID devices that are there
// (Wine's own) open and time out as the maker's would.
#include <gtest/gtest.h>

#include "streamio/FileException.h"
#include "streamio/HidReport.h"
#include "streamio/StreamErrors.h"
#include "streamio/UsbBackend.h"
#include "streamio/UsbHostProbe.h"
#include "streamio/UsbHostProbeManager.h"
#include "streamio/UsbHostStream.h"

using namespace StreamIO;

TEST(UsbOnWindows, NoDeviceIsListedAndAnAbsentOneIsNotFound) {
    SetUsbHostBackend(nullptr);
    CUsbHostProbeManager::Instance().SetBackend(nullptr);
    EXPECT_TRUE(ListUsbHostDevices().empty());
    EXPECT_TRUE(ListUsbProbeDevices().empty());
    EXPECT_TRUE(MakeHidBackend()->List(kUsbVendorTolvex).empty());

    const std::string absent =
        "HID:\\\\?\\hid#vid_2f9c&pid_0101#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    CUsbHostProbeControl control;
    CUsbHostProbeData data;
    for (CIoStream* stream : {static_cast<CIoStream*>(&control), static_cast<CIoStream*>(&data)}) {
        try {
            stream->Open(absent, kOpenRead | kOpenWrite);
            ADD_FAILURE() << "opened";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.Code(), kErrNotFound);
        }
        EXPECT_FALSE(stream->IsOpen());
    }
    EXPECT_EQ(CUsbHostProbeManager::Instance().Find(absent.substr(4)), nullptr);
}

// Wine presents a virtual mouse and keyboard as HID devices of a vendor
// number of its own: real devices for the HID class calls, found through the
// same list and opened the same way as the maker's, though they speak none of
// its reports and, without a display, send nothing. A Windows PC has none of
// them, and the test is skipped there.
constexpr std::uint16_t kWineVirtualVendor = 0x845e;

TEST(UsbOnWindows, AnIdleHidDeviceOpensAndItsReadsRunOutOfTime) {
    CUsbHostProbeManager::Instance().SetBackend(nullptr);
    const std::vector<std::string> paths = MakeHidBackend()->List(kWineVirtualVendor);
    if (paths.empty()) GTEST_SKIP() << "no virtual HID device of Wine's here";
    std::string withInput;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(HidPathHasVendor(path, kWineVirtualVendor));
        std::int32_t code = -1;
        auto device = MakeHidBackend()->Open(path, code);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(code, kErrNone);
        // The lengths are the device's own; a read of one report waits its
        // time and is then cancelled, leaving the device usable.
        std::vector<std::uint8_t> report(device->InputReportLength());
        for (int i = 0; i < 2 && !report.empty(); ++i) {
            const SUsbIo io = device->ReadInput(report.data(), report.size(), 30);
            EXPECT_EQ(io.code, kErrTimeout);
            EXPECT_EQ(io.count, 0u);
        }
        if (device->InputReportLength() > kHidDataHeader) withInput = path;
        EXPECT_EQ(device->Close(), kErrNone);
        EXPECT_EQ(device->Close(), kErrNone);
    }
    if (withInput.empty()) return;

    // Through the data channel: nothing comes within the read time-out.
    CUsbHostProbeData data;
    ASSERT_TRUE(data.Open("HID:" + withInput, kOpenRead));
    data.SetTimeouts(60, 60);
    std::uint8_t bytes[4];
    EXPECT_EQ(data.Read(bytes, sizeof bytes), 0u);
    EXPECT_EQ(data.GetLastError(), kErrTimeout);
    data.Close();
    EXPECT_EQ(CUsbHostProbeManager::Instance().Find(withInput), nullptr);
}
