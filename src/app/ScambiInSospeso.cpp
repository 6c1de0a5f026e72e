#include "app/ScambiInSospeso.h"

#include "app/Console.h"
#include "app/Failpoint.h"
#include "common/DurableFile.h"
#include "common/Exception.h"
#include "common/Paths.h"
#include "common/Text.h"

#include <algorithm>

namespace qorita {
namespace {

constexpr const char* InvioRifiutato =
    "Giornale degli scambi illeggibile: nessun AddParcel viene inviato per questa spedizione finché il file non "
    "viene riparato o rimosso";

}  // namespace

TScambiInSospeso::TScambiInSospeso(const std::string& AArchiveFolder, std::int32_t ATestata,
                                   std::function<std::string()> ADatabase)
    : FJournal(PathFromUtf8(AArchiveFolder), ATestata),
      FMark(TJournal::Root(PathFromUtf8(AArchiveFolder))),
      FDatabaseReader(std::move(ADatabase))
{
}

void TScambiInSospeso::ReportNonBlocking(const char* AWhat, const std::exception& AError, bool AGiveUp)
{
    if (AGiveUp) FUsable = false;
    WriteLines(Format("(Errore non bloccante) %s del giornale degli scambi:", AWhat));
    WriteLines(AError.what());
}

void TScambiInSospeso::RecordUnreadable(const std::exception& AError)
{
    FIlleggibili.push_back(AError.what());
    ReportNonBlocking("Fallita lettura", AError, false);
}

void TScambiInSospeso::MarkUnusable(const std::string& AMessage) { RecordUnreadable(Exception(AMessage)); }

const std::string& TScambiInSospeso::Database()
{
    if (!FDatabase) {
        try {
            FDatabase = FDatabaseReader();
        } catch (const std::exception& error) {
            throw Exception(ComposeMessage("Lettura dell'identità del database:", error.what()));
        }
    }
    return *FDatabase;
}

std::string TScambiInSospeso::PathOf(const TJournalEntry& AEntry) const
{
    return FJournal.PathOf(AEntry.Name).string();
}

std::vector<TJournalEntry> TScambiInSospeso::Read()
{
    WaitForAnswer();
    std::vector<std::string> damaged;
    std::vector<TJournalEntry> entries;
    try {
        entries = FJournal.Read(damaged);
    } catch (const std::exception& error) {
        RecordUnreadable(error);
    }
    // A damaged entry is left where it is, for someone to look at; whose it
    // is cannot be told, so it holds back this database's AddParcel too.
    for (const std::string& message : damaged) RecordUnreadable(Exception(message));
    if (entries.empty()) return entries;
    std::vector<TJournalEntry> own;
    try {
        const std::string& database = Database();
        for (TJournalEntry& entry : entries) {
            if (entry.Database == database) {
                own.push_back(std::move(entry));
            } else if (entry.Database.empty()) {
                MarkUnusable(
                    "Voce del giornale degli scambi senza il database a cui appartiene (scritta da una "
                    "versione precedente): " +
                    PathOf(entry));
            }
            // Any other belongs to another database on this archive folder.
        }
    } catch (const std::exception& error) {
        RecordUnreadable(error);
    }
    return own;
}

void TScambiInSospeso::Close(const TJournalEntry& AEntry)
{
    WaitForAnswer();
    if (!AEntry.Name.empty()) FChiuse.push_back(AEntry.Name);
}

void TScambiInSospeso::ReuseContatori(const TJournalEntry& AEntry)
{
    for (const TJournalCollo& collo : AEntry.Colli) FContatoriRipresi[collo.NCollo] = collo.ContatoreProgressivo;
    FSuperate.push_back(AEntry.Name);
}

std::optional<std::int32_t> TScambiInSospeso::ReusedContatore(std::int32_t ANCollo) const
{
    const auto found = FContatoriRipresi.find(ANCollo);
    if (found == FContatoriRipresi.end()) return std::nullopt;
    return found->second;
}

std::int32_t TScambiInSospeso::HighestContatoreSent()
{
    if (!FHighestContatore) {
        try {
            FHighestContatore = FMark.Highest();
        } catch (const std::exception& error) {
            // A counter at or below a mark that cannot be read may have
            // reached the courier already.
            throw Exception(ComposeMessage(InvioRifiutato, error.what()));
        }
    }
    return *FHighestContatore;
}

void TScambiInSospeso::CheckSendAllowed()
{
    WaitForAnswer();
    HighestContatoreSent();
    if (!FIlleggibili.empty()) throw Exception(ComposeMessage(InvioRifiutato, JoinLines(FIlleggibili)));
}

TScambiInSospeso::TEntryWrite::TEntryWrite(TScambiInSospeso* AOwner, std::future<std::exception_ptr> AWritten)
    : FOwner(AOwner), FWritten(std::move(AWritten))
{
}

TScambiInSospeso::TEntryWrite::~TEntryWrite() { Wait(); }

void TScambiInSospeso::TEntryWrite::Wait()
{
    if (!FWritten.valid()) return;
    const std::exception_ptr failure = FWritten.get();
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // Without its entry the run goes on, as it would with no journal at
        // all: a request still goes out, an answer is still taken over.
        try {
            FOwner->ReportNonBlocking("Fallita scrittura", error);
        } catch (...) {
            // A report that cannot be printed changes nothing of the run.
        }
    }
}

