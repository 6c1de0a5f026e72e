/*
 * Checks the archive folder for -Verifica. CheckArchiveFolder proves that a file can be created,
 * written and removed there. ScambiInVolo reads the journal of every shipment header the same way
 * a run would: it keeps the entries of the given database, counts those of other databases, and
 * treats an entry that names no database as unreadable. It returns one summary line, and sets
 * ADamaged whenever something a run would refuse to send over is found.
 */
#include "app/Verifica.h"
#include "app/Journal.h"
#include "common/Exception.h"
#include "common/FileSystem.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace qorita {
namespace {

// Picks the singular form only for exactly one: 0 gives "0 entries".
std::string Counted(std::size_t ACount, const char* AOne, const char* AMany)
{
    return std::to_string(ACount) + " " + (ACount == 1 ? AOne : AMany);
}

// The header IDs the journal has folders for (named "%08d").
std::vector<std::int32_t> JournalHeaders(const std::filesystem::path& ARoot)
{
    // Only names of exactly eight ASCII digits that are folders count, e.g. "00000042" gives 42;
    // eight digits always fit std::stoi. A listing failure throws
    // std::filesystem::filesystem_error, which ScambiInVolo reports. Sorting puts the summary in
    // ascending header order.
    std::vector<std::int32_t> headers;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(ARoot)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 8 || !std::all_of(name.begin(), name.end(),
                                             [](char ACharacter) { return ACharacter >= '0' && ACharacter <= '9'; })) {
            continue;
        }
        if (entry.is_directory()) headers.push_back(std::stoi(name));
    }
    std::sort(headers.begin(), headers.end());
    return headers;
}

// Lets unique_ptr close the probe file when the scope is left by an exception.
struct TFileClose {
    void operator()(std::FILE* AFile) const noexcept { std::fclose(AFile); }
};

}  // namespace

void CheckArchiveFolder(const std::string& AFolder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(PathFromUtf8(AFolder), error)) throw Exception("no such folder");
    // A name no archived exchange can have, unique to this process.
    const std::filesystem::path probe =
        PathFromUtf8(AFolder) / (".qorita-verifica-" + std::to_string(CurrentProcessId()) + ".tmp");
    {
        // "wx" creates the file exclusively, failing when the name already exists, so no existing
        // file is overwritten.
        std::unique_ptr<std::FILE, TFileClose> file(OpenFile(probe, "wx"));
        if (!file) throw Exception(Format("cannot create a file there: %s", std::strerror(errno)));
        const bool written = std::fputs("qorita -Verifica\n", file.get()) >= 0;
        // errno is saved right after fputs, because fclose may change it. The error reported is
        // the write's when the write failed, otherwise the close's.
        const int writeErrno = errno;
        // release() hands the FILE to fclose, so it is closed exactly once on this path. A failing
        // probe is removed quietly before raising.
        if (std::fclose(file.release()) != 0 || !written) {
            const int closeErrno = written ? errno : writeErrno;
            std::filesystem::remove(probe, error);
            throw Exception(Format("cannot write a file there: %s", std::strerror(closeErrno)));
        }
    }
    // remove returns false both on error and when the file is already gone; either way the check
    // fails.
    if (!std::filesystem::remove(probe, error)) {
        throw Exception(
            Format("cannot remove the file %s it created: %s", Utf8FromPath(probe).c_str(), error.message().c_str()));
    }
}

std::string ScambiInVolo(const std::string& AFolder, const std::string& ADatabase, bool& ADamaged)
{
    ADamaged = false;
    const std::filesystem::path root = TJournal::Root(AFolder);
    std::error_code error;
    // No journal root at all counts as no exchanges in flight, not as damage.
    if (!std::filesystem::is_directory(root, error)) return "none";
    std::vector<std::int32_t> headers;
    try {
        headers = JournalHeaders(root);
    } catch (const std::filesystem::filesystem_error& listing) {
        ADamaged = true;
        return Format("the journal %s cannot be listed: %s", Utf8FromPath(root).c_str(),
                      listing.code().message().c_str());
    }
    std::string text;
    for (const std::int32_t header : headers) {
        std::vector<std::string> damaged;
        std::vector<TJournalEntry> entries;
        try {
            entries = TJournal(AFolder, header).Read(damaged);
        } catch (const std::exception& reading) {
            // A header whose journal cannot be read at all counts as one damaged entry, shown on
            // one line.
            damaged.push_back(OneLine(reading.what()));
        }
        // A run takes only its own database's entries; one that names none
        // holds its shipment back, as a damaged one does.
        std::size_t others = 0;
        // Mirrors Read in TScambiInSospeso: own entries stay, entries naming no database move to
        // damaged, and any others are only counted. For example, 3 own entries of which 1 has its
        // answer give "1 answer ..., 2 requests ...".
        std::erase_if(entries, [&](const TJournalEntry& AEntry) {
            if (AEntry.Database == ADatabase) return false;
            if (AEntry.Database.empty()) {
                damaged.push_back(AEntry.Name + ": it names no database (written by an earlier version)");
            } else {
                ++others;
            }
            return true;
        });
        const auto answers = static_cast<std::size_t>(std::count_if(
            entries.begin(), entries.end(), [](const TJournalEntry& AEntry) { return AEntry.HasAnswer(); }));
        std::string items;
        auto add = [&items](const std::string& AItem) { items += (items.empty() ? "" : ", ") + AItem; };
        if (others > 0) {
            add(Counted(others, "entry", "entries") + " of another database on this archive folder, left to its runs");
        }
        if (answers > 0) add(Counted(answers, "answer", "answers") + " that the next run on it records");
        if (entries.size() > answers) {
            add(Counted(entries.size() - answers, "request", "requests") +
                " without answer that the next Crea sends again with the same counters");
        }
        if (!damaged.empty()) {
            ADamaged = true;
            std::string reasons;
            for (const std::string& reason : damaged) reasons += (reasons.empty() ? "" : "; ") + OneLine(reason);
            add(Counted(damaged.size(), "entry", "entries") + " that cannot be read, left for an operator (" + reasons +
                ")");
        }
        if (items.empty()) continue;  // emptied meanwhile by a run
        // Headers are joined as "header 42: ...; header 57: ...", and an empty result becomes
        // "none".
        text += (text.empty() ? "header " : "; header ") + std::to_string(header) + ": " + items;
    }
    return text.empty() ? "none" : text;
}

}  // namespace qorita
