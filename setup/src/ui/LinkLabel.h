// Labels that act as links (the document links of a window): Tab reaches
// them, Enter and Space press them as a click does (STN_CLICKED to the
// parent), they show a focus rectangle while they have the focus, and a
// screen reader is told they are links: the system's own reading of the
// label (name, state, place) with the role of a link.
#pragma once
#include <windows.h>

namespace ui {

// `label` is a static control with SS_NOTIFY and WS_TABSTOP.
void MakeLinkLabel(HWND label);

}  // namespace ui
