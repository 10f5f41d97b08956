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
inline void deleteDC(HDC h) noexcept { ::DeleteDC(h); }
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
using MemoryDC = UniqueHandle<traits::NullEmpty<HDC, traits::deleteDC>>;  // CreateCompatibleDC

// A window's device context (GetDC), given back to its window (ReleaseDC).
class WindowDC {
public:
    explicit WindowDC(HWND window) noexcept : m_window(window), m_dc(::GetDC(window)) {}
    ~WindowDC() {
        if (m_dc) ::ReleaseDC(m_window, m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    [[nodiscard]] HDC get() const noexcept { return m_dc; }
    explicit operator bool() const noexcept { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

// A paint of a window: BeginPaint now, EndPaint when it goes.
class PaintDC {
public:
    explicit PaintDC(HWND window) noexcept : m_window(window), m_dc(::BeginPaint(window, &m_ps)) {}
    ~PaintDC() { ::EndPaint(m_window, &m_ps); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    [[nodiscard]] HDC get() const noexcept { return m_dc; }
    [[nodiscard]] const PAINTSTRUCT& paint() const noexcept { return m_ps; }

private:
    HWND m_window;
    PAINTSTRUCT m_ps{};
    HDC m_dc;
};

// An object selected into a device context for a while: the one it replaced
// is selected again when this goes (before the object itself is deleted).
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept : m_dc(dc), m_old(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (m_old) ::SelectObject(m_dc, m_old);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A COM interface pointer, released exactly once.
template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    explicit ComPtr(T* p) noexcept : m_p(p) {}
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr&& o) noexcept {
        if (this != &o) reset(std::exchange(o.m_p, nullptr));
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    [[nodiscard]] T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    void reset(T* p = nullptr) noexcept {
        if (T* old = std::exchange(m_p, p)) old->Release();
    }
    // Resets first, so an out-parameter never leaks what was held.
    T** put() noexcept {
        reset();
        return &m_p;
    }
    // For calls that hand out an interface as void**.
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

private:
    T* m_p = nullptr;
};

}  // namespace win
