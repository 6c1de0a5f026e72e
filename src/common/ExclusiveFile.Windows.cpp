#include "common/ExclusiveFile.h"

#include "common/Exception.h"
#include "common/FileSystem.h"
#include "common/Paths.h"
#include "common/WindowsText.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qorita {
namespace {

[[noreturn]] void Fail(const char* AWhat, const std::filesystem::path& APath, DWORD AError)
{
    throw Exception(
        Format("%s %s: errore di Windows %lu", AWhat, Utf8FromPath(APath).c_str(), static_cast<unsigned long>(AError)));
}

struct THandleClose {
    void operator()(HANDLE AHandle) const noexcept { CloseHandle(AHandle); }
};
using THandlePtr = std::unique_ptr<void, THandleClose>;
struct TLocalFree {
    void operator()(void* AMemory) const noexcept { LocalFree(AMemory); }
};
template <typename T>
using TLocalPtr = std::unique_ptr<T, TLocalFree>;

// The SID of this process's account (TokenUser), or of the owner it gives to
// what it creates (TokenOwner: the Administrators group for an administrator
// on some systems).
std::vector<BYTE> TokenSid(TOKEN_INFORMATION_CLASS AClass)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        throw Exception(Format("Lettura dell'utente del processo: errore di Windows %lu", GetLastError()));
    const THandlePtr tokenOwner(token);
    DWORD size = 0;
    GetTokenInformation(token, AClass, nullptr, 0, &size);
    std::vector<BYTE> information(size);
    if (size == 0 || !GetTokenInformation(token, AClass, information.data(), size, &size))
        throw Exception(Format("Lettura dell'utente del processo: errore di Windows %lu", GetLastError()));
    PSID sid = AClass == TokenUser ? reinterpret_cast<TOKEN_USER*>(information.data())->User.Sid
                                   : reinterpret_cast<TOKEN_OWNER*>(information.data())->Owner;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

std::wstring SidText(PSID ASid)
{
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(ASid, &text)) return L"?";
    const TLocalPtr<wchar_t> owner(text);
    return text;
}

// A folder of ours: full control for this account, the system and the
// administrators, passed on to the files and folders inside, and nothing
// inherited from the archive folder, whose rights may let other users in.
// The same three entries as a user's profile folder.
TLocalPtr<void> PrivateSecurity()
{
    std::vector<BYTE> user = TokenSid(TokenUser);
    const std::wstring text = L"D:P(A;OICI;FA;;;" + SidText(user.data()) + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        throw Exception(Format("Preparazione dei permessi della cartella: errore di Windows %lu", GetLastError()));
    return TLocalPtr<void>(descriptor);
}

// True when the DACL lets in anyone but this account (as user or as default
// owner), the system and the administrators: no DACL at all lets in everyone.
bool OpenToOthers(PSECURITY_DESCRIPTOR ADescriptor, const std::vector<BYTE>& AUser, const std::vector<BYTE>& AOwner)
{
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(ADescriptor, &present, &dacl, &defaulted) || !present || dacl == nullptr)
        return true;
    BYTE systemSid[SECURITY_MAX_SID_SIZE], administratorsSid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof systemSid;
    CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &size);
    size = sizeof administratorsSid;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administratorsSid, &size);
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry)) return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // What denies access narrows it; entries of other kinds (objects,
        // callbacks, audit) are taken as letting in someone else.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return true;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        const bool ours = EqualSid(sid, const_cast<BYTE*>(AUser.data())) ||
                          EqualSid(sid, const_cast<BYTE*>(AOwner.data())) || EqualSid(sid, systemSid) ||
                          EqualSid(sid, administratorsSid);
        if (!ours) return true;
    }
    return false;
}

// Checks an existing entry; false when there is none. A junction or a
// symbolic link (a reparse point) is never used as one of our folders; a
// folder of another account is refused; ours open to other accounts is
// narrowed, through a handle on the folder itself.
bool CheckFolder(const std::filesystem::path& APath)
{
    const DWORD attributes = GetFileAttributesW(APath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
        Fail("Lettura della cartella", APath, error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        throw Exception(
            Format("La cartella %s è un collegamento simbolico: non viene seguito", Utf8FromPath(APath).c_str()));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) Fail("Lettura della cartella", APath, ERROR_DIRECTORY);

    // The owner may always read and change the rights; another account that
    // cannot is not the owner.
    const THandlePtr folder(CreateFileW(APath.c_str(), READ_CONTROL | WRITE_DAC,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (folder.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            throw Exception(
                Format("La cartella %s appartiene a un altro utente: non viene usata", Utf8FromPath(APath).c_str()));
        }
        Fail("Apertura della cartella", APath, error);
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    const DWORD read =
        GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, nullptr, nullptr, &current);
    if (read != ERROR_SUCCESS) Fail("Lettura dei permessi della cartella", APath, read);
    const TLocalPtr<void> currentOwner(current);
    std::vector<BYTE> user = TokenSid(TokenUser);
    std::vector<BYTE> defaultOwner = TokenSid(TokenOwner);
    if (owner == nullptr || (!EqualSid(owner, user.data()) && !EqualSid(owner, defaultOwner.data()))) {
        throw Exception(Format("La cartella %s appartiene a un altro utente (%s): non viene usata",
                               Utf8FromPath(APath).c_str(),
                               owner != nullptr ? windows::Utf8(SidText(owner)).c_str() : "nessuno"));
    }
    // Ours, but open to others (made so by hand, by an earlier version, or
    // inheriting the archive folder's rights): given the rights of a new one.
    if (!OpenToOthers(current, user, defaultOwner)) return true;
    const TLocalPtr<void> wanted = PrivateSecurity();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(wanted.get(), &present, &dacl, &defaulted);
    const DWORD narrowed =
        SetSecurityInfo(folder.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, dacl, nullptr);
    if (narrowed != ERROR_SUCCESS) Fail("Protezione della cartella", APath, narrowed);
    return true;
}

}  // namespace

std::FILE* OpenNewFile(const std::filesystem::path& APath)
{
    // CREATE_NEW (through _O_EXCL) fails on any existing name, a link too.
    return OpenFile(APath, "wbx");
}

void MakePrivateFolder(const std::filesystem::path& APath)
{
    const TLocalPtr<void> security = PrivateSecurity();
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    if (CreateDirectoryW(APath.c_str(), &attributes)) return;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) Fail("Creazione della cartella", APath, error);
    CheckFolder(APath);
}

bool CheckPrivateFolder(const std::filesystem::path& APath) { return CheckFolder(APath); }

bool ReadFileNoLink(const std::filesystem::path& APath, std::string& AText)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not what it names, so
    // a link is seen and refused.
    HANDLE file = CreateFileW(APath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
        Fail("Lettura di", APath, error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        Fail("Lettura di", APath, error);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(file);
        throw Exception(Format("%s è un collegamento simbolico: non viene seguito", Utf8FromPath(APath).c_str()));
    }
    AText.clear();
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            Fail("Lettura di", APath, error);
        }
        if (got == 0) break;
        AText.append(buffer, got);
    }
    CloseHandle(file);
    return true;
}

}  // namespace qorita