TScambiInSospeso::TEntryWrite TScambiInSospeso::RecordRequest(TJournalEntry& AEntry)
{
    WaitForAnswer();
    if (!FUsable) return {this, {}};
    // Where no thread can be started, the writes run in Wait.
    return {this, std::async(std::launch::async | std::launch::deferred, [this, &AEntry]() -> std::exception_ptr {
                try {
                    WriteRequest(AEntry);
                    return nullptr;
                } catch (...) {
                    AEntry.Name.clear();
                    return std::current_exception();
                }
            })};
}

void TScambiInSospeso::WriteRequest(TJournalEntry& AEntry)
{
    AEntry.Database = Database();
    std::int32_t highest = 0;
    for (const TJournalCollo& collo : AEntry.Colli) highest = std::max(highest, collo.ContatoreProgressivo);
    FMark.Raise(highest);
    FHighestContatore = std::max(HighestContatoreSent(), highest);
    FJournal.Write(AEntry);
    // Only now: the new entry carries the counters the old ones kept.
    for (const std::string& name : FSuperate) FJournal.Remove(name);
    FSuperate.clear();
}

void TScambiInSospeso::RecordAnswer(TJournalEntry& AEntry, const std::string& AFileXmlResponse)
{
    WaitForAnswer();
    // Without an archived answer there is nothing to point at: the entry stays
    // a request without answer, whose counters the next run sends again.
    if (!FUsable || AEntry.Name.empty() || AFileXmlResponse.empty()) {
        QORITA_FAILPOINT("dopo-la-risposta");
        return;
    }
    AEntry.FileXmlResponse = AFileXmlResponse;
    auto write = [this, answered = AEntry]() mutable -> std::exception_ptr {
        std::exception_ptr failure;
        try {
            SyncFile(PathFromUtf8(answered.FileXmlResponse));
            FJournal.Write(answered);
        } catch (...) {
            failure = std::current_exception();
        }
        QORITA_FAILPOINT("dopo-la-risposta");
        return failure;
    };
    // Where no thread can be started, the writes run in the wait.
    FAnswerWrite.emplace(TEntryWrite(this, std::async(std::launch::async | std::launch::deferred, std::move(write))));
}

void TScambiInSospeso::WaitForAnswer()
{
    if (!FAnswerWrite) return;
    // Reset after the wait: a failure's report reaches this object.
    FAnswerWrite->Wait();
    FAnswerWrite.reset();
}

void TScambiInSospeso::BeforeCommit() { WaitForAnswer(); }

void TScambiInSospeso::AfterCommit()
{
    WaitForAnswer();
    if (!FUsable) return;
    try {
        for (const std::string& name : FChiuse) FJournal.Remove(name);
    } catch (const std::exception& error) {
        // The entry stays: the next run finds its answer recorded and removes it.
        ReportNonBlocking("Fallita scrittura", error);
    }
    FChiuse.clear();
}

}  // namespace qorita
