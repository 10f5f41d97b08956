// The driver's devmode call on the plug-in's private section.
#pragma once
#include "OemInterface.h"

namespace drvpage {

HRESULT hrOEMDevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) noexcept;

}  // namespace drvpage
