// USB printer support library.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" BOOL WINAPI USBPrintRefresh() { return FALSE; }
extern "C" BOOL WINAPI GetUSBHWID(char*, DWORD) { return FALSE; }
