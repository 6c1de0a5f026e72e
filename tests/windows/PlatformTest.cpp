// The platform seams as the Windows build implements them: UTF-8 names reach
// the file system as the same characters, durable writes replace whole files,
// exclusive creation refuses an existing name, the lock file keeps its value,
// folders are listed in UTF-8, libraries load by name or fail with a reason.
#include "ErrorOf.h"
#include "TempFolder.h"
#include "common/DurableFile.h"
#include "common/Environment.h"
#include "common/ExclusiveFile.h"
#include "common/FileSystem.h"
#include "common/LockedFile.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/SharedLibrary.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace qorita {
namespace {

// "Società" in UTF-8, as TABX holds an archive folder's name.
const std::string Societa = "Societ\xC3\xA0";

class TPlatformTest : public ::testing::Test {
protected:
    const support::TTempFolder FTemp{"qorita-platform"};
};

TEST_F(TPlatformTest, AFolderWithAccentsHoldsDurableFilesUnderItsRealName)
{
    const std::filesystem::path folder = FTemp.Path() / PathFromUtf8(Societa);
    CreateFolderDurably(folder);
    CreateFolderDurably(folder);  // already there: fine
    // The wide name the system sees is the one the user wrote.
    EXPECT_TRUE(std::filesystem::is_directory(FTemp.Path() / std::filesystem::path(L"Societ\u00E0")));

    const std::filesystem::path file = folder / PathFromUtf8("00001234_Risposta_" + Societa + ".xml");
    WriteFileDurably(file, "prima\r\n");
    WriteFileDurably(file, "<r>seconda \xC3\xA8</r>\n");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(file, text));
    EXPECT_EQ(text, "<r>seconda \xC3\xA8</r>\n");  // byte for byte, no CR added
    SyncFile(file);
    SyncFolder(folder);

    std::vector<std::string> names;
    ASSERT_TRUE(ListFolder(folder, names));
    // The temporary file of each write is gone.
    EXPECT_EQ(names, std::vector<std::string>{"00001234_Risposta_" + Societa + ".xml"});
    names.clear();
    ASSERT_TRUE(ListFolder(FTemp.Path(), names));
    EXPECT_EQ(names, std::vector<std::string>{Societa});
    EXPECT_EQ(Utf8FromPath(file.parent_path().filename()), Societa);
}

// The journal's files: folders made once and taken as they are after, files
// only ever created new, read back whole; a missing one is no error.
TEST_F(TPlatformTest, TheJournalsFoldersAndFilesAreMadeNewAndReadBack)
{
    const std::filesystem::path folder = FTemp.Path() / PathFromUtf8(Societa) / ".journal";
    std::filesystem::create_directories(folder.parent_path());
    EXPECT_FALSE(CheckPrivateFolder(folder));
    MakePrivateFolder(folder);
    MakePrivateFolder(folder);  // already there: fine
    EXPECT_TRUE(CheckPrivateFolder(folder));

    const std::filesystem::path file = folder / "00001234.journal";
    std::string text;
    EXPECT_FALSE(ReadFileNoLink(file, text));
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> created(OpenNewFile(file), std::fclose);
        ASSERT_NE(created, nullptr);
        std::fputs("Database=x\n", created.get());
    }
    EXPECT_EQ(OpenNewFile(file), nullptr);  // a taken name is never written over
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(ReadFileNoLink(file, text));
    EXPECT_EQ(text, "Database=x\n");
    EXPECT_NE(test::ErrorOf([&] { MakePrivateFolder(file); }), "");  // a file is not a folder
}

// The DACL of a file or folder as SDDL text.
std::string DaclText(const std::filesystem::path& APath)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(APath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return "unreadable";
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                         nullptr);
    const std::string dacl = text != nullptr ? Utf8FromPath(text) : "none";
    LocalFree(text);
    LocalFree(descriptor);
    return dacl;
}

// This process's account as SDDL text.
std::string UserSid()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE buffer[256];
    DWORD size = sizeof buffer;
    GetTokenInformation(token, TokenUser, buffer, size, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
    const std::string sid = Utf8FromPath(text);
    LocalFree(text);
    return sid;
}

