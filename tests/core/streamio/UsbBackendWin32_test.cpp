// The Windows backends (libusb on WinUSB, the HID class driver through
// SetupAPI) on a machine without the maker's devices: both lists are empty
// without an error, and a HID device interface path of the maker's that is not
// present is not found, on both channels.
#include <gtest/gtest.h>

#include "streamio/FileException.h"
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
