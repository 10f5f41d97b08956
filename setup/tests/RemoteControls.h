// Reading and driving the controls of another process's window as a user
// sees them: list-view rows with their pictures and selection, column
// titles, combo-box entries. List views take their records by address, so
// the records live in the other process's memory (both programs have the
// same bitness).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "testing/Waits.h"
#include "testing/WineTestEnv.h"

namespace setuptest {

// A block of memory in another process, freed at the end.
class TRemoteMemory {
public:
    TRemoteMemory(HANDLE process, size_t size)
        : m_process(process), m_address(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    ~TRemoteMemory() {
        if (m_address) ::VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    }
    TRemoteMemory(const TRemoteMemory&) = delete;
    TRemoteMemory& operator=(const TRemoteMemory&) = delete;

    template <typename T>
    T* At(size_t offset = 0) const { return reinterpret_cast<T*>(static_cast<BYTE*>(m_address) + offset); }
    bool Write(const void* data, size_t size, size_t offset = 0) const {
        return ::WriteProcessMemory(m_process, At<BYTE>(offset), data, size, nullptr) != FALSE;
    }
    bool Read(void* data, size_t size, size_t offset = 0) const {
        return ::ReadProcessMemory(m_process, At<BYTE>(offset), data, size, nullptr) != FALSE;
    }

private:
    HANDLE m_process;
    void* m_address;
};

struct TRemoteRow {
    std::vector<std::wstring> texts;  // one per column
    int image = -1;
    bool selected = false;
};

// Every row of a report-style list view with `columns` columns.
inline std::vector<TRemoteRow> ReadListView(HANDLE process, HWND listView, int columns) {
    constexpr size_t kTextChars = 512;
    TRemoteMemory memory(process, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
    std::vector<TRemoteRow> rows;
    const int count = static_cast<int>(::SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        TRemoteRow r;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = memory.At<wchar_t>(sizeof(LVITEMW));
            item.cchTextMax = kTextChars;
            memory.Write(&item, sizeof item);
            const auto length = ::SendMessageW(listView, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory.At<LVITEMW>()));
            std::wstring text(static_cast<size_t>(length > 0 ? length : 0), L'\0');
            memory.Read(text.data(), text.size() * sizeof(wchar_t), sizeof(LVITEMW));
            r.texts.push_back(text);
        }
        LVITEMW item = {LVIF_IMAGE | LVIF_STATE};
        item.iItem = row;
        item.stateMask = LVIS_SELECTED;
        memory.Write(&item, sizeof item);
        ::SendMessageW(listView, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.At<LVITEMW>()));
        memory.Read(&item, sizeof item);
        r.image = item.iImage;
        r.selected = (item.state & LVIS_SELECTED) != 0;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The titles of a list view's columns.
inline std::vector<std::wstring> ReadColumnTitles(HANDLE process, HWND listView) {
    constexpr size_t kTextChars = 256;
    TRemoteMemory memory(process, sizeof(HDITEMW) + kTextChars * sizeof(wchar_t));
    HWND header = reinterpret_cast<HWND>(::SendMessageW(listView, LVM_GETHEADER, 0, 0));
    std::vector<std::wstring> titles;
    const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {HDI_TEXT};
        item.pszText = memory.At<wchar_t>(sizeof(HDITEMW));
        item.cchTextMax = kTextChars;
        memory.Write(&item, sizeof item);
        ::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(memory.At<HDITEMW>()));
        wchar_t text[kTextChars] = {};
        memory.Read(text, sizeof text - sizeof(wchar_t), sizeof(HDITEMW));
        titles.emplace_back(text);
    }
    return titles;
}

// Selects a row as a click does: the list view tells its window.
inline void SelectListViewRow(HANDLE process, HWND listView, int row) {
    TRemoteMemory memory(process, sizeof(LVITEMW));
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    memory.Write(&item, sizeof item);
    ::SendMessageW(listView, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(memory.At<LVITEMW>()));
}

// The entries of a combo box (its text messages are carried across processes).
inline std::vector<std::wstring> ReadComboItems(HWND combo) {
    std::vector<std::wstring> items;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
        std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(wcslen(text.c_str()));
        items.push_back(text);
    }
    return items;
}

// A control's text as the control itself gives it (GetWindowText does not
// ask a window of another process).
inline std::wstring ControlText(HWND control) {
    const auto length = ::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    ::SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

inline std::wstring ComboSelection(HWND combo) {
    const int i = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (i < 0) return {};
    const auto items = ReadComboItems(combo);
    return i < static_cast<int>(items.size()) ? items[i] : std::wstring();
}

// --- the keyboard, as a user presses it ---------------------------------------------

// The control that has the keyboard focus in the window's thread.
inline HWND FocusOf(HWND window) {
    GUITHREADINFO info{sizeof info};
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// A key pressed where the focus is (else on the window): the program's
// message loop gets it as it would get the user's key.
inline void PressKey(HWND window, UINT vk) {
    HWND focus = FocusOf(window);
    ::PostMessageW(focus ? focus : window, WM_KEYDOWN, vk, 1);
    ::PostMessageW(focus ? focus : window, WM_KEYUP, vk, 0xC0000001);
}

// Tab, waiting until the focus has moved on; the control that has it then.
inline HWND TabOn(HWND window) {
    HWND before = FocusOf(window);
    PressKey(window, VK_TAB);
    testenv::WaitFor([&] { return FocusOf(window) != before; }, 5000);
    return FocusOf(window);
}

}  // namespace setuptest
