// What a screen reader reads of a control: the accessible object the
// system gives for its window (standard controls get theirs from the
// system; a window that answers WM_GETOBJECT gives its own).
#pragma once
#include <windows.h>

#include <oleacc.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace setuptest {

struct TAccessible {
    std::wstring name;
    long role = 0;  // ROLE_SYSTEM_...
    std::wstring value;
};

inline std::optional<TAccessible> ReadAccessible(HWND control) {
    // The calling thread needs COM; a second initialisation only counts up.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<TAccessible> read;
    IAccessible* object = nullptr;
    if (SUCCEEDED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                               reinterpret_cast<void**>(&object)))) {
        VARIANT self;
        ::VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        TAccessible a;
        BSTR text = nullptr;
        if (object->get_accName(self, &text) == S_OK && text) a.name = text;
        ::SysFreeString(std::exchange(text, nullptr));
        if (object->get_accValue(self, &text) == S_OK && text) a.value = text;
        ::SysFreeString(text);
        VARIANT role;
        ::VariantInit(&role);
        if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) a.role = role.lVal;
        ::VariantClear(&role);
        object->Release();
        read = a;
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return read;
}

// What a screen reader reads of every control the keyboard reaches in a
// window (visible, enabled, a tab stop), by control identifier.
inline std::map<int, TAccessible> ReadTabStops(HWND window) {
    std::map<int, TAccessible> read;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) != (WS_TABSTOP | WS_VISIBLE)) continue;
        read[::GetDlgCtrlID(child)] = ReadAccessible(child).value_or(TAccessible{});
    }
    return read;
}

}  // namespace setuptest
