// SetupAPI device-information lists, owned and destroyed exactly once.
#pragma once
#include <windows.h>
#include <setupapi.h>

#include "win/Handle.h"

namespace win {

namespace traits {
inline void destroyDeviceInfoList(HDEVINFO h) noexcept { ::SetupDiDestroyDeviceInfoList(h); }
}  // namespace traits

// SetupDiGetClassDevs and SetupDiCreateDeviceInfoList: empty is INVALID_HANDLE_VALUE.
using DeviceInfoList = UniqueHandle<traits::InvalidEmpty<traits::destroyDeviceInfoList>>;

}  // namespace win