// A journal folder keeps out the other users that the archive folder lets in:
// its DACL lets in this account, the system and the administrators only.
// (Wine keeps no DACLs: it maps them onto the Unix mode bits and back, so
// there a DACL reads as entries for the system, the owner and everyone.)
TEST_F(TPlatformTest, AJournalFolderIsClosedToOtherAccounts)
{
    const std::filesystem::path archive = FTemp.Path() / "archivio";
    std::filesystem::create_directory(archive);
    ASSERT_NE(DaclText(archive).find(";WD)"), std::string::npos) << "the archive folder lets everyone in";

    const std::filesystem::path journal = archive / ".journal";
    MakePrivateFolder(journal);
    const std::string dacl = DaclText(journal);
    EXPECT_NE(dacl.find("(A;OICI;FA;;;" + UserSid() + ")"), std::string::npos) << dacl;
    for (const char* others : {";WD)", ";BU)", ";AU)", ";S-1-1-0)"})
        EXPECT_EQ(dacl.find(others), std::string::npos) << dacl;
    EXPECT_TRUE(CheckPrivateFolder(journal));
    EXPECT_EQ(DaclText(journal), dacl);  // taken as it is
}

// Environment values (the database account, for one) arrive as UTF-8 whole,
// also with characters that the ANSI code page lacks.
TEST(TEnvironmentTest, ValuesArriveAsUtf8)
{
    ASSERT_EQ(_wputenv_s(L"QORITA_TEST_AMBIENTE", L"Societ\u00E0 \u03A9"), 0);
    EXPECT_EQ(EnvironmentText("QORITA_TEST_AMBIENTE"), "Societ\xC3\xA0 \xCE\xA9");
    ASSERT_EQ(_wputenv_s(L"QORITA_TEST_AMBIENTE", L""), 0);
    EXPECT_EQ(EnvironmentText("QORITA_TEST_AMBIENTE"), std::nullopt);
}

TEST_F(TPlatformTest, MissingThingsAreToldApartFromFailures)
{
    std::string text;
    EXPECT_FALSE(ReadWholeFile(FTemp.Path() / "nessuno.xml", text));
    std::vector<std::string> names;
    EXPECT_FALSE(ListFolder(FTemp.Path() / "nessuna", names));
    // A folder where a file is: named in the error.
    WriteFileDurably(FTemp.Path() / "file", "x");
    const std::string error = test::ErrorOf([&] { CreateFolderDurably(FTemp.Path() / "file"); });
    EXPECT_NE(error.find("Creazione della cartella"), std::string::npos) << error;
    EXPECT_NE(error.find("file"), std::string::npos) << error;
    // Writing into a folder that does not exist.
    const std::string missing = test::ErrorOf([&] { WriteFileDurably(FTemp.Path() / "nessuna" / "f.xml", "x"); });
    EXPECT_NE(missing.find("Creazione di"), std::string::npos) << missing;
}

TEST_F(TPlatformTest, ExclusiveCreationRefusesAnExistingName)
{
    const std::filesystem::path probe = FTemp.Path() / PathFromUtf8(".prova-" + Societa + ".tmp");
    std::FILE* file = OpenFile(probe, "wx");
    ASSERT_NE(file, nullptr);
    ASSERT_GE(std::fputs("a\nb\n", file), 0);
    ASSERT_EQ(std::fclose(file), 0);
    errno = 0;
    EXPECT_EQ(OpenFile(probe, "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    // Binary: the bytes written are the bytes read.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(probe, text));
    EXPECT_EQ(text, "a\nb\n");
}

TEST_F(TPlatformTest, LockedFileKeepsTheLastValueWritten)
{
    const std::filesystem::path path = FTemp.Path() / "ContatoreProgressivo";
    {
        TLockedFile file(path);
        EXPECT_EQ(file.ReadStart(), "");
        file.WriteAll("00000000042\n");
    }
    {
        TLockedFile file(path);
        EXPECT_EQ(file.ReadStart(), "00000000042\n");
        file.WriteAll("7\n");  // shorter: the rest is cut off
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, "7\n");
}

TEST(TSharedLibraryTest, LoadsBySystemSearchAndSaysWhyNot)
{
    std::string error;
    const std::unique_ptr<TSharedLibrary> kernel = TSharedLibrary::Load("kernel32.dll", error);
    ASSERT_TRUE(kernel) << error;
    EXPECT_NE(kernel->Symbol("GetCurrentProcessId"), nullptr);
    EXPECT_EQ(kernel->Symbol("fb_get_master_interface"), nullptr);
    EXPECT_FALSE(TSharedLibrary::Load(ProgramFolder() / "fbclient-nessuno.dll", error));
    EXPECT_FALSE(error.empty());
}

TEST(TProcessTest, KnowsItsFolderAndId)
{
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "platform_tests.exe")) << Utf8FromPath(ProgramFolder());
    EXPECT_NE(CurrentProcessId(), 0u);
    EXPECT_EQ(ProcessBits, static_cast<int>(sizeof(void*) * 8));
}

}  // namespace
}  // namespace qorita
