// Device property page registration and the registry of UI threads and their printers.
#include "PropertySheets.h"

#include <prsht.h>

#include <memory>
#include <new>
#include <vector>

#include "ComFrame.h"
#include "DebugOutput.h"
#include "OffsetPage.h"
#include "SettingsStore.h"
#include "resource.h"

namespace drvpage {
namespace {

// Keeps one entry for each announced UI thread, holding its printer name and the page's working
// offsets, and answers the host's property sheet stages. SetThreadPrinterName makes or renames an
// entry; the page later finds it by its own thread id, so the name has to be announced for the
// thread that runs the dialog. At the INIT stage the host receives a page whose dialog procedure
// is OemPageDlgProc, and from then on that procedure works through this registry. One lock guards
// the table, while a thread's OffsetState is used outside it.
constexpr size_t kPrinterNameChars = 260;

// A new entry starts with both offsets 0 and centimetres, until MyLoadFDItemValues fills in the
// stored values.
struct ThreadPrinterEntry {
    DWORD threadId = 0;
    wchar_t printerName[kPrinterNameChars] = {};
    OffsetState state = {};
};

// Copies at most capacity - 1 characters and then terminates: with capacity 4, "abcdef" becomes
// "abc". A null source gives an empty string. Capacity must be at least 1, since the terminator is
// written in every case.
void CopyName(wchar_t* dest, size_t capacity, const wchar_t* src) {
    size_t i = 0;
    for (; src && src[i] && i + 1 < capacity; ++i) dest[i] = src[i];
    dest[i] = L'\0';
}

// Entries in the order their threads first came; each owned separately so
// that a thread's entry stays put while others come and go.
class ThreadPrinterTable {
public:
    // The table's methods do not lock; the caller holds a TableLock around them.
    ThreadPrinterEntry* Find(DWORD threadId) {
        for (auto& e : m_entries) {
            if (e->threadId == threadId) return e.get();
        }
        return nullptr;
    }
    // Does not look for an existing entry, so call Find first: with a duplicate, Find would see
    // the older one and Remove would erase just that one.
    ThreadPrinterEntry* Append(DWORD threadId, const wchar_t* name) {
        auto entry = std::make_unique<ThreadPrinterEntry>();
        entry->threadId = threadId;
        CopyName(entry->printerName, kPrinterNameChars, name);
        m_entries.push_back(std::move(entry));
        return m_entries.back().get();
    }
    void Remove(DWORD threadId) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->threadId == threadId) {
                // Logged before the erase, which frees the name being printed.
                WARNING(L"UIDLL:  -> 準備刪除線程號為(%d)的打印機驅動程序名稱【%ls】！\r\n", static_cast<int>(threadId),
                        (*it)->printerName);
                m_entries.erase(it);
                return;
            }
        }
    }
    SRWLOCK& Lock() { return m_lock; }

private:
    std::vector<std::unique_ptr<ThreadPrinterEntry>> m_entries;
    SRWLOCK m_lock = SRWLOCK_INIT;
};

ThreadPrinterTable g_table;

// Takes the lock exclusively even for lookups. SRW locks are not recursive, so code holding a
// TableLock must not call a function here that takes another, or the thread blocks itself.
class TableLock {
public:
    TableLock() { AcquireSRWLockExclusive(&g_table.Lock()); }
    ~TableLock() { ReleaseSRWLockExclusive(&g_table.Lock()); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
};

void DumpPropSheetInfo(const PROPSHEETUI_INFO& info) {
    VERBOSE(L"UIDLL:  pPSUIInfo:\r\n");
    VERBOSE(L"\tcbSize          = %d\r\n", info.cbSize);
    VERBOSE(L"\tVersion         = %#x\r\n", info.Version);
    VERBOSE(L"\tFlags           = %#x\r\n", info.Flags);
    VERBOSE(L"\tReason          = %d\r\n", info.Reason);
    VERBOSE(L"\thComPropSheet   = %p\r\n", info.hComPropSheet);
    VERBOSE(L"\tpfnComPropSheet = %p\r\n", reinterpret_cast<void*>(info.pfnComPropSheet));
    VERBOSE(L"\tlParamInit      = %#llx\r\n", static_cast<unsigned long long>(info.lParamInit));
    VERBOSE(L"\tUserData        = %#llx\r\n", static_cast<unsigned long long>(info.UserData));
    VERBOSE(L"\tResult          = %#llx\r\n", static_cast<unsigned long long>(info.Result));
}

LONG_PTR AddOffsetPage(PPROPSHEETUI_INFO pPSUIInfo) {
    PROPSHEETPAGEW page = {};
    // The page block up to its header subtitle, the size compstui expects.
    page.dwSize = PROPSHEETPAGEW_V2_SIZE;
    page.dwFlags = PSP_USEICONID;
    page.hInstance = ModuleInstance();
    page.pszTemplate = MAKEINTRESOURCEW(IDD_OFFSET_PAGE);
    page.pfnDlgProc = OemPageDlgProc;
    page.lParam = 0;
    // pszIcon keeps its zero from the initialiser, so this logs 0.
    WARNING(L"UIDLL:  -> 页面图标值为 = %d\r\n", static_cast<int>(reinterpret_cast<ULONG_PTR>(page.pszIcon)));
    // The page block lives on this stack frame and is valid for the duration of the callback. The
    // host's answer is passed on unchanged and ends up in the info block's Result.
    const LONG_PTR result = pPSUIInfo->pfnComPropSheet(pPSUIInfo->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                       reinterpret_cast<LPARAM>(&page), 0);
    VERBOSE(L"UIDLL:  hrOEMDevicePropertySheets() pfnComPropSheet returned %d.\r\n", static_cast<int>(result));
    return result;
}

}  // namespace

