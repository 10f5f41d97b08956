// The plug-in's COM frame as the driver UI meets it: exports, factory, object,
// GetInfo, QueryColorProfile, DevMode and the device sheet stages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PluginHost.h"

namespace {

using host::CreatePlugin;
using host::Factory;
using host::Plugin;
using host::Ref;

// Calls the plug-in through its two exports and its COM interfaces, as a host would, and compares
// results, last errors and memory. Most tests walk a table or a sequence in which outputs start
// with a marker value, so that both a missing write and an unwanted one show up. The object and
// lock counts behind canUnloadNow belong to the module, so a reference leaked in one test would
// upset later expectations. CapturedPage plays the host's sheet callback and FakeDriverHelper the
// driver's helper interface.
constexpr CLSID kOtherClsid = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xED}};

TEST(ComFrame, LoadsAndExportsByName) {
    Plugin& p = Plugin::Get();
    // The last error is printed on failure, since it tells why the module did not load.
    ASSERT_NE(p.module, nullptr) << GetLastError();
    EXPECT_NE(p.getClassObject, nullptr);
    EXPECT_NE(p.canUnloadNow, nullptr);
}

// Asks for class objects with matching and foreign class and interface ids. The class is checked
// ahead of the interface: a foreign class gives CLASS_E_CLASSNOTAVAILABLE even for IUnknown.
TEST(ComFrame, ClassObjectTable) {
    Plugin& p = Plugin::Get();
    ASSERT_NE(p.getClassObject, nullptr);
    struct Case { const char* name; const CLSID* clsid; const IID* iid; HRESULT hr; };
    const Case cases[] = {
        {"factory by IUnknown", &CLSID_OEMUI, &IID_IUnknown, S_OK},
        {"factory by IClassFactory", &CLSID_OEMUI, &IID_IClassFactory, S_OK},
        {"the plug-in interface is not the factory's", &CLSID_OEMUI, &IID_IPrintOemUI, E_NOINTERFACE},
        {"another class", &kOtherClsid, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"another class by IUnknown", &IID_IPrintOemUI, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a non-null value, so that the null check after a failure proves the plug-in
        // cleared it.
        IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
        EXPECT_EQ(p.getClassObject(*c.clsid, *c.iid, reinterpret_cast<void**>(&out)), c.hr);
        if (SUCCEEDED(c.hr)) {
            ASSERT_NE(out, nullptr);
            // The only reference left is the caller's.
            EXPECT_EQ(out->Release(), 0u);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        // Holds after refused and after released requests alike, so neither leaves a count behind.
        EXPECT_EQ(p.canUnloadNow(), S_OK);
    }
    // With no place to store the result the call must fail before writing.
    EXPECT_EQ(p.getClassObject(CLSID_OEMUI, IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ComFrame, FactoryCreatesOnlyThePluginObject) {
    auto factory = Factory();
    ASSERT_TRUE(factory);
    void* out = reinterpret_cast<void*>(0x1);
    // A non-null outer object asks for aggregation, which the factory refuses while still clearing
    // the output.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IPrintOemUI, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(0x1);
    // The id is the factory's own interface, which the created object does not offer.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Plugin::Get().canUnloadNow(), S_OK);  // the refused object is gone again
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI, nullptr), E_POINTER);

    Ref<IPrintOemUI> ui;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI, ui.put()), S_OK);
    Ref<IUnknown> unknown;
    EXPECT_EQ(ui->QueryInterface(IID_IUnknown, unknown.put()), S_OK);
    // Both interfaces are expected at the same address, as COM identity is judged by the IUnknown
    // pointer.
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(ui.get()));
    // Includes the driver's helper interface, which the plug-in receives through
    // PublishDriverInterface and does not implement itself.
    for (const IID* iid : {&IID_IClassFactory, &IID_IPrintOemDriverUI, &IID_IDispatch}) {
        void* other = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(ui->QueryInterface(*iid, &other), E_NOINTERFACE);
        EXPECT_EQ(other, nullptr);
    }
    // Two references now: ours and the IUnknown one.
    EXPECT_EQ(ui->AddRef(), 3u);
    // The count goes 2, 3 and back to 2, which leaves the two Ref holders with exactly their own
    // references.
    EXPECT_EQ(ui->Release(), 2u);
}

