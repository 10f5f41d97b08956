// What a screen reader reads of a control: the accessible object the
// system gives for its window (standard controls get theirs from the
// system; a window that answers WM_GETOBJECT gives its own).
#pragma once
#include <windows.h>

#include <oleacc.h>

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

}  // namespace setuptest
