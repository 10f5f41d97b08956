// The installer's private window messages, counted from WM_APP so that they
// never meet a system, control or WM_USER-based message. Every private
// message of the installer is declared here.
//
// The bridge's two result messages are not private to the installer: the
// device-install library's interface declares them (WM_USER + 1 and + 2)
// for the bridge and the installer's main window alike.
#pragma once
#include <windows.h>

#include "devsetup/BridgeMessages.h"

namespace ui {

using devsetup::WM_INSTALL_FAILED;
using devsetup::WM_INSTALL_SUCCEEDED;

enum : UINT {
    // The window layer's own.
    WM_APP_FORM_CREATE = WM_APP,  // runs the form's create handler inside its window procedure
    WM_APP_INVOKE,                // lParam: a std::function<void()>* the sender keeps and waits for (SendMessage)
    WM_APP_POSTED,                // lParam: a std::function<void()>* the receiver takes over and frees (PostMessage)
};

}  // namespace ui
