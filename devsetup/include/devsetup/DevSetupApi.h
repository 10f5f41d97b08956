// The device-install library's exports as its callers load them by name:
// __stdcall, undecorated names, 8-bit strings in the system ANSI code page.
#pragma once
#include <windows.h>

namespace devsetup {

using SetDebugModeFn = void(WINAPI*)(BOOL on);
using ShowErrorCodeFn = void(WINAPI*)(BOOL on);
using LastInstallErrorCodeFn = DWORD(WINAPI*)();
using EnableRootIDFn = void(WINAPI*)(BOOL on);
using RefreshHWFn = void(WINAPI*)();
// wanted hardware ID; found hardware ID (260 bytes, may be null); found instance ID (260 bytes)
using FuncFindExistDeviceFn = BOOL(WINAPI*)(LPCSTR wantedHwid, LPSTR foundHwid, LPSTR foundInstanceId);
// 0 when a present device got the driver, else the system error code
using DevSetup_IsInlineDeviceExistFn = DWORD(WINAPI*)(HWND owner, LPCSTR hwid, LPCSTR infPath, DWORD installFlags);
// 0 installed, 1 installed and a restart is needed, 2 failed, -1 no function driver
using FuncDevSetupFn = int(WINAPI*)(LPCSTR infPath, LPCSTR hwid, LPCSTR portName, HWND owner);
// the older name of FuncDevSetup, same arguments
using DevSetupFn = FuncDevSetupFn;
using DevSetup_RegistryInfFn = BOOL(WINAPI*)(LPCSTR infPath, LPCSTR sourceMedia, LPSTR oemInfName, DWORD capacity);

// Size of the out buffers the callers hand to FuncFindExistDevice.
inline constexpr DWORD kFoundBufferSize = 260;

// Results of FuncDevSetup.
inline constexpr int kDevSetupInstalled = 0;
inline constexpr int kDevSetupRestart = 1;
inline constexpr int kDevSetupFailed = 2;
inline constexpr int kDevSetupNoFunctionDriver = -1;

}  // namespace devsetup
