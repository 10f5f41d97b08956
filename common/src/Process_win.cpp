// Processes and libraries: system folder, system libraries, hidden console commands.
#include "win/Process.h"

#include <ntsecapi.h>

#include <vector>

#include "win/Text.h"

namespace win {

std::wstring SystemDirectory() {
    wchar_t dir[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(dir, n) : std::wstring();
}

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

namespace {

constexpr DWORD kReadSize = 4096;

// 128 random bits as hex: a pipe name no other process can guess in advance.
bool RandomPipeName(std::wstring& name) {
    unsigned char random[16];
    if (!::RtlGenRandom(random, sizeof random)) return false;
    name = L"\\\\.\\pipe\\orvandel-runcmd-";
    for (unsigned char b : random)
        for (unsigned char digit : {static_cast<unsigned char>(b >> 4), static_cast<unsigned char>(b & 15)})
            name.push_back(L"0123456789abcdef"[digit]);
    return true;
}

// A security descriptor whose only entry admits the user this process runs as.
class TOwnUserOnly {
public:
    bool Init() {
        KernelHandle token;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
        DWORD size = 0;
        ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        if (size < sizeof(TOKEN_USER)) return false;
        m_user.assign(size, 0);
        if (!::GetTokenInformation(token.get(), TokenUser, m_user.data(), size, &size)) return false;
        const PSID sid = reinterpret_cast<const TOKEN_USER*>(m_user.data())->User.Sid;
        m_acl.assign(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid), 0);
        auto* acl = reinterpret_cast<ACL*>(m_acl.data());
        return ::InitializeAcl(acl, static_cast<DWORD>(m_acl.size()), ACL_REVISION) &&
               ::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
               ::InitializeSecurityDescriptor(&m_sd, SECURITY_DESCRIPTOR_REVISION) &&
               ::SetSecurityDescriptorDacl(&m_sd, TRUE, acl, FALSE);
    }
    SECURITY_ATTRIBUTES Attributes() { return {sizeof(SECURITY_ATTRIBUTES), &m_sd, FALSE}; }

private:
    std::vector<BYTE> m_user;
    std::vector<BYTE> m_acl;  // DWORD-aligned, as the vector's storage is
    SECURITY_DESCRIPTOR m_sd{};
};

// The read end of a fresh pipe, for overlapped reads, and its inheritable
// write end. A pipe of our own name rather than CreatePipe: only an
// overlapped read lets one thread wait for output and the process at once.
// No other process may take the pipe: its name is random, it must be the
// first and only instance of that name, it admits only this user and no
// client from another machine; our own write end is its one client.
bool CreateOutputPipe(FileHandle& readEnd, FileHandle& writeEnd) {
    std::wstring name;
    TOwnUserOnly security;
    if (!RandomPipeName(name) || !security.Init()) return false;
    SECURITY_ATTRIBUTES ownUser = security.Attributes();
    readEnd.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0,
                                     0, &ownUser));
    if (!readEnd) return false;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    writeEnd.reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return writeEnd.valid();
}

// Overlapped reads of the pipe's read end into one buffer.
class TPipeReader {
public:
    TPipeReader(HANDLE pipe, HANDLE event) : m_hPipe(pipe), m_hEvent(event) {}

    // Starts a read; true when it completed or is pending.
    bool Start() {
        m_ov = OVERLAPPED{};
        m_ov.hEvent = m_hEvent;
        ::ResetEvent(m_hEvent);
        return ::ReadFile(m_hPipe, m_buffer, kReadSize, nullptr, &m_ov) || ::GetLastError() == ERROR_IO_PENDING;
    }
    // Bytes of the started read, waiting for them when `wait`; -1 on failure.
    long Finish(bool wait) {
        DWORD n = 0;
        return ::GetOverlappedResult(m_hPipe, &m_ov, &n, wait) ? static_cast<long>(n) : -1;
    }
    void Cancel() { ::CancelIo(m_hPipe); }
    DWORD Available() const {
        DWORD n = 0;
        return ::PeekNamedPipe(m_hPipe, nullptr, 0, nullptr, &n, nullptr) ? n : 0;
    }
    // Console programs write in the OEM code page.
    std::wstring Text(long n) const { return fromAnsi(std::string_view(m_buffer, static_cast<size_t>(n)), CP_OEMCP); }

private:
    HANDLE m_hPipe, m_hEvent;
    OVERLAPPED m_ov{};
    char m_buffer[kReadSize];
};

}  // namespace

Library LoadSystemLibrary(const wchar_t* fileName) {
    const std::wstring dir = SystemDirectory();
    if (dir.empty()) return Library();
    const std::wstring path = dir + L"\\" + fileName;
    // Its own dependencies are then looked for beside it first.
    return Library(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

namespace {
bool g_searchNarrowed = false;
}  // namespace

bool NarrowLibrarySearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel ? GetProc<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories") : nullptr;
    g_searchNarrowed = setDefault && setDefault(0x00000800 /*LOAD_LIBRARY_SEARCH_SYSTEM32*/);
    ::SetDllDirectoryW(L"");
    return g_searchNarrowed;
}

std::vector<std::wstring> PreloadSystemLibraries(std::initializer_list<const wchar_t*> fileNames) {
    std::vector<std::wstring> missing;
    if (g_searchNarrowed) return missing;
    for (const wchar_t* name : fileNames) {
        Library library = LoadSystemLibrary(name);
        if (library)
            library.release();  // kept for the life of the process
        else
            missing.emplace_back(name);
    }
    return missing;
}

int RunCMD(const std::wstring& commandLine, std::vector<std::wstring>& output,
           const std::function<void()>& whileRunning) {
    FileHandle readEnd, writeEnd;
    KernelHandle readDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!readDone || !CreateOutputPipe(readEnd, writeEnd)) return -1;

    // CreateProcessW may write into the command line: a copy of its own length.
    std::wstring command = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdOutput = writeEnd.get();
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -2;
    KernelHandle process(pi.hProcess), thread(pi.hThread);
    if (whileRunning) whileRunning();

    // The write end stays open here until the end, so the pipe never reports
    // its end: the process ending is what ends the wait.
    int result = 0;
    TPipeReader reader(readEnd.get(), readDone.get());
    auto keep = [&](long n) {
        if (n <= 0) return;
        output.push_back(reader.Text(n));
        result = 1;
    };
    while (reader.Start()) {
        const HANDLE waits[] = {readDone.get(), process.get()};
        // The read comes first, so output is taken before the end is seen.
        if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            const long n = reader.Finish(false);
            if (n < 0) break;
            keep(n);
            continue;
        }
        // The process has ended: take what the stopped read got and what is left in the pipe.
        reader.Cancel();
        keep(reader.Finish(true));
        while (reader.Available() > 0 && reader.Start()) {
            const long n = reader.Finish(true);
            if (n <= 0) break;
            keep(n);
        }
        break;
    }
    output.emplace_back();
    return result;
}

}  // namespace win
