// 64-bit bridge program.
#include <windows.h>

int wmain() { return 0; }
