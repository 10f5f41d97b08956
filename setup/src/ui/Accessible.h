// What a screen reader is told of a control beyond what the system reads
// from it: a control answers WM_GETOBJECT with the system's own object for
// it, changed only where the control says so (a link's role, a list's
// name from the caption that labels it on screen). Nothing of it is loaded
// before a screen reader first asks.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace ui {

struct TAccessibleOverride {
    long role = 0;                       // ROLE_SYSTEM_...; 0: the system's
    DWORD addedState = 0;                // STATE_SYSTEM_... added to the system's
    std::function<std::wstring()> name;  // asked each time; empty: the system's
};

void OverrideAccessible(HWND control, TAccessibleOverride override);

// Names the control after the window that labels it on screen (a caption
// above a list, a label before a box), as the eye does: the label's text
// at the time of asking, without its access-key marker and trailing colon.
void NameAfter(HWND control, HWND label);

// A caption as a name: "(&P)" and "&" markers gone, no trailing colon or space.
std::wstring NameOfCaption(std::wstring caption);

}  // namespace ui