// Checks that live objects and server locks each keep the module loaded, and that both are counted
// and not merely flagged.
TEST(ComFrame, CanUnloadOnlyWithoutObjectsAndLocks) {
    Plugin& p = Plugin::Get();
    auto factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(p.canUnloadNow(), S_OK);  // a factory alone does not keep the module
    {
        auto ui = CreatePlugin();
        ASSERT_TRUE(ui);
        auto second = CreatePlugin();
        EXPECT_EQ(p.canUnloadNow(), S_FALSE);
        // One of two objects is gone, so the module must still refuse to unload; the second goes
        // at the end of the block.
        ui.reset();
        EXPECT_EQ(p.canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(p.canUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(p.canUnloadNow(), S_FALSE);
    // Two locks need two unlocks: after the first of them one lock remains and the answer is still
    // S_FALSE.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(p.canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(p.canUnloadNow(), S_OK);
}

TEST(ComFrame, GetInfoTable) {
    auto ui = CreatePlugin();
    ASSERT_TRUE(ui);
    // buffer and needed say whether a real pointer or null is passed; value and cbNeeded are what
    // memory must hold afterwards.
    struct Case { DWORD mode; DWORD size; bool buffer; bool needed; HRESULT hr; DWORD error; DWORD value; DWORD cbNeeded; };
    // Expected wherever GetInfo must not write. Modes 2 and 5 leave the needed size alone, whereas
    // mode 4 sets it to 0 and a short or missing buffer sets it to 4.
    constexpr DWORD kUntouched = 0xCCCCCCCC;
    const Case cases[] = {
        {1, 4, true, true, S_OK, 0, 0x4D534654, 4},
        {3, 4, true, true, S_OK, 0, 1, 4},
        {3, 64, true, true, S_OK, 0, 1, 4},
        {2, 4, true, true, E_FAIL, ERROR_INVALID_PARAMETER, kUntouched, kUntouched},
        {4, 4, true, true, E_FAIL, ERROR_NOT_SUPPORTED, kUntouched, 0},
        {1, 3, true, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, kUntouched, 4},
        {1, 4, false, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, kUntouched, 4},
        {1, 4, true, false, E_FAIL, ERROR_INVALID_PARAMETER, kUntouched, kUntouched},
        {5, 4, true, true, E_FAIL, ERROR_INVALID_PARAMETER, kUntouched, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.size);
        // The second element guards the bytes behind the answer. In the row with size 64 the
        // claimed size exceeds this 8-byte array, so the test relies on GetInfo writing 4 bytes
        // and no more.
        DWORD value[2] = {kUntouched, kUntouched};
        DWORD needed = kUntouched;
        SetLastError(0);
        EXPECT_EQ(ui->GetInfo(c.mode, c.buffer ? value : nullptr, c.size, c.needed ? &needed : nullptr), c.hr);
        // The last error is compared for failures alone; a successful call may leave it at any
        // value.
        if (FAILED(c.hr)) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(value[0], c.value);
        EXPECT_EQ(value[1], kUntouched);
        EXPECT_EQ(needed, c.cbNeeded);
    }
}

// Checks the size negotiation for the profile name: 32 bytes are required, 31 fails and reports
// 32, and 100 succeeds and is reduced to 32.
TEST(ComFrame, QueryColorProfileTable) {
    auto ui = CreatePlugin();
    ASSERT_TRUE(ui);
    struct Case { ULONG mode; ULONG size; bool buffer; HRESULT hr; DWORD error; ULONG sizeAfter; ULONG flags; bool named; };
    // Shows that flags are written on success only; the value differs from the 2 that success
    // returns.
    constexpr ULONG kFlagsUntouched = 0xAA;
    const Case cases[] = {
        {0, 32, true, S_OK, 0, 32, 2, true},
        {0, 100, true, S_OK, 0, 32, 2, true},
        {0, 31, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 32, kFlagsUntouched, false},
        {0, 64, false, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 32, kFlagsUntouched, false},
        {1, 64, true, E_FAIL, 0, 64, kFlagsUntouched, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.size);
        // Larger than the biggest size in the table, so that the byte at index 100 can be checked
        // as well.
        std::vector<BYTE> buffer(128, 0xEE);
        ULONG size = c.size, flags = kFlagsUntouched;
        SetLastError(0);
        EXPECT_EQ(ui->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, c.mode, c.buffer ? buffer.data() : nullptr,
                                        &size, &flags),
                  c.hr);
        // Compared for successful rows too, so success must leave the last error at 0. The row
        // with mode 1 fails without setting one.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(flags, c.flags);
        if (c.named) {
            EXPECT_STREQ(reinterpret_cast<const wchar_t*>(buffer.data()), L"OEMPROFILE.icm");
            EXPECT_EQ(buffer[c.size], 0xEE);  // nothing past the given size
        } else {
            // A refused call must not have begun to write the name.
            EXPECT_EQ(buffer[0], 0xEE);
        }
    }
}

// Runs the modes in sequence on one parameter block. The order matters: OEMDM_SIZE fills in
// cbBufSize, which the later calls need as the size of the output, and later steps build on what
// is left in the buffers.
TEST(ComFrame, DevModeThroughThePlugin) {
    auto ui = CreatePlugin();
    ASSERT_TRUE(ui);
    // Five little-endian DWORDs: size 0x14 = 20, the signature, version 1, driver data 0 and
    // advanced data 0x64 = 100.
    const std::vector<BYTE> defaults{0x14, 0, 0, 0, 0x54, 0x46, 0x53, 0x4D, 1, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 0, 0};
    // The output has 4 bytes more than the section; they keep 0xAB unless something writes past 20
    // bytes.
    std::vector<BYTE> in(20), out(24, 0xAB);
    OEMDMPARAM param = {};
    param.cbSize = sizeof param;
    param.pOEMDMIn = in.data();
    param.pOEMDMOut = out.data();

    EXPECT_EQ(ui->DevMode(OEMDM_SIZE, &param), S_OK);
    EXPECT_EQ(param.cbBufSize, 20u);
    // Asking for the size must not touch the output buffer.
    EXPECT_EQ(out, std::vector<BYTE>(24, 0xAB));

    EXPECT_EQ(ui->DevMode(OEMDM_DEFAULT, &param), S_OK);
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 20), defaults);
    EXPECT_EQ(out[20], 0xAB);

    // {20, 'MSFT', 1, 150, 101} merged: each value back to its own default.
    in = {0x14, 0, 0, 0, 0x54, 0x46, 0x53, 0x4D, 1, 0, 0, 0, 150, 0, 0, 0, 101, 0, 0, 0};
    EXPECT_EQ(ui->DevMode(OEMDM_MERGE, &param), S_OK);
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 20), defaults);
    // Acceptable values this time, 55 and 30, which conversion has to carry over. The input
    // version 7 must not be carried over: the output keeps 1.
    in[12] = 55;
    in[16] = 30;
    in[8] = 7;
    EXPECT_EQ(ui->DevMode(OEMDM_CONVERT, &param), S_OK);
    EXPECT_EQ(out[12], 55);
    EXPECT_EQ(out[16], 30);
    EXPECT_EQ(out[8], 1);

    // A size field too small for a signature: a foreign section, replaced by defaults.
    for (BYTE size : {0, 2, 7}) {
        SCOPED_TRACE(static_cast<int>(size));
        in = {size, 0, 0, 0, 0x54, 0x46, 0x53, 0x4D, 1, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0};
        // Makes the output differ from the defaults first, so the comparison below proves that
        // they were written again.
        out[12] = 55;
        EXPECT_EQ(ui->DevMode(OEMDM_CONVERT, &param), S_OK);
        EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 20), defaults);
    }

    const std::vector<BYTE> before = out;
    // Conversion without an input is no error and leaves the output as it was.
    param.pOEMDMIn = nullptr;
    EXPECT_EQ(ui->DevMode(OEMDM_CONVERT, &param), S_OK);
    EXPECT_EQ(out, before);

    // The values just outside the valid range of 1 to 4.
    for (DWORD mode : {0u, 5u}) {
        SetLastError(0);
        EXPECT_EQ(ui->DevMode(mode, &param), E_FAIL);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    SetLastError(0);
    EXPECT_EQ(ui->DevMode(OEMDM_DEFAULT, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A host buffer too small for the section is never written.
    param.cbBufSize = 19;
    // With 19 bytes, one short of the section, even OEMDM_DEFAULT must fail and leave the output
    // alone.
    SetLastError(0);
    EXPECT_EQ(ui->DevMode(OEMDM_DEFAULT, &param), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(out, before);
}

// Covers the methods without behaviour of their own. E_NOTIMPL and E_FAIL are told apart on
// purpose, since a host can react differently to the two.
TEST(ComFrame, MethodsThatOnlyAnswer) {
    auto ui = CreatePlugin();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    DWORD result = 0x77;
    EXPECT_EQ(ui->DeviceCapabilities(nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, &result), E_NOTIMPL);
    // The marker shows that the unimplemented call left its output parameter alone.
    EXPECT_EQ(result, 0x77u);
    EXPECT_EQ(ui->UpgradePrinter(1, nullptr), E_NOTIMPL);
    EXPECT_EQ(ui->PrinterEvent(nullptr, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(ui->DriverEvent(0, 0, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(ui->FontInstallerDlgProc(nullptr, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(ui->UpdateExternalFonts(nullptr, nullptr, nullptr), E_NOTIMPL);
    host::CapturedPage capture;
    // INIT is the stage at which the device sheets add a page, so zero calls show that the
    // document sheets add none.
    PROPSHEETUI_INFO info = host::SheetInfo(PROPSHEETUI_REASON_INIT, &capture);
    EXPECT_EQ(ui->DocumentPropertySheets(&info, 0), E_FAIL);
    EXPECT_EQ(capture.calls, 0);
    // Both modes fail even with a filled-in parameter block that names a printer.
    for (DWORD mode : {OEMCUIP_DOCPROP, OEMCUIP_PRNPROP}) {
        OEMCUIPPARAM param = {};
        param.cbSize = sizeof param;
        param.pPrinterName = const_cast<wchar_t*>(L"Any queue");
        EXPECT_EQ(ui->CommonUIProp(mode, &param), E_FAIL);
    }
    EXPECT_EQ(ui->CommonUIProp(OEMCUIP_PRNPROP, nullptr), E_FAIL);
}

// The driver's helper interface: answers only its own identifier and counts references.
class FakeDriverHelper final : public IPrintOemDriverUI {
public:
    explicit FakeDriverHelper(bool answers) : m_answers(answers) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // Counts refused requests too, so a count of 0 means that the plug-in never asked.
        ++queries;
        if (m_answers && (IsEqualIID(riid, IID_IPrintOemDriverUI) || IsEqualIID(riid, IID_IUnknown))) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Counts without deleting, because the helpers are local variables of the test. refs starts at
    // 1 for the test's own hold.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) override { return E_NOTIMPL; }
    ULONG refs = 1;
    int queries = 0;

private:
    bool m_answers;
};

// Follows the reference count from publishing to the end of the plug-in object.
TEST(ComFrame, PublishDriverInterfaceHoldsOneReference) {
    // Declared outside the block so that they outlive the plug-in object, which calls Release on
    // the one it holds.
    FakeDriverHelper helper(true), refusing(false), later(true);
    {
        auto ui = CreatePlugin();
        ASSERT_TRUE(ui);
        EXPECT_EQ(ui->PublishDriverInterface(&refusing), E_FAIL);
        // A refusal must leave the count at the test's own 1.
        EXPECT_EQ(refusing.refs, 1u);
        EXPECT_EQ(ui->PublishDriverInterface(&helper), S_OK);
        // The test's reference plus one for the plug-in; a temporary one left over from the query
        // would make it 3.
        EXPECT_EQ(helper.refs, 2u);
        // Once held, a newer interface is not even asked.
        EXPECT_EQ(ui->PublishDriverInterface(&later), S_OK);
        EXPECT_EQ(later.queries, 0);
    }
    EXPECT_EQ(helper.refs, 1u);  // released with the object
}

// Goes through the sheet stages with one capture, whose call count shows at the end that a single
// page was added.
TEST(ComFrame, DeviceSheetStages) {
    auto ui = CreatePlugin();
    ASSERT_TRUE(ui);
    host::CapturedPage capture;
    // An arbitrary answer that the plug-in must pass on unchanged as the Result of INIT.
    capture.answer = 0x5151;
    PROPSHEETUI_INFO info = host::SheetInfo(PROPSHEETUI_REASON_INIT, &capture);
    EXPECT_EQ(ui->DevicePropertySheets(&info, 0), S_OK);
    EXPECT_EQ(info.Result, 0x5151u);
    ASSERT_EQ(capture.calls, 1);
    EXPECT_EQ(capture.function, static_cast<UINT>(CPSFUNC_ADD_PROPSHEETPAGEW));
    const PROPSHEETPAGEW& page = capture.page;
    // Two DWORDs and ten pointer-sized fields in a 64-bit build: 8 + 10 * 8 = 88.
    EXPECT_EQ(page.dwSize, 88u);
    EXPECT_EQ(page.dwFlags, static_cast<DWORD>(PSP_USEICONID));
    EXPECT_EQ(page.hInstance, Plugin::Get().module);
    EXPECT_EQ(page.pszTemplate, MAKEINTRESOURCEW(255));
    EXPECT_EQ(page.pszIcon, nullptr);
    EXPECT_NE(page.pfnDlgProc, nullptr);
    EXPECT_EQ(page.lParam, 0);
    // Without a title of its own the page takes the caption of its dialog template.
    EXPECT_EQ(page.pszTitle, nullptr);
    EXPECT_EQ(page.pfnCallback, nullptr);

    PROPSHEETUI_INFO_HEADER header = {};
    header.cbSize = sizeof header;
    info = host::SheetInfo(PROPSHEETUI_REASON_GET_INFO_HEADER, &capture);
    EXPECT_EQ(ui->DevicePropertySheets(&info, reinterpret_cast<LPARAM>(&header)), S_OK);
    ASSERT_NE(header.pTitle, nullptr);
    EXPECT_STREQ(header.pTitle, L"OEM UI Page");
    EXPECT_EQ(info.Result, 1u);

    SETRESULT_INFO set = {};
    set.cbSize = sizeof set;
    // Differs from the 0 and 1 of the other stages, so it can only come from this block.
    set.Result = 7;
    info = host::SheetInfo(PROPSHEETUI_REASON_SET_RESULT, &capture);
    EXPECT_EQ(ui->DevicePropertySheets(&info, reinterpret_cast<LPARAM>(&set)), S_OK);
    EXPECT_EQ(info.Result, 7u);

    // 9 is not a known reason and must be answered like GET_ICON, with success and Result 0.
    for (WORD reason : {WORD(PROPSHEETUI_REASON_DESTROY), WORD(PROPSHEETUI_REASON_GET_ICON), WORD(9)}) {
        info = host::SheetInfo(reason, &capture);
        // Preset so that an expected 0 proves the plug-in wrote the field.
        info.Result = 0x99;
        EXPECT_EQ(ui->DevicePropertySheets(&info, 0), S_OK);
        EXPECT_EQ(info.Result, reason == PROPSHEETUI_REASON_DESTROY ? 1u : 0u);
    }
    EXPECT_EQ(capture.calls, 1);  // only INIT adds a page

    info = host::SheetInfo(PROPSHEETUI_REASON_INIT, &capture);
    // A version other than PROPSHEETUI_INFO_VERSION must be refused before the callback runs, so
    // the count below stays at 1.
    info.Version = 0x0200;
    SetLastError(0);
    EXPECT_EQ(ui->DevicePropertySheets(&info, 0), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(capture.calls, 1);
    EXPECT_EQ(ui->DevicePropertySheets(nullptr, 0), E_FAIL);
}

// Builds the page window from the module's resource and compares its controls with literal ids and
// texts. Renumbering an id in resource.h therefore needs a change here too.
TEST(ComFrame, DialogTemplateOfThePage) {
    HMODULE m = Plugin::Get().module;
    ASSERT_NE(m, nullptr);
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(255), RT_DIALOG);
    ASSERT_NE(r, nullptr);
    // A page window from the template, to read back what it holds.
    const auto* tpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(m, r)));
    HWND parent = CreateWindowW(L"Static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 600, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // Uses a dialog procedure that handles nothing instead of the plug-in's, so the controls still
    // hold the template's own texts when they are read.
    HWND dlg = CreateDialogIndirectParamW(m, tpl, parent, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dlg, nullptr);
    LOGFONTW font = {};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, L"MS Shell Dlg");
    wchar_t text[64] = {};
    GetWindowTextW(dlg, text, 64);
    EXPECT_STREQ(text, L"打印机参数设置");
    struct Control { int id; const wchar_t* cls; const wchar_t* text; };
    // The range texts are those of centimetres, the unit MyLoadFDItemValues starts with, so the
    // page needs no range update on loading.
    const Control controls[] = {
        {1081, L"Edit", L""}, {1082, L"Edit", L""}, {1083, L"ScrollBar", L""}, {1086, L"ScrollBar", L""},
        {1084, L"Button", L"厘米"}, {1085, L"Button", L"英寸"},
        {1087, L"Static", L"[ -2.54 ... 2.54 ]"}, {1088, L"Static", L"[ -2.54 ... 2.54 ]"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        HWND h = GetDlgItem(dlg, c.id);
        ASSERT_NE(h, nullptr);
        wchar_t cls[32] = {};
        GetClassNameW(h, cls, 32);
        // Compared without case, as window class names are case-insensitive.
        EXPECT_EQ(_wcsicmp(cls, c.cls), 0) << cls;
        GetWindowTextW(h, text, 64);
        EXPECT_STREQ(text, c.text);
    }
    // The low four bits hold the button type, which is a number and not a set of flags, so it is
    // compared as a whole.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, 1085), GWL_STYLE) & 0xF, BS_AUTORADIOBUTTON);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, 1083), GWL_STYLE) & SBS_VERT, SBS_VERT);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dlg, 1081), GWL_STYLE) & ES_AUTOHSCROLL);
    // Positions in dialog units.
    RECT rc = {50, 27, 50 + 35, 27 + 14};
    // Dialog units depend on the dialog's font, so the expected pixels are computed from this
    // window and not written down.
    MapDialogRect(dlg, &rc);
    RECT actual = {};
    GetWindowRect(GetDlgItem(dlg, 1081), &actual);
    // GetWindowRect gives screen coordinates; the rectangle is converted as two points to the
    // dialog's client area, where the expected one lies.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, rc.left);
    EXPECT_EQ(actual.top, rc.top);
    EXPECT_EQ(actual.right, rc.right);
    EXPECT_EQ(actual.bottom, rc.bottom);
    // Takes the dialog with it, since destroying a window also destroys its child and owned
    // windows.
    DestroyWindow(parent);
}

}  // namespace
