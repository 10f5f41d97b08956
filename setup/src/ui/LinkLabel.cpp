// Link labels: keys, focus and the accessible object of a link.
#include "ui/LinkLabel.h"

#include <commctrl.h>
#include <oleacc.h>

#include "win/Process.h"

namespace ui {
namespace {

using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);

// Loaded when a screen reader first asks (nothing of it at start-up) and
// kept for the life of the process: the objects handed out live in it.
struct TAccessibilityCalls {
    win::Library accessibility = win::LoadSystemLibrary(L"oleacc.dll");
    win::Library com = win::LoadSystemLibrary(L"ole32.dll");
    CreateStdAccessibleObjectFn createStandard =
        accessibility ? win::GetProc<CreateStdAccessibleObjectFn>(accessibility.get(), "CreateStdAccessibleObject")
                      : nullptr;
    LresultFromObjectFn lresultFromObject =
        accessibility ? win::GetProc<LresultFromObjectFn>(accessibility.get(), "LresultFromObject") : nullptr;
    CoInitializeExFn coInitializeEx = com ? win::GetProc<CoInitializeExFn>(com.get(), "CoInitializeEx") : nullptr;
};

const TAccessibilityCalls& AccessibilityCalls() {
    static const TAccessibilityCalls calls;
    return calls;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's object for the label, read as a link: every question goes
// to it, but the role is a link's and the state says it is one.
class TLinkAccessible final : public IAccessible {
public:
    explicit TLinkAccessible(IAccessible* standard) : m_standard(standard) {}  // takes its reference
    TLinkAccessible(const TLinkAccessible&) = delete;
    TLinkAccessible& operator=(const TLinkAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_standard->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return m_standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return m_standard->Invoke(id, iid, locale, flags, params, result, exception, argument);
    }

    // IAccessible: what makes it a link
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child) || !role) return m_standard->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_LINK;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT hr = m_standard->get_accState(child, state);
        if (SUCCEEDED(hr) && IsSelf(child) && state && state->vt == VT_I4)
            state->lVal |= STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE;
        return hr;
    }

    // IAccessible: the rest as the system reads the label
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return m_standard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return m_standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return m_standard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return m_standard->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return m_standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    ~TLinkAccessible() { m_standard->Release(); }

    IAccessible* m_standard;
    LONG m_references = 1;
};

// The answer to WM_GETOBJECT for the label's client object; 0 (the system's
// own object then) when it cannot be made.
LRESULT LinkObject(HWND label, WPARAM wp) {
    const TAccessibilityCalls& calls = AccessibilityCalls();
    if (!calls.createStandard || !calls.lresultFromObject || !calls.coInitializeEx) return 0;
    // The object is handed out through COM from this thread; COM stays
    // initialised here from the first question to the end.
    static const HRESULT com = calls.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(calls.createStandard(label, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    auto* link = new TLinkAccessible(standard);
    const LRESULT result = calls.lresultFromObject(__uuidof(IAccessible), wp, link);
    link->Release();  // LresultFromObject holds its own reference
    return result < 0 ? 0 : result;
}

void DrawFocus(HWND label) {
    if (::GetFocus() != label || (::SendMessageW(label, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) return;
    HDC dc = ::GetDC(label);
    RECT r;
    ::GetClientRect(label, &r);
    ::DrawFocusRect(dc, &r);
    ::ReleaseDC(label, dc);
}

LRESULT CALLBACK LinkLabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) noexcept {
    switch (msg) {
    case WM_GETDLGCODE: {
        // Enter comes to the label instead of pressing the window's default button.
        const auto* key = reinterpret_cast<const MSG*>(lp);
        const LRESULT code = ::DefSubclassProc(hwnd, msg, wp, lp);
        return key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_KEYDOWN:
        if ((wp == VK_RETURN || wp == VK_SPACE) && !(lp & (1 << 30))) {  // not the key's repeat
            ::SendMessageW(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), STN_CLICKED),
                           reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE: ::InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_PAINT: {
        const LRESULT result = ::DefSubclassProc(hwnd, msg, wp, lp);
        DrawFocus(hwnd);
        return result;
    }
    case WM_GETOBJECT:
        if (static_cast<LONG>(lp) == OBJID_CLIENT) {
            if (const LRESULT object = LinkObject(hwnd, wp)) return object;
        }
        break;
    case WM_NCDESTROY: ::RemoveWindowSubclass(hwnd, &LinkLabelProc, 1); break;
    default: break;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void MakeLinkLabel(HWND label) { ::SetWindowSubclass(label, &LinkLabelProc, 1, 0); }

}  // namespace ui
