// One move-only owner for every kind of Win32 handle, closed exactly once.
#pragma once
#include <windows.h>
#include <utility>

namespace win {

// Traits name the handle type, its empty value (NULL or INVALID_HANDLE_VALUE)
// and the call that closes it.
template <typename Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::type;
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(pointer h) noexcept : m_h(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : m_h(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    [[nodiscard]] pointer get() const noexcept { return m_h; }
    [[nodiscard]] bool valid() const noexcept { return m_h != Traits::empty(); }
    explicit operator bool() const noexcept { return valid(); }
    pointer release() noexcept { return std::exchange(m_h, Traits::empty()); }
    void reset(pointer h = Traits::empty()) noexcept {
        pointer old = std::exchange(m_h, h);
        if (old != Traits::empty()) Traits::close(old);
    }
    // Resets first, so an out-parameter never leaks what was held.
    pointer* put() noexcept {
        reset();
        return &m_h;
    }

private:
    pointer m_h = Traits::empty();
};

namespace traits {
template <typename T, auto Close>
struct NullEmpty {
    using type = T;
    static T empty() noexcept { return nullptr; }
    static void close(T h) noexcept { Close(h); }
};
template <auto Close>
struct InvalidEmpty {
    using type = HANDLE;
    static HANDLE empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { Close(h); }
};
inline void closeHandle(HANDLE h) noexcept { ::CloseHandle(h); }
inline void findClose(HANDLE h) noexcept { ::FindClose(h); }
inline void regCloseKey(HKEY h) noexcept { ::RegCloseKey(h); }
inline void freeLibrary(HMODULE h) noexcept { ::FreeLibrary(h); }
inline void deleteObject(HGDIOBJ h) noexcept { ::DeleteObject(h); }
inline void destroyIcon(HICON h) noexcept { ::DestroyIcon(h); }
inline void destroyMenu(HMENU h) noexcept { ::DestroyMenu(h); }
inline void localFree(HLOCAL h) noexcept { ::LocalFree(h); }
inline void unregisterDeviceNotification(HDEVNOTIFY h) noexcept { ::UnregisterDeviceNotification(h); }
}  // namespace traits

using KernelHandle = UniqueHandle<traits::NullEmpty<HANDLE, traits::closeHandle>>;  // process, thread, event, pipe
using FileHandle = UniqueHandle<traits::InvalidEmpty<traits::closeHandle>>;        // CreateFile
using FindHandle = UniqueHandle<traits::InvalidEmpty<traits::findClose>>;          // FindFirstFile
using RegKey = UniqueHandle<traits::NullEmpty<HKEY, traits::regCloseKey>>;
using Library = UniqueHandle<traits::NullEmpty<HMODULE, traits::freeLibrary>>;
using GdiObject = UniqueHandle<traits::NullEmpty<HGDIOBJ, traits::deleteObject>>;
using Font = UniqueHandle<traits::NullEmpty<HFONT, traits::deleteObject>>;
using Brush = UniqueHandle<traits::NullEmpty<HBRUSH, traits::deleteObject>>;
using Bitmap = UniqueHandle<traits::NullEmpty<HBITMAP, traits::deleteObject>>;
using Icon = UniqueHandle<traits::NullEmpty<HICON, traits::destroyIcon>>;
using Menu = UniqueHandle<traits::NullEmpty<HMENU, traits::destroyMenu>>;
using LocalMemory = UniqueHandle<traits::NullEmpty<HLOCAL, traits::localFree>>;
using DeviceNotification = UniqueHandle<traits::NullEmpty<HDEVNOTIFY, traits::unregisterDeviceNotification>>;

}  // namespace win
