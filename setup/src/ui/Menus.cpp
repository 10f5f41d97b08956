// Popup menus made from a design of named items.
#include "ui/Menus.h"

#include "ui/Forms.h"
#include "win/Text.h"

namespace ui {

// Builds a popup menu from its design and keeps a parallel list of names and captions, where entry
// i describes the menu item at position i. Lookups by name search that list, while edits by
// position change both sides together. Popup shows nothing until Reset has succeeded once.
void TPopupMenu::Reset() {
    win::Menu menu(::CreatePopupMenu());
    if (!menu) {
        // The error is read before the message text is built, since calls made for that could
        // overwrite it.
        const DWORD e = ::GetLastError();
        throw ECreateError(L"A popup menu could not be made:\r\n" + win::systemErrorText(e));
    }
    std::vector<TItem> items;
    for (const auto& d : m_design) {
        const bool separator = std::wstring(d.caption) == L"-";
        if (!::AppendMenuW(menu.get(), separator ? MF_SEPARATOR : MF_STRING, static_cast<UINT_PTR>(d.id),
                           separator ? nullptr : d.caption)) {
            const DWORD e = ::GetLastError();
            throw ECreateError(L"The menu item " + std::wstring(d.name) + L" could not be made:\r\n" +
                               win::systemErrorText(e));
        }
        items.push_back({d.name, d.caption, d.id});
    }
    // Both members are replaced only after every item was appended, so a throw above leaves the
    // former menu and list in place.
    m_menu = std::move(menu);
    m_items = std::move(items);
}

void TPopupMenu::Remove(const std::wstring& name) {
    // Returning at the first match ends the loop before the erased entry can upset it.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name) return RemoveItem(i);
}

bool TPopupMenu::Contains(const std::wstring& name) const {
    for (const auto& item : m_items)
        if (item.name == name) return true;
    return false;
}

std::wstring TPopupMenu::Caption(const std::wstring& name) const {
    for (const auto& item : m_items)
        if (item.name == name) return item.caption;
    return {};
}

void TPopupMenu::SetItemCaption(size_t i, const std::wstring& text) {
    m_items[i].caption = text;
    MENUITEMINFOW info = {sizeof(info)};
    info.fMask = MIIM_STRING;
    info.dwTypeData = m_items[i].caption.data();
    ::SetMenuItemInfoW(m_menu.get(), static_cast<UINT>(i), TRUE, &info);
}

void TPopupMenu::RemoveItem(size_t i) {
    ::DeleteMenu(m_menu.get(), static_cast<UINT>(i), MF_BYPOSITION);
    // Later items move down by one on both sides: after removing item 1 of 0, 1, 2, the former
    // item 2 answers to index 1.
    m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(i));
}

void TPopupMenu::Popup(HWND owner, POINT screen) const {
    if (!m_menu || m_items.empty()) return;
    // The owner must be the foreground window, or the menu stays open when the user clicks elsewhere.
    ::SetForegroundWindow(owner);
    ::TrackPopupMenu(m_menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
    ::PostMessageW(owner, WM_NULL, 0, 0);
}

}  // namespace ui
