// Where the installer's workspace goes: the user's temporary folder, or a
// root only administrators can change with every folder below it protected.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <vector>

#include "SetupProcess.h"
#include "state/Workspace.h"
#include "system/Elevation.h"
#include "testing/ImportHook.h"

namespace {

using setuptest::TempFolder;

// One entry of an access list, read with the system's own structures.
struct Entry {
    BYTE type;
    BYTE flags;
    DWORD mask;
    std::wstring sid;
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& e, std::ostream* os) {
        *os << int{e.type} << "/" << int{e.flags} << "/" << std::hex << e.mask << std::dec << "/"
            << testing::PrintToString(e.sid);
    }
};

std::wstring SidString(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return L"?";
    std::wstring s = text;
    ::LocalFree(text);
    return s;
}

// What a folder is created with: owner, whether the list is protected, the entries.
struct Made {
    std::wstring path;
    bool withDescriptor = false;
    std::wstring owner;
    bool isProtected = false;
    std::vector<Entry> entries;
};

Made Describe(LPCWSTR path, const SECURITY_ATTRIBUTES* sa) {
    Made m{path};
    if (!sa || !sa->lpSecurityDescriptor) return m;
    PSECURITY_DESCRIPTOR sd = sa->lpSecurityDescriptor;
    m.withDescriptor = true;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    if (::GetSecurityDescriptorOwner(sd, &owner, &defaulted) && owner) m.owner = SidString(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(sd, &control, &revision);
    m.isProtected = (control & SE_DACL_PROTECTED) != 0;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) || !present || !dacl) return m;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) break;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        m.entries.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask,
                             SidString(const_cast<DWORD*>(&allowed->SidStart))});
    }
    return m;
}

// Every CreateDirectoryW the installer's code makes while a test watches;
// calls with a descriptor that would make a folder fail with
// `failWithDescriptor` when it is set.
struct FolderCreation {
    static inline std::vector<Made> made;
    static inline DWORD failWithDescriptor = 0;
    static inline testenv::ImportHook* hook = nullptr;

    static BOOL WINAPI Create(LPCWSTR path, LPSECURITY_ATTRIBUTES sa) {
        made.push_back(Describe(path, sa));
        // As the system does, a folder that is there already is reported as such first.
        if (failWithDescriptor && sa && sa->lpSecurityDescriptor &&
            ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
            ::SetLastError(failWithDescriptor);
            return FALSE;
        }
        return hook->original<decltype(&::CreateDirectoryW)>()(path, sa);
    }
};

// GetSecurityInfo answering with a descriptor of the test's choosing: Wine
// keeps none on files and reports every folder as owned by the user.
struct ExistingFolders {
    static inline std::wstring sddl;

    static DWORD WINAPI Read(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID* owner, PSID* group, PACL* dacl,
                             PACL* sacl, PSECURITY_DESCRIPTOR* sd) {
        PSECURITY_DESCRIPTOR made = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made, nullptr))
            return ::GetLastError();
        BOOL defaulted = FALSE, present = FALSE;
        if (owner) ::GetSecurityDescriptorOwner(made, owner, &defaulted);
        if (group) *group = nullptr;
        if (dacl) ::GetSecurityDescriptorDacl(made, &present, dacl, &defaulted);
        if (sacl) *sacl = nullptr;
        *sd = made;
        return ERROR_SUCCESS;
    }
};

// GetTempFileNameW handing out the queued names first.
struct Naming {
    static inline std::vector<std::wstring> queued;
    static inline std::vector<std::wstring> asked;  // the folders names were asked for in
    static inline testenv::ImportHook* hook = nullptr;

    static UINT WINAPI Name(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR name) {
        asked.push_back(folder);
        if (queued.empty()) return hook->original<decltype(&::GetTempFileNameW)>()(folder, prefix, unique, name);
        ::lstrcpynW(name, queued.front().c_str(), MAX_PATH);
        queued.erase(queued.begin());
        return 1;
    }
};

// GetFileInformationByHandle reporting every entry as a junction or link.
struct SeenAsLinks {
    static inline testenv::ImportHook* hook = nullptr;

