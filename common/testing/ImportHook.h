// Test helper: puts a function of the test's own in place of one system call
// that a loaded module imports by name, for as long as the hook lives. Used
// where the system under Wine never gives the answer a test needs to see
// (a refused call), or to see the exact arguments a module hands the system.
#pragma once
#include <windows.h>

#include <cstring>

namespace testenv {

class ImportHook {
public:
    // module: the loaded image whose import table is changed; dll: the
    // imported library's file name (any case); function: the imported name.
    ImportHook(HMODULE module, const char* dll, const char* function, const void* replacement) noexcept {
        if (void** slot = FindSlot(module, dll, function)) {
            m_original = *slot;
            if (Write(slot, replacement)) m_slot = slot;
        }
    }
    // A slot the test found itself: a delay-load library's import pointer
    // (the symbol __imp_<name>), which no import table of the image lists.
    ImportHook(void** slot, const void* replacement) noexcept {
        if (!slot) return;
        m_original = *slot;
        if (Write(slot, replacement)) m_slot = slot;
    }
    ~ImportHook() {
        if (m_slot) Write(m_slot, m_original);
    }
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    [[nodiscard]] bool installed() const noexcept { return m_slot != nullptr; }
    // The system's own function, for a replacement that passes calls on.
    template <typename Fn>
    [[nodiscard]] Fn original() const noexcept {
        return reinterpret_cast<Fn>(m_original);
    }

private:
    static void** FindSlot(HMODULE module, const char* dll, const char* function) noexcept {
        if (!module) return nullptr;
        auto* base = reinterpret_cast<BYTE*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (dir.VirtualAddress == 0) return nullptr;
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
            const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
                base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    static bool Write(void** slot, const void* value) noexcept {
        DWORD old = 0;
        if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
        *slot = const_cast<void*>(value);
        ::VirtualProtect(slot, sizeof *slot, old, &old);
        return true;
    }

    void** m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace testenv
