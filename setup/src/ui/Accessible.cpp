// The accessible objects of controls that say more of themselves than the
// system reads from them.
#include "ui/Accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <utility>

#include "win/Process.h"

namespace ui {
namespace {

using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);

// Loaded when a screen reader first asks (nothing of it at start-up) and
// kept for the life of the process: the objects handed out live in it.
struct TAccessibilityCalls {
    // Members are initialised in the order they are declared, so the three libraries must stay
    // above the function pointers that are looked up in them.
    win::Library accessibility = win::LoadSystemLibrary(L"oleacc.dll");
    win::Library com = win::LoadSystemLibrary(L"ole32.dll");
    win::Library automation = win::LoadSystemLibrary(L"oleaut32.dll");
    // Here and below, a missing library or function leaves a null pointer instead of raising an
    // error; the callers check for it and fall back to the system's object.
    CreateStdAccessibleObjectFn createStandard =
        accessibility ? win::GetProc<CreateStdAccessibleObjectFn>(accessibility.get(), "CreateStdAccessibleObject")
                      : nullptr;
    LresultFromObjectFn lresultFromObject =
        accessibility ? win::GetProc<LresultFromObjectFn>(accessibility.get(), "LresultFromObject") : nullptr;
    CoInitializeExFn coInitializeEx = com ? win::GetProc<CoInitializeExFn>(com.get(), "CoInitializeEx") : nullptr;
    SysAllocStringFn sysAllocString =
        automation ? win::GetProc<SysAllocStringFn>(automation.get(), "SysAllocString") : nullptr;
};

// The static is built at the first call, which loads the libraries; later calls get the same
// object.
const TAccessibilityCalls& AccessibilityCalls() {
    static const TAccessibilityCalls calls;
    return calls;
}

// CHILDID_SELF is 0, so a VT_I4 of 0 means the control itself. Another number, say 3, means an
// element inside it, and the overrides leave that to the system's object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's object for the control: every question goes to it, but
// the control's own role, state and name stand where it has them.
class TOverriddenAccessible final : public IAccessible {
public:
    // Takes the reference to `standard`.
    TOverriddenAccessible(IAccessible* standard, TAccessibleOverride override)
        : m_standard(standard), m_override(std::move(override)) {}
    // A copy would hold m_standard without a reference of its own, and the two destructors would
    // release it twice.
    TOverriddenAccessible(const TOverriddenAccessible&) = delete;
    TOverriddenAccessible& operator=(const TOverriddenAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the receiver gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The decremented value is kept in a local, because m_references must not be read once the
        // object may be deleted.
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

    // IAccessible: what the control says of itself
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        // The system's object also answers for a null `role`, so the error for that comes from it.
        if (!IsSelf(child) || !role || !m_override.role) return m_standard->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = m_override.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        // The system's state is asked for first, since the override only adds bits to it: a
        // focusable control (0x100000) with STATE_SYSTEM_LINKED (0x400000) added answers 0x500000.
        // A failed or non-integer answer is passed on unchanged.
        const HRESULT hr = m_standard->get_accState(child, state);
        if (SUCCEEDED(hr) && IsSelf(child) && state && state->vt == VT_I4)
            state->lVal |= static_cast<LONG>(m_override.addedState);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // The caller frees the name as a BSTR, so it has to come from SysAllocString; without that
        // function the system's name is used.
        const auto allocate = AccessibilityCalls().sysAllocString;
        if (!IsSelf(child) || !name || !m_override.name || !allocate) return m_standard->get_accName(child, name);
        *name = allocate(m_override.name().c_str());
        // An empty name is still a valid BSTR of length zero and returns S_OK; null means the
        // allocation failed.
        return *name ? S_OK : E_OUTOFMEMORY;
    }

    // IAccessible: the rest as the system reads the control
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return m_standard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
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
    // Setting a name goes to the system's object only; where the override has a name function,
    // get_accName keeps answering with that.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    // Private, so the object can only be made with new and ends through Release. It gives back the
    // reference taken over in the constructor.
    ~TOverriddenAccessible() { m_standard->Release(); }