    static BOOL WINAPI Read(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
        if (!hook->original<decltype(&::GetFileInformationByHandle)>()(file, info)) return FALSE;
        info->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        return TRUE;
    }
};

const std::wstring kAdminOnly = L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

class Workspace : public testing::Test {
protected:
    void SetUp() override {
        FolderCreation::made.clear();
        FolderCreation::failWithDescriptor = 0;
        m_create = std::make_unique<testenv::ImportHook>(::GetModuleHandleW(nullptr), "kernel32.dll",
                                                         "CreateDirectoryW",
                                                         reinterpret_cast<const void*>(&FolderCreation::Create));
        FolderCreation::hook = m_create.get();
        ASSERT_TRUE(m_create->installed());
    }
    void TearDown() override {
        m_trust.reset();
        m_create.reset();
        FolderCreation::hook = nullptr;
        // The names came from the system's temporary-file naming; drop their empty files.
        for (const Made& m : FolderCreation::made) {
            const std::wstring stem = m.path.substr(m.path.find_last_of(L'\\') + 1);
            if (stem.starts_with(L"tmp")) ::DeleteFileW((GetTempDirectory() + stem + L".tmp").c_str());
        }
    }

    // Folders already there report `sddl` as their descriptor.
    void ExistingFoldersReport(const std::wstring& sddl) {
        ExistingFolders::sddl = sddl;
        if (m_trust) return;
        m_trust = std::make_unique<testenv::ImportHook>(::GetModuleHandleW(nullptr), "advapi32.dll", "GetSecurityInfo",
                                                        reinterpret_cast<const void*>(&ExistingFolders::Read));
        ASSERT_TRUE(m_trust->installed());
    }

    // The text of the start-up error CreateWorkspace raises, or empty.
    static std::wstring StartupErrorOf(const TWorkspaceRoot& root) {
        try {
            CreateWorkspace(root);
        } catch (const EStartupError& e) {
            return e.Message();
        }
        return {};
    }

    TempFolder m_root;
    std::unique_ptr<testenv::ImportHook> m_create, m_trust;
};

TEST_F(Workspace, WineIsElevatedButKeepsNoDescriptorsSoTheTemporaryFolderStays) {
    // Wine hands every program the full administrator token, manifest or not.
    EXPECT_TRUE(IsElevated());
    EXPECT_TRUE(RunningOnWine());
    const TWorkspaceRoot root = GetWorkspaceRoot();
    EXPECT_EQ(root.strFolder, GetTempDirectory());
    EXPECT_FALSE(root.bProtected);
    // Where an elevated run on Windows would go.
    EXPECT_EQ(GetProgramDataDirectory(), L"C:\\ProgramData\\");
}

TEST_F(Workspace, ProtectedRootGivesEveryFolderTheDescriptor) {
    const std::wstring root = m_root.Path() + L"\\";
    const std::wstring ws = CreateWorkspace({root, true});
    const std::wstring stem = ws.substr(ws.find_last_of(L'\\') + 1);
    EXPECT_EQ(ws, root + L"Orvandel\\Drovane\\" + stem);
    EXPECT_TRUE(stem.starts_with(L"tmp"));
    EXPECT_TRUE(win::DirectoryExists(ws));

    const std::wstring user = CurrentUserSid();
    ASSERT_TRUE(user.starts_with(L"S-1-5-")) << user;
    const std::vector<Entry> expected = {
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, L"S-1-5-32-544"},
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, L"S-1-5-18"},
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE,
         user},
    };
    ASSERT_EQ(FolderCreation::made.size(), 3u);
    const std::wstring paths[] = {root + L"Orvandel", root + L"Orvandel\\Drovane", ws};
    for (size_t i = 0; i < 3; ++i) {
        const Made& m = FolderCreation::made[i];
        SCOPED_TRACE(testing::Message() << "folder " << i);
        EXPECT_EQ(m.path, paths[i]);
        ASSERT_TRUE(m.withDescriptor);
        EXPECT_EQ(m.owner, L"S-1-5-32-544");
        EXPECT_TRUE(m.isProtected);
        EXPECT_EQ(m.entries, expected);
    }
}

