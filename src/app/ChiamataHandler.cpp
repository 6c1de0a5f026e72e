/*
 * Runs one call through a fixed sequence: connect and make the session, start its single
 * transaction, load the call row, set the outcome to success, then load the parameters and run the
 * chosen operation. Errors from the parameters or the operation become outcome -1 with their
 * message. Other errors, such as a missing call row, are held until after the commit and then
 * rethrown. Either way the journal is flushed, the call row is written when it was found, the
 * transaction is committed and the journal is cleaned, in that order.
 */
#include "app/ChiamataHandler.h"

#include "app/ChiamataHandler.Sessione.h"
#include "app/CmdParams.h"
#include "app/Console.h"
#include "app/CredenzialiDatabase.h"
#include "app/Failpoint.h"
#include "app/Recupero.h"
#include "app/Scambi.h"
#include "app/Spedizione.h"
#include "common/Exception.h"

#include <chrono>
#include <exception>
#include <optional>

namespace qorita {

TChiamataHandler::TChiamataHandler() = default;
TChiamataHandler::~TChiamataHandler() = default;

void TChiamataHandler::Run(const TCmdParams& AParams)
{
    const std::optional<TComando> comando = AParams.GetComando();
    if (!comando) {
        // Refused before any connection, so that no call row is touched.
        throw Exception(
            Format("Comando CMD \"%s\" non riconosciuto: usare -Crea, -Conferma, -CreaConferma, -Elimina o "
                   "-Verifica",
                   AParams.NomeComando().c_str()));
    }
    // A failed connection throws before FSessione exists, so it escapes straight to the caller
    // with nothing to commit.
    ConnectDatabase(comando->DatabaseName);
    FSessione->Transaction.Start();

    // Holds errors from LoadChiamata and any error not derived from std::exception, so that the
    // commit below still runs before they are rethrown.
    std::exception_ptr escaping;
    try {
        LoadChiamata(comando->ChiamataId);
        // Success is set first, so an operation that returns without calling SetEsito reports 0;
        // the operations overwrite it with 1 when there is nothing to do.
        SetEsito(0, "OK");
        try {
            LoadParametri();
            switch (comando->Tipo) {
            case TTipoComando::Crea: RunCrea(); break;
            case TTipoComando::Conferma: RunConferma(); break;
            case TTipoComando::CreaConferma: RunCreaConferma(); break;
            case TTipoComando::Elimina: RunElimina(); break;
            case TTipoComando::Verifica:
                // Run by the entry without a call row (Verifica.h).
                break;
            }
        } catch (const std::exception& error) {
            // Swallowed here: Run then returns normally, and the failure lives only in the call
            // row committed below.
            SetEsito(-1, error.what());
        }
    } catch (...) {
        escaping = std::current_exception();
    }
    // An answer recorded in the journal is on disk before the commit.
    if (FRecupero) FRecupero->ScambiInSospeso().BeforeCommit();
    // False when the row was not found or had no TESTATA, so such a row is never written back.
    if (FChiamataTrovata) SaveChiamata();
    QORITA_FAILPOINT("prima-del-commit");
    // If the commit throws, its error escapes instead of any held one, and AfterCommit is not
    // reached, so the journal keeps its entries.
    FSessione->Transaction.Commit();
    QORITA_FAILPOINT("dopo-il-commit");
    // Only answers the database now holds leave the journal.
    if (FRecupero) FRecupero->ScambiInSospeso().AfterCommit();
    if (escaping) std::rethrow_exception(escaping);
}

bool TChiamataHandler::DisconnectDatabase() noexcept
{
    // Statements first, then the transactions they ran in, then the connection.
    FRecupero.reset();
    // FRecupero is built on FSessione->Spedizioni and *FScambi, so it goes first, then the
    // exchanges, then the session.
    FScambi.reset();
    FSessione.reset();
    try {
        FDatabase.Close();
        return true;
    } catch (...) {
        return false;
    }
}

void TChiamataHandler::SetEsito(std::int32_t ACodice, const std::string& AMessaggio)
{
    FChiamata.EsitoCodice = ACodice;
    FChiamata.EsitoMessaggio = AMessaggio;
}

void TChiamataHandler::ConnectDatabase(const std::string& ADatabaseName)
{
    try {
        FDatabase.Open(ADatabaseName, CredenzialiDatabase());
    } catch (const std::exception& error) {
        // Keeps the driver's message after the name of the database that could not be opened.
        throw Exception(ComposeMessage(Format("Impossibile stabilire la connessione al DB %s", ADatabaseName.c_str()),
                                       error.what()));
    }
    // Made only once Open has succeeded.
    FSessione = std::make_unique<TSessione>(FDatabase);
}

void TChiamataHandler::LoadParametri()
{
    FSessione->Parametri.Load(FParametri);
    FParametri.Validate();
    // Built only after Validate, on the session's log access; Recupero depends on it existing.
    FScambi = std::make_unique<TScambi>(Settings(), FParametri.RequestResponseDir, FSessione->Log);
}

labelservice::TServiceSettings TChiamataHandler::Settings() const
{
    // The deadline counts from FInizio, set when the handler was made, so connecting and loading
    // use up the run's time too: with 300 seconds the courier must finish by FInizio + 300 s.
    const std::chrono::seconds runTimeout(FParametri.RunTimeoutSeconds());
    labelservice::TServiceSettings settings{FParametri.ServiceUrl, FParametri.ServiceCaFile,
                                            std::chrono::seconds(FParametri.ServiceTimeoutSeconds()),
                                            FInizio + runTimeout, runTimeout};
    // Does nothing outside the test build.
    TestStallTimeout(settings.StallTimeout);
    return settings;
}

void TChiamataHandler::LoadChiamata(std::int32_t AId)
{
    FChiamataTrovata = FSessione->Chiamate.Load(AId, FChiamata);
    if (!FChiamataTrovata) throw Exception(Format("Record ID %d non trovato in QORITA_CHIAMATE", AId));
    if (FChiamata.Testata == 0) {
        // Refused: the row stays exactly as the application wrote it. Written
        // back, a code it left NULL would come back as 0, a success.
        FChiamataTrovata = false;
        throw Exception(Format("Record ID %d in QORITA_CHIAMATE senza valore nel campo TESTATA", AId));
    }
}

TSpedizione TChiamataHandler::LoadSpedizione() { return FSessione->Spedizioni.Load(FChiamata.Testata); }

TRecupero& TChiamataHandler::Recupero()
{
    // Needs FScambi, so it must not be called before LoadParametri.
    if (!FRecupero) {
        FRecupero = std::make_unique<TRecupero>(
            FParametri.RequestResponseDir, FChiamata.Testata,
            [&database = FSessione->Database] { return database.Identita(); }, FSessione->Spedizioni, *FScambi);
    }
    return *FRecupero;
}

TQorItaLogData TChiamataHandler::NewLog(const TSpedizione& ASpedizione, const std::string& AOperazione) const
{
    return TScambi::NewLog(ASpedizione.Testata().Id, FChiamata.Operatore, AOperazione);
}

void TChiamataHandler::SaveChiamata()
{
    try {
        // A failed save is only printed, so the commit still goes ahead.
        FSessione->Chiamate.Save(FChiamata);
    } catch (const std::exception& error) {
        WriteLines("(Errore non bloccante) Fallito aggiornamento QORITA_CHIAMATE:");
        WriteLines(error.what());
    }
}

}  // namespace qorita