    IAccessible* m_standard;
    // A copy, not a pointer to the control's own record: a screen reader may hold this object
    // after WM_NCDESTROY has deleted that record.
    const TAccessibleOverride m_override;
    // Starts at 1 for the creator; OverriddenObject gives that reference up once the object is
    // handed over.
    LONG m_references = 1;
};

// The answer to WM_GETOBJECT for the control's client object; 0 (the
// system's own object then) when it cannot be made.
LRESULT OverriddenObject(HWND control, WPARAM wp, const TAccessibleOverride& override) {
    const TAccessibilityCalls& calls = AccessibilityCalls();
    // sysAllocString is not required here, because get_accName can do without it.
    if (!calls.createStandard || !calls.lresultFromObject || !calls.coInitializeEx) return 0;
    // The object is handed out through COM from this thread; COM stays
    // initialised here from the first question to the end.
    static const HRESULT com = calls.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE means COM already runs on this thread in the other threading model, which
    // is good enough. The result is kept in a static, so a failure at the first question also
    // decides the later ones.
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(
            calls.createStandard(control, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    // The wrapper takes over the reference in `standard`, so it is not released here, and copies
    // the override.
    auto* object = new TOverriddenAccessible(standard, override);
    // If this fails, the Release below drops the last reference, which deletes the wrapper and
    // releases the system's object with it.
    const LRESULT result = calls.lresultFromObject(__uuidof(IAccessible), wp, object);
    object->Release();  // LresultFromObject holds its own reference
    // A negative result is an error code and no object; 0 makes OverrideProc pass the message on.
    return result < 0 ? 0 : result;
}

// `data` is the record OverrideAccessible allocated; the subclass owns it until WM_NCDESTROY. No
// exception may leave this procedure, as the system calls it.
LRESULT CALLBACK OverrideProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) noexcept {
    auto* override = reinterpret_cast<TAccessibleOverride*>(data);
    switch (msg) {
    case WM_GETOBJECT:
        // OBJID_CLIENT is a negative 32-bit number, so only the low 32 bits of lp are compared;
        // the upper half of a 64-bit lp need not carry the sign.
        if (static_cast<LONG>(lp) == OBJID_CLIENT) {
            try {
                if (const LRESULT object = OverriddenObject(hwnd, wp, *override)) return object;
            } catch (...) {
                // no object of our own (out of memory): the system's
            }
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, &OverrideProc, 1);
        // The subclass is removed first, so no later message can reach this procedure with the
        // freed pointer.
        delete override;
        break;
    default: break;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

// Two passes and a trim: "Port(&P):" loses "(&P)" and then the colon, leaving "Port"; "Save &&
// &Print" becomes "Save & Print".
std::wstring NameOfCaption(std::wstring caption) {
    // "(&P)" as Chinese captions carry their access key, then a lone "&" ("&&" is a shown "&").
    for (size_t at = caption.find(L"(&"); at != std::wstring::npos; at = caption.find(L"(&", at))
        if (at + 3 < caption.size() && caption[at + 3] == L')')
            caption.erase(at, 4);
        else
            ++at;
    std::wstring name;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Skips the marker and keeps the character after it, so "&&" yields one "&". A "&" at the
        // very end has nothing to mark and stays.
        if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
        name.push_back(caption[i]);
    }
    while (!name.empty() &&
           (name.back() == L' ' || name.back() == L':' || name.back() == L'\uFF1A'))  // full-width colon
        name.pop_back();
    return name;
}

// Role and state are 0, so only the name is changed. The function keeps the label's handle, not
// its text, so a caption changed later is read out as it then stands.
void NameAfter(HWND control, HWND label) {
    OverrideAccessible(control, {0, 0, [label] {
                                     // The buffer has one character more for the terminator, and
                                     // resize cuts it to what was copied: 7 characters need 8 and
                                     // end as 7. A label without text gives an empty name.
                                     const int length = ::GetWindowTextLengthW(label);
                                     std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
                                     text.resize(static_cast<size_t>(::GetWindowTextW(label, text.data(), length + 1)));
                                     return NameOfCaption(text);
                                 }});
}

// Call it on the thread that owns the control, since SetWindowSubclass does not work across
// threads.
void OverrideAccessible(HWND control, TAccessibleOverride override) {
    auto* kept = new TAccessibleOverride(std::move(override));
    // On success the subclass owns the record and OverrideProc deletes it; on failure it is freed
    // here and the control keeps the system's answers, with no error reported.
    if (!::SetWindowSubclass(control, &OverrideProc, 1, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

}  // namespace ui
