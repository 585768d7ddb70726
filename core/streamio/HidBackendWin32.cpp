// The HID backend on the Windows HID class driver: the device list from
// SetupAPI (the present interfaces of the HID class whose path carries the
// vendor number), feature reports through HidD_GetFeature/HidD_SetFeature, and
// input reports by overlapped ReadFile, so that a read waits no longer than
// asked. The driver wants every report in the device's own length (report
// number included), which its capabilities give; the reports pass through
// buffers of that length so that a caller's shorter or longer one never
// reaches the driver.
#include <windows.h>
// windows.h first: these headers build on its types.
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
}

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <mutex>
#include <vector>

#include "platform/Win32Text.h"
#include "streamio/StreamErrors.h"
#include "streamio/UsbBackend.h"

namespace StreamIO {
namespace {

class CHidDevice : public IHidDevice {
  public:
    CHidDevice(HANDLE handle, HANDLE event, std::size_t featureLength, std::size_t inputLength)
        : m_Handle(handle), m_Event(event), m_Feature(featureLength), m_Input(inputLength) {}
    ~CHidDevice() override { Close(); }

    std::size_t FeatureReportLength() const override { return m_Feature.size(); }
    std::size_t InputReportLength() const override { return m_Input.size(); }

    std::int32_t SetFeature(const std::uint8_t* report, std::size_t length) override {
        std::lock_guard lock(m_FeatureLock);
        if (m_Feature.empty() || length == 0 || length > m_Feature.size()) return kErrInvalidParameter;
        std::fill(std::copy_n(report, length, m_Feature.begin()), m_Feature.end(), std::uint8_t{0});
        if (!::HidD_SetFeature(m_Handle, m_Feature.data(), static_cast<ULONG>(m_Feature.size())))
            return ErrorFromWin32(::GetLastError());
        return kErrNone;
    }

    SUsbIo GetFeature(std::uint8_t* report, std::size_t length) override {
        std::lock_guard lock(m_FeatureLock);
        if (m_Feature.empty() || length == 0) return {0, kErrInvalidParameter};
        std::fill(m_Feature.begin(), m_Feature.end(), std::uint8_t{0});
        m_Feature[0] = report[0];
        if (!::HidD_GetFeature(m_Handle, m_Feature.data(), static_cast<ULONG>(m_Feature.size())))
            return {0, ErrorFromWin32(::GetLastError())};
        // The driver fills the whole report; it does not say how much of it
        // the device sent.
        const std::size_t n = std::min(length, m_Feature.size());
        std::copy_n(m_Feature.begin(), n, report);
        return {n, kErrNone};
    }

    SUsbIo ReadInput(std::uint8_t* report, std::size_t length, std::int32_t ms) override {
        std::lock_guard lock(m_InputLock);
        if (m_Input.empty()) return {0, kErrNotSupported};
        OVERLAPPED ov{};
        ov.hEvent = m_Event;
        if (!::ReadFile(m_Handle, m_Input.data(), static_cast<DWORD>(m_Input.size()), nullptr, &ov)) {
            const DWORD err = ::GetLastError();
            if (err != ERROR_IO_PENDING) return {0, ErrorFromWin32(err)};
            if (::WaitForSingleObject(m_Event, ms < 0 ? INFINITE : static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
                ::CancelIoEx(m_Handle, &ov);
        }
        // After a cancel the read has either ended cancelled or completed the
        // moment before; waiting for its outcome keeps a report that came
        // just then, and leaves no transfer into our buffer behind.
        DWORD got = 0;
        if (!::GetOverlappedResult(m_Handle, &ov, &got, TRUE)) {
            const DWORD err = ::GetLastError();
            return {0, err == ERROR_OPERATION_ABORTED ? kErrTimeout : ErrorFromWin32(err)};
        }
        const std::size_t n = std::min({static_cast<std::size_t>(got), length, m_Input.size()});
        std::copy_n(m_Input.begin(), n, report);
        return {n, kErrNone};
    }

    std::int32_t Close() override {
        std::scoped_lock lock(m_FeatureLock, m_InputLock);
        if (m_Handle == INVALID_HANDLE_VALUE) return kErrNone;
        const bool closed = ::CloseHandle(m_Handle);
        const DWORD err = closed ? ERROR_SUCCESS : ::GetLastError();
        ::CloseHandle(m_Event);
        m_Handle = INVALID_HANDLE_VALUE;
        m_Event = nullptr;
        return closed ? kErrNone : ErrorFromWin32(err);
    }

  private:
    HANDLE m_Handle;
    HANDLE m_Event;  // manual reset, for the overlapped reads
    std::mutex m_FeatureLock;
    std::mutex m_InputLock;
    std::vector<std::uint8_t> m_Feature;
    std::vector<std::uint8_t> m_Input;
};

// The device interface path in a detail record of `size` bytes: the driver
// ends it with a zero, which is looked for inside the record only.
std::string DevicePathOf(const SP_DEVICE_INTERFACE_DETAIL_DATA_W& detail, DWORD size) {
    const std::size_t offset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    if (size <= offset) return {};
    const std::size_t room = (size - offset) / sizeof(WCHAR);
    return Platform::Utf8FromWide(std::wstring_view(detail.DevicePath, ::wcsnlen(detail.DevicePath, room)));
}

class CHidBackend : public IHidBackend {
  public:
    std::vector<std::string> List(std::uint16_t vendor) override {
        std::vector<std::string> paths;
        GUID hid;
        ::HidD_GetHidGuid(&hid);
        const HDEVINFO set =
            ::SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE) return paths;  // no HID class here: no devices
        for (DWORD i = 0;; ++i) {
            SP_DEVICE_INTERFACE_DATA data{};
            data.cbSize = sizeof data;
            if (!::SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &data)) break;  // the end, or none
            DWORD size = 0;
            ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
            if (size <= offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) || size > 65536) continue;
            // DWORD elements: the record's own alignment.
            std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            if (!::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) continue;
            std::string path = DevicePathOf(*detail, size);
            if (HidPathHasVendor(path, vendor)) paths.push_back(std::move(path));
        }
        ::SetupDiDestroyDeviceInfoList(set);
        return paths;
    }

    std::unique_ptr<IHidDevice> Open(const std::string& path, std::int32_t& code) override {
        const HANDLE handle = ::CreateFileW(Platform::WideFromUtf8(path).c_str(),
                                            GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD err = ::GetLastError();
            // A device path whose folder is missing names no device, as on
            // Linux, where both are "no such file".
            code = err == ERROR_PATH_NOT_FOUND ? kErrNotFound : ErrorFromWin32(err);
            return nullptr;
        }
        // Something that opens but has no HID capabilities is no HID device.
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        HIDP_CAPS caps{};
        const bool hid = ::HidD_GetPreparsedData(handle, &preparsed);
        const bool known = hid && ::HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS;
        if (hid) ::HidD_FreePreparsedData(preparsed);
        if (!known) {
            ::CloseHandle(handle);
            code = kErrNotSupported;
            return nullptr;
        }
        const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!event) {
            code = ErrorFromWin32(::GetLastError());
            ::CloseHandle(handle);
            return nullptr;
        }
        code = kErrNone;
        return std::make_unique<CHidDevice>(handle, event, caps.FeatureReportByteLength,
                                            caps.InputReportByteLength);
    }
};

}  // namespace

std::shared_ptr<IHidBackend> MakeHidBackend() {
    return std::make_shared<CHidBackend>();
}

}  // namespace StreamIO