TEST_F(Workspace, UnprotectedRootIsTheUsersAsBefore) {
    const std::wstring root = m_root.Path() + L"\\";
    const std::wstring ws = CreateWorkspace({root, false});
    EXPECT_TRUE(ws.starts_with(root + L"Orvandel\\Drovane\\tmp")) << ws;
    EXPECT_TRUE(win::DirectoryExists(ws));
    for (const Made& m : FolderCreation::made) EXPECT_FALSE(m.withDescriptor) << m.path;
}

TEST_F(Workspace, ExistingFoldersBelowTheProtectedRoot) {
    const std::wstring root = m_root.Path() + L"\\";
    const std::wstring orvandel = root + L"Orvandel";
    ASSERT_TRUE(::CreateDirectoryW(orvandel.c_str(), nullptr));

    // As Wine reads it: owned by the user who made it, so refused.
    std::wstring error = StartupErrorOf({root, true});
    EXPECT_NE(error.find(L"The folder " + orvandel + L" cannot hold the installer's files safely: it is owned by "),
              std::wstring::npos)
        << error;
    EXPECT_NE(error.find(L"Delete the folder"), std::wstring::npos) << error;
    EXPECT_FALSE(win::DirectoryExists(orvandel + L"\\Drovane"));

    // Owned by SYSTEM and writable by others.
    ExistingFoldersReport(L"O:SYD:P(A;OICI;FA;;;SY)(A;;0x1200a9;;;BU)(A;;0x6;;;BU)");
    error = StartupErrorOf({root, true});
    EXPECT_NE(error.find(orvandel + L" cannot hold the installer's files safely: "), std::wstring::npos) << error;
    EXPECT_NE(error.find(L"Users may change it"), std::wstring::npos) << error;
    EXPECT_FALSE(win::DirectoryExists(orvandel + L"\\Drovane"));

    // A link: whatever it reports for itself, where it leads was never checked.
    ExistingFoldersReport(kAdminOnly);
    {
        testenv::ImportHook links(::GetModuleHandleW(nullptr), "kernel32.dll", "GetFileInformationByHandle",
                                  reinterpret_cast<const void*>(&SeenAsLinks::Read));
        ASSERT_TRUE(links.installed());
        SeenAsLinks::hook = &links;
        error = StartupErrorOf({root, true});
        SeenAsLinks::hook = nullptr;
    }
    EXPECT_NE(error.find(orvandel + L" cannot hold the installer's files safely: it is a link to another place."),
              std::wstring::npos)
        << error;

    // Only administrators can change it: used, and the rest made below it.
    const std::wstring ws = CreateWorkspace({root, true});
    EXPECT_TRUE(ws.starts_with(orvandel + L"\\Drovane\\tmp")) << ws;
    EXPECT_TRUE(win::DirectoryExists(ws));
}

TEST_F(Workspace, ANameAlreadyThereIsNeverReused) {
    for (bool isProtected : {false, true}) {
        SCOPED_TRACE(isProtected ? "protected" : "the user's");
        TempFolder rootFolder;
        const std::wstring root = rootFolder.Path() + L"\\";
        const std::wstring drovane = root + L"Orvandel\\Drovane\\";
        ASSERT_TRUE(win::ForceDirectories(drovane));
        if (isProtected) ExistingFoldersReport(kAdminOnly);
        // The system's naming hands out two names whose folders are there
        // already (planted, or left by an earlier run), then names of its own.
        std::vector<std::wstring> planted;
        for (const wchar_t* stem : {L"tmpFA01", L"tmpFA02"}) {
            planted.push_back(drovane + stem);
            ASSERT_TRUE(::CreateDirectoryW(planted.back().c_str(), nullptr));
            setuptest::WriteText(planted.back() + L"\\devsetup.dll", "MZ planted");
            Naming::queued.push_back(drovane + stem + L".tmp");
        }
        testenv::ImportHook naming(::GetModuleHandleW(nullptr), "kernel32.dll", "GetTempFileNameW",
                                   reinterpret_cast<const void*>(&Naming::Name));
        ASSERT_TRUE(naming.installed());
        Naming::hook = &naming;
        const std::wstring ws = CreateWorkspace({root, isProtected});
        Naming::hook = nullptr;
        EXPECT_TRUE(Naming::queued.empty());  // both planted names were offered
        EXPECT_TRUE(ws.starts_with(drovane + L"tmp")) << ws;
        for (const std::wstring& p : planted) {
            EXPECT_NE(ws, p);
            std::string bytes;
            EXPECT_TRUE(win::ReadWholeFile(p + L"\\devsetup.dll", bytes));
            EXPECT_EQ(bytes, "MZ planted");
        }
        EXPECT_TRUE(win::DirectoryExists(ws));
        EXPECT_FALSE(win::FileExists(ws + L"\\devsetup.dll"));
        Naming::queued.clear();
        m_trust.reset();
    }
}

