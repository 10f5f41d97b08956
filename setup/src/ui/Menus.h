// Popup menus made from a design of named items, so that the language file
// can caption or remove each item by its name.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/LangStrings.h"
#include "win/Handle.h"

namespace ui {

// One designed item; the caption "-" makes a separator.
struct TMenuItemSpec {
    const wchar_t* name;
    const wchar_t* caption;
    int id;  // the WM_COMMAND identifier the owner receives
};

class TPopupMenu : public core::IMenuTarget {
public:
    explicit TPopupMenu(std::vector<TMenuItemSpec> design) : m_design(std::move(design)) {}

    // Makes the menu anew from its design: every item back, with its designed
    // caption. Throws ECreateError when the system refuses it.
    void Reset();
    // Takes an item out of the menu (until the next Reset); nothing when it is not there.
    void Remove(const std::wstring& name);
    [[nodiscard]] bool Contains(const std::wstring& name) const;
    [[nodiscard]] std::wstring Caption(const std::wstring& name) const;
    // Shows the menu at a point of the screen; the chosen item arrives at
    // `owner` as WM_COMMAND with its identifier.
    void Popup(HWND owner, POINT screen) const;

    // core::IMenuTarget
    size_t ItemCount() const override { return m_items.size(); }
    std::wstring ItemName(size_t i) const override { return m_items[i].name; }
    bool IsSeparator(size_t i) const override { return m_items[i].caption == L"-"; }
    void SetItemCaption(size_t i, const std::wstring& text) override;
    void RemoveItem(size_t i) override;

private:
    struct TItem {
        std::wstring name;
        std::wstring caption;
        int id;
    };
    std::vector<TMenuItemSpec> m_design;
    std::vector<TItem> m_items;  // the menu's items, by position
    win::Menu m_menu;
};

}  // namespace ui
