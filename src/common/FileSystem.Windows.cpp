/*
 * Windows versions of the file helpers: opening a file with a C mode string, including exclusive
 * creation marked by 'x', listing the names in a folder as UTF-8, and creating a new folder under
 * a random name. Paths pass to the wide Windows calls unchanged, and names come back as UTF-8.
 * Failures raise an Exception that names the path and the Windows error text.
 */
#include "common/FileSystem.h"

#include "common/Exception.h"
#include "common/Paths.h"
#include "common/WindowsText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qorita {

std::FILE* OpenFile(const std::filesystem::path& APath, const char* AMode)
{
    // The C runtime's fopen knows no 'x': an exclusive creation goes through
    // _wopen with _O_EXCL, which fails on any existing name, a link included.
    if (std::strchr(AMode, 'x') == nullptr) return _wfopen(APath.c_str(), windows::Wide(AMode).c_str());
    // "wbx" gives _O_CREAT|_O_EXCL|_O_WRONLY|_O_BINARY with the stream mode "wb". "abx" also adds
    // _O_APPEND and opens the stream as "ab".
    const bool append = std::strchr(AMode, 'a') != nullptr;
    const int handle = _wopen(APath.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | (append ? _O_APPEND : 0),
                              _S_IREAD | _S_IWRITE);
    if (handle < 0) return nullptr;
    std::FILE* file = _fdopen(handle, append ? "ab" : "wb");
    // If the stream cannot wrap the descriptor, the descriptor is closed so it does not stay open.
    // The caller then sees nullptr, as from fopen.
    if (file == nullptr) _close(handle);
    return file;
}

// Appends to ANames without clearing it first. Returns false only when the folder or its path does
// not exist.
bool ListFolder(const std::filesystem::path& APath, std::vector<std::string>& ANames)
{
    WIN32_FIND_DATAW item;
    HANDLE search = FindFirstFileW((APath / L"*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
        throw Exception(
            Format("Lettura della cartella %s: %s", Utf8FromPath(APath).c_str(), windows::ErrorText(error).c_str()));
    }
    do {
        const std::wstring_view name = item.cFileName;
        if (name != L"." && name != L"..") ANames.push_back(windows::Utf8(name));
    } while (FindNextFileW(search, &item));
    // The error is read before FindClose, which could overwrite it. Any code other than
    // ERROR_NO_MORE_FILES means the listing stopped early.
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        throw Exception(
            Format("Lettura della cartella %s: %s", Utf8FromPath(APath).c_str(), windows::ErrorText(error).c_str()));
    }
    return true;
}

std::filesystem::path CreateUniqueFolder(const std::filesystem::path& AParent, const std::string& APrefix)
{
    // sizeof counts the terminating zero, hence the "- 1" below, which leaves 62 letters. Six of
    // them give 62^6 possible names; the prefix "tmp" might yield "tmp-aZ3k9Q".
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = APrefix + "-";
        for (int i = 0; i < 6; ++i) name += Letters[random() % (sizeof Letters - 1)];
        const std::filesystem::path folder = AParent / PathFromUtf8(name);
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        // Only a name that already exists leads to another attempt, up to 100 in all. Any other
        // error stops at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    // The reported reason is the last Windows error, for example ERROR_ALREADY_EXISTS after 100
    // collisions.
    throw Exception(Format("Cannot create a temporary folder in %s: %s", Utf8FromPath(AParent).c_str(),
                           windows::ErrorText(GetLastError()).c_str()));
}

}  // namespace qorita
