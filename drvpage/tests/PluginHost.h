// Test host of the plug-in: loads drvpage.dll by path, plays the driver UI's calls,
// keeps a queue of its own in Wine's spooler and drives the offset page like a user.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include "OemInterface.h"

namespace host {

using Bytes = std::vector<BYTE>;

// The plug-in loaded once per test process.
struct Plugin {
    HMODULE module = nullptr;
    HRESULT(WINAPI* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT(WINAPI* canUnloadNow)() = nullptr;
    static Plugin& Get();
};

// Owns one COM reference.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(Ref&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void** put() { reset(); return reinterpret_cast<void**>(&m_p); }
    void reset() { if (m_p) m_p->Release(); m_p = nullptr; }

private:
    T* m_p = nullptr;
};

Ref<IClassFactory> Factory();
Ref<IPrintOemUI> CreatePlugin();

// UTF-16 bytes of a text without its terminator, as printer data holds it.
Bytes Utf16(const std::wstring& text);

// A driver and a queue of their own in Wine's spooler, removed again at the end.
// The driver is named "Orvandel <model>", so the offset defaults file of the
// queue is "<model>_Settings.Dat" and its settings file "Orvandel <model>.Dat".
class TestQueue {
public:
    explicit TestQueue(const std::wstring& model, const std::wstring& driverName = L"");
    ~TestQueue();
    TestQueue(const TestQueue&) = delete;
    TestQueue& operator=(const TestQueue&) = delete;

    bool ok() const { return m_ok; }
    const std::wstring& name() const { return m_queue; }
    const std::wstring& driver() const { return m_driver; }
    void SetData(const wchar_t* value, const Bytes& bytes, DWORD type = REG_SZ);
    // The stored bytes, or none when the value does not exist.
    std::optional<Bytes> Data(const wchar_t* value) const;
    // <driver directory>\3\<file>; the files are plain INI text.
    static std::wstring DriverFilePath(const std::wstring& file);
    void WriteSettingsFile(const std::string& ini);
    void WriteDefaultsFile(const std::string& ini);

private:
    std::wstring m_model, m_driver, m_queue, m_driverFile;
    std::vector<std::wstring> m_files;
    bool m_ok = false;
    void WriteFile(const std::wstring& path, const std::string& ini);
};

// What compstui would get from the plug-in: the page block added at INIT.
struct CapturedPage {
    PROPSHEETPAGEW page = {};
    UINT function = 0;
    int calls = 0;
    LONG_PTR answer = 1;  // what the host's callback returns
};
LONG_PTR CALLBACK CapturePage(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);
PROPSHEETUI_INFO SheetInfo(WORD reason, CapturedPage* capture);

// The plug-in's page in a modeless property sheet on the calling thread.
class OffsetPage {
public:
    // printerName: announced through CommonUIProp first; null: never announced.
    OffsetPage(IPrintOemUI* plugin, const wchar_t* printerName);
    ~OffsetPage();
    OffsetPage(const OffsetPage&) = delete;
    OffsetPage& operator=(const OffsetPage&) = delete;

    HWND page() const { return m_page; }
    // Replaces the edit's text key by key, as typing over a selection does.
    void Type(int editId, const std::wstring& keys);
    void Click(int id);
    // A mouse click on the top (up) or bottom (down) arrow of a scroll bar.
    void Arrow(int scrollId, bool up);
    std::wstring Text(int id) const;
    bool Checked(int id) const;
    void Pump() const;
    // Saves a picture of the sheet's client area as a BMP file; returns its Unix path.
    std::string Screenshot(const std::string& name);

private:
    HWND m_sheet = nullptr;
    HWND m_page = nullptr;
    CapturedPage m_capture;
};

}  // namespace host