// Once the parameters pass, the return value is S_OK for whatever reason is given; the outcome of
// the stage travels in pPSUIInfo->Result. A page the host did not accept therefore shows there and
// not in the HRESULT.
HRESULT hrOEMDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) noexcept {
    VERBOSE(L"UIDLL:  hrOEMDevicePropertySheets(%#llx, %#llx) entry <<<<<<< \r\n",
            static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(pPSUIInfo)),
            static_cast<unsigned long long>(lParam));
    // Without its callback the host cannot take a page at all.
    if (!pPSUIInfo || pPSUIInfo->Version != PROPSHEETUI_INFO_VERSION ||
        (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT && !pPSUIInfo->pfnComPropSheet)) {
        ERR(L"ERROR UIDLL:  hrOEMDevicePropertySheets() ERROR_INVALID_PARAMETER.\r\n");
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    DumpPropSheetInfo(*pPSUIInfo);
    LONG_PTR result = 0;
    switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT:
        result = AddOffsetPage(pPSUIInfo);
        break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        if (auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam)) {
            // Static because the host keeps using the pointer after this call, and an array
            // because pTitle is not const.
            static wchar_t title[] = L"OEM UI Page";
            header->pTitle = title;
        }
        result = 1;
        break;
    case PROPSHEETUI_REASON_DESTROY:
        result = 1;
        break;
    case PROPSHEETUI_REASON_SET_RESULT:
        // Hands the result from the page group through; with a null lParam it stays 0.
        if (auto* info = reinterpret_cast<PSETRESULT_INFO>(lParam)) result = info->Result;
        break;
    default:  // PROPSHEETUI_REASON_GET_ICON and anything newer
        result = 0;
        break;
    }
    pPSUIInfo->Result = static_cast<ULONG_PTR>(result);
    return S_OK;
}

bool SetThreadPrinterName(DWORD threadId, const wchar_t* printerName) noexcept {
    try {
        TableLock lock;
        // Renaming leaves the entry's offsets and unit alone; they change when the page loads
        // again.
        if (ThreadPrinterEntry* e = g_table.Find(threadId)) {
            CopyName(e->printerName, kPrinterNameChars, printerName);
            WARNING(L"UIDLL:  -> 替換線程號為(%d)的打印機驅動程序名稱【%ls】！\r\n", static_cast<int>(threadId),
                    e->printerName);
            return false;
        }
        const ThreadPrinterEntry* e = g_table.Append(threadId, printerName);
        WARNING(L"UIDLL:  -> 增加線程號為(%d)的打印機驅動程序名稱【%ls】。\r\n", static_cast<int>(threadId),
                e->printerName);
        return true;
    } catch (...) {
        return false;
    }
}

// Ends the life of the thread's OffsetState, so pointers from GetThreadOffsetState must no longer
// be used. An unknown thread id does nothing.
void RemoveThreadPrinterName(DWORD threadId) noexcept {
    TableLock lock;
    g_table.Remove(threadId);
}

bool GetThreadPrinterName(wchar_t* buffer, size_t capacity) noexcept {
    // Zero capacity is refused because CopyName needs room for the terminator. On false the buffer
    // is left unwritten, so callers must test the result before using the name.
    if (!buffer || capacity == 0) return false;
    TableLock lock;
    const ThreadPrinterEntry* e = g_table.Find(GetCurrentThreadId());
    if (!e) return false;
    // Copied under the lock, because another thread may rename this entry through
    // SetThreadPrinterName.
    CopyName(buffer, capacity, e->printerName);
    return true;
}

OffsetState* GetThreadOffsetState() noexcept {
    // Covers the lookup only; the returned values are read and written without the lock, which
    // works while no other thread touches them.
    TableLock lock;
    ThreadPrinterEntry* e = g_table.Find(GetCurrentThreadId());
    return e ? &e->state : nullptr;
}

}  // namespace drvpage
