/*
 * Runs a fixed sequence of deployment checks and prints one line for each. Check runs a check,
 * turns any exception into that check's reason, and clears FAllOk on failure. Skip prints the line
 * and also clears FAllOk. RunChecks decides which checks can run from the results of earlier ones:
 * nothing runs without the database connection, and nothing after TABX runs without FParametri.
 * The database steps share one read-only transaction, FTransaction, which each step starts and
 * then rolls back.
 */
#include "app/Verifica.h"

#include "app/Console.h"
#include "app/CredenzialiDatabase.h"
#include "common/Exception.h"
#include "common/Text.h"
#include "data/DataAccess.h"
#include "data/DataObject.h"
#include "data/KelTabX.h"
#include "data/ParametriTabX.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbTransaction.h"
#include "labelservice/ServiceCheck.h"

#include <exception>

namespace qorita {
namespace {

constexpr const char* ArchiveFolder = "archive folder";
constexpr const char* InFlight = "exchanges in flight";

// curl's words when the courier's certificate chains to an authority that is
// not trusted.
bool UnknownIssuer(const std::string& AReason)
{
    // Both parts are required. For example, "SSL certificate problem: unable to get local issuer
    // certificate" matches, but a message about a hostname mismatch does not.
    return AReason.find("SSL certificate problem") != std::string::npos &&
           (AReason.find("issuer") != std::string::npos || AReason.find("self-signed") != std::string::npos ||
            AReason.find("self signed") != std::string::npos);
}

}  // namespace

TVerifica::TVerifica(std::string ADatabaseName) : FDatabaseName(std::move(ADatabaseName)) {}

TVerifica::~TVerifica() = default;

bool TVerifica::Check(const std::string& ALabel, const std::function<void()>& ACheck)
{
    std::string reason;
    try {
        ACheck();
    } catch (const std::exception& error) {
        reason = OneLine(error.what());
        // An exception with an empty message still counts as a failure; an empty reason would
        // otherwise be printed as "ok".
        if (reason.empty()) reason = "failed";
    }
    WriteLines(ALabel + ": " + (reason.empty() ? "ok" : reason));
    // FAllOk only ever goes from true to false, so a single failure anywhere decides the result of
    // Run.
    FAllOk = FAllOk && reason.empty();
    return reason.empty();
}

void TVerifica::Inform(const std::string& ALabel, const std::string& AText) { WriteLines(ALabel + ": " + AText); }

void TVerifica::Skip(const std::string& ALabel, const std::string& AReason)
{
    WriteLines(ALabel + ": skipped (" + AReason + ")");
    // A skipped check has not shown that the deployment works, so it counts against the result
    // just as a failure does.
    FAllOk = false;
}

bool TVerifica::Run()
{
    RunChecks();
    // Inform leaves FAllOk alone, so this line never changes the exit code.
    Inform("courier password",
           "not checked: only a real request shows whether the courier accepts QORITA_CodiceClienteQor and "
           "QORITA_PasswordClienteQor, and -Verifica sends none");
    return FAllOk;
}

void TVerifica::RunChecks()
{
    // The account that counts is the one the environment gives, as for a run.
    const std::string account = CredenzialiDatabase().UserName;
    // When the connection fails, all seven later labels are still printed as skipped, so the
    // output always has one line per check.
    if (!Check("database " + FDatabaseName + ", user " + account, [this] { ConnectDatabase(); })) {
        for (const char* label : {"tables, columns and generators", "permissions", "TABX parameters", ArchiveFolder,
                                  InFlight, "courier description", "courier endpoint"}) {
            Skip(label, "the database did not open");
        }
        return;
    }
    if (Check("tables, columns and generators", [this] { CheckObjects(); })) {
        Check("permissions", [this] { CheckPermissions(); });
    } else {
        Skip("permissions", "tables, columns or generators are missing");
    }
    // Read only: nothing to keep.
    FTransaction.Rollback();
    Check("TABX parameters", [this] { LoadParametri(); });
    // LoadParametri sets FParametri before it examines the rows. If TABX loads but shows problems,
    // its own line fails while the archive and courier checks still run. FParametri stays empty
    // only when loading itself raised.
    if (!FParametri) {
        for (const char* label : {ArchiveFolder, InFlight, "courier description", "courier endpoint"}) {
            Skip(label, "TABX could not be read");
        }
        return;
    }
    // This reference stays valid because FParametri is not assigned again during the rest of
    // RunChecks.
    const std::string& folder = FParametri->RequestResponseDir;
    if (folder.empty()) {
        Skip(ArchiveFolder, "QORITA_RequestResponseDir is not set");
        Skip(InFlight, "QORITA_RequestResponseDir is not set");
    } else if (Check(std::string(ArchiveFolder) + " " + folder, [&folder] { CheckArchiveFolder(folder); })) {
        // What the next runs recover is no fault of the deployment; an entry
        // nobody can read is, until an operator has looked at it.
        std::string database;
        try {
            database = IdentitaDatabase();
        } catch (const std::exception& error) {
            // A failure here skips the journal line instead of failing a check, and database stays
            // empty, so the journal is not read.
            Skip(InFlight, std::string("the database's identity could not be read: ") + error.what());
        }
        if (!database.empty()) {
            bool damaged = false;
            Inform(InFlight, ScambiInVolo(folder, database, damaged));
            // The text about the waiting exchanges is only informative; the result changes only
            // when ScambiInVolo reports an unreadable entry.
            FAllOk = FAllOk && !damaged;
        }
    } else {
        Skip(InFlight, "no archive folder");
    }
    // The courier needs only the parameters, so it is checked even when the archive folder failed.
    CheckServizio();
}

std::string TVerifica::IdentitaDatabase()
{
    FTransaction.Start();
    std::string identita = TQorItaDatabaseAccess(&FDatabase, &FTransaction).Identita();
    // Nothing is kept, because the transaction is read-only anyway.
    FTransaction.Rollback();
    return identita;
}

void TVerifica::LoadParametri()
{
    TQorItaParametri parametri;
    TQorItaParametriAccess(&FKelTabX).Load(parametri);
    FParametri = std::move(parametri);
    // Every row that looks like ours, so that a value given twice and a key
    // misspelled show too, each problem under its key.
    FTransaction.Start();
    const std::vector<TRigaTabX> righe = RigheQoritaTabX(FDatabase, FTransaction);
    FTransaction.Rollback();
    // Problems found in the raw rows take precedence. Problemi of the loaded values is consulted
    // only when the rows show none, so a duplicated key hides any problems in the loaded values
    // for this run.
    std::vector<std::string> problemi = EsameParametriTabX(righe);
    // The run's own checks on what it loaded still have the last word.
    if (problemi.empty()) problemi = FParametri->Problemi();
    const std::string testo = Join(problemi, "; ");
    // All problems are joined into one exception, so Check prints them on one line, for example
    // "a; b".
    if (!testo.empty()) throw Exception(testo);
}

void TVerifica::CheckServizio()
{
    // FParametri is set here, because RunChecks returns before this call when it is empty.
    const labelservice::TServiceSettings settings{FParametri->ServiceUrl, FParametri->ServiceCaFile};
    // An authority missing from the trusted ones is what QORITA_ServiceCaFile
    // is for.
    auto withIssuerHint = [&settings](const std::function<void()>& ACheck) {
        try {
            ACheck();
        } catch (const std::exception& error) {
            const std::string reason = OneLine(error.what());
            // A plain "throw" rethrows the original exception unchanged when the cause is not an
            // unknown issuer.
            if (!UnknownIssuer(reason)) throw;
            throw Exception(reason + (settings.CaFile.empty()
                                          ? "; the authority that signed the courier's certificate is not in the "
                                            "system store: name its PEM file in QORITA_ServiceCaFile"
                                          : "; the authority that signed the courier's certificate is neither in "
                                            "the system store nor in QORITA_ServiceCaFile (" +
                                                settings.CaFile + ")"));
        }
    };
    std::string endpoint;
    // The description check fills endpoint. If it fails, endpoint stays empty and the endpoint
    // check is skipped rather than run against nothing.
    if (Check("courier description " + labelservice::DescriptionLocation(settings),
              [&] { withIssuerHint([&] { endpoint = labelservice::CheckDescription(settings); }); })) {
        Check("courier endpoint " + endpoint,
              [&] { withIssuerHint([&] { labelservice::CheckEndpoint(endpoint, settings); }); });
    } else {
        Skip("courier endpoint", "no endpoint without the description");
    }
}

}  // namespace qorita
