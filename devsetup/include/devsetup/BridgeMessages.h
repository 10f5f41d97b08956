// The two window messages by which the 64-bit bridge reports an install it
// ran through the device-install library to the installer's window.
#pragma once
#include <windows.h>

namespace devsetup {

// The install failed; lParam is the library's last install error code
// (0 when the library could not be loaded or has no install entry).
inline constexpr UINT WM_INSTALL_FAILED = WM_USER + 1;  // $0401
// The install succeeded; lParam is the library's last install error code.
inline constexpr UINT WM_INSTALL_SUCCEEDED = WM_USER + 2;  // $0402

}  // namespace devsetup