// The user's environment names the temporary folder; a program of the user
// can point it anywhere, so an elevated start must make nothing there.
TEST_F(Workspace, NothingIsMadeWhereTheUsersTemporaryFolderPoints) {
    TempFolder pointed, roots[2];
    struct TRestore {
        std::wstring tmp = Env(L"TMP"), temp = Env(L"TEMP");
        static std::wstring Env(const wchar_t* name) {
            wchar_t value[MAX_PATH * 2] = {};
            const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
            return n < MAX_PATH * 2 ? value : L"";
        }
        ~TRestore() {
            ::SetEnvironmentVariableW(L"TMP", tmp.empty() ? nullptr : tmp.c_str());
            ::SetEnvironmentVariableW(L"TEMP", temp.empty() ? nullptr : temp.c_str());
        }
    } restore;
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", pointed.Path().c_str()));
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TEMP", pointed.Path().c_str()));
    testenv::ImportHook naming(::GetModuleHandleW(nullptr), "kernel32.dll", "GetTempFileNameW",
                               reinterpret_cast<const void*>(&Naming::Name));
    ASSERT_TRUE(naming.installed());
    Naming::hook = &naming;
    for (bool isProtected : {true, false}) {
        SCOPED_TRACE(isProtected ? "protected" : "the user's");
        const TempFolder& rootFolder = roots[isProtected];
        const std::wstring drovane = rootFolder.Path() + L"\\Orvandel\\Drovane\\";
        if (isProtected) ExistingFoldersReport(kAdminOnly);
        Naming::asked.clear();
        const std::wstring ws = CreateWorkspace({rootFolder.Path() + L"\\", isProtected});
        EXPECT_TRUE(ws.starts_with(drovane + L"tmp")) << ws;
        EXPECT_EQ(Naming::asked, std::vector<std::wstring>{drovane});
        EXPECT_EQ(setuptest::ListFolder(pointed.Path()), std::set<std::wstring>{});
        // The name's reservation is gone again: only the workspace is there.
        EXPECT_EQ(setuptest::ListFolder(drovane), std::set<std::wstring>{ws.substr(drovane.size())});
        m_trust.reset();
    }
    Naming::hook = nullptr;
}

TEST_F(Workspace, DescriptorThatCannotBeAppliedEndsTheStart) {
    FolderCreation::failWithDescriptor = ERROR_INVALID_OWNER;
    // Where the folders are still to be made, and where only the workspace is.
    for (bool foldersThere : {false, true}) {
        SCOPED_TRACE(foldersThere ? "folders there" : "fresh root");
        TempFolder rootFolder;
        const std::wstring root = rootFolder.Path() + L"\\";
        if (foldersThere) {
            ASSERT_TRUE(win::ForceDirectories(root + L"Orvandel\\Drovane"));
            ExistingFoldersReport(kAdminOnly);
        }
        const std::wstring failed = foldersThere ? root + L"Orvandel\\Drovane" : root + L"Orvandel";
        const std::wstring error = StartupErrorOf({root, true});
        EXPECT_TRUE(error.starts_with((foldersThere ? L"Cannot create a workspace folder in " : L"Cannot create the folder ") +
                                      failed + L":\r\n"))
            << error;
        EXPECT_GT(error.size(), error.find(L":\r\n") + 3) << error;  // the system's reason follows
        EXPECT_EQ(setuptest::ListFolders(foldersThere ? root + L"Orvandel\\Drovane" : root).size(), 0u);
        m_trust.reset();
    }
}

}  // namespace
