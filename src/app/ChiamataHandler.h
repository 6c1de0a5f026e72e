#pragma once

// Runs one call from start to end: connection, the run's single transaction,
// the call row, the courier parameters, one operation, the outcome written back
// and one commit. Nothing is ever rolled back: log and shipment rows written
// before a failure are committed together with the outcome. The shipment
// (Spedizione.h), the requests (Richieste.h), the exchanges (Scambi.h) and the
// recovery of earlier runs' answers (Recupero.h) are units of their own; the
// operations put them together (ChiamataHandler.Crea.cpp,
// ChiamataHandler.Conferma.cpp).
#include "data/DataObject.h"
#include "data/fb/FbConnection.h"
#include "labelservice/ServiceSettings.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace qorita {

class TCmdParams;
class TRecupero;
class TScambi;
class TSpedizione;

class TChiamataHandler {
public:
    TChiamataHandler();
    ~TChiamataHandler();
    TChiamataHandler(const TChiamataHandler&) = delete;
    TChiamataHandler& operator=(const TChiamataHandler&) = delete;

    // Errors that cannot be recorded in the call row escape to the caller.
    void Run(const TCmdParams& AParams);
    // After Run: lets go of the run's statements and transactions and
    // detaches the database. False when the detach failed (the attachment is
    // let go of all the same); never throws.
    bool DisconnectDatabase() noexcept;

private:
    // The run's single transaction and everything that works on the open
    // database (ChiamataHandler.Sessione.h).
    struct TSessione;

    void ConnectDatabase(const std::string& ADatabaseName);
    void LoadParametri();
    void LoadChiamata(std::int32_t AId);
    void SaveChiamata();
    void SetEsito(std::int32_t ACodice, const std::string& AMessaggio);
    // The courier's service as TABX sets it, bounded by what is left of the run.
    labelservice::TServiceSettings Settings() const;

    TSpedizione LoadSpedizione();
    // The recovery of the call's shipment, with its journal, made on first use.
    TRecupero& Recupero();
    TQorItaLogData NewLog(const TSpedizione& ASpedizione, const std::string& AOperazione) const;

    void RunCrea();
    void RunConferma();
    void RunCreaConferma();
    void RunElimina();
    void SendSpedizione(TSpedizione& ASpedizione);
    void ConfirmSpedizione(TSpedizione& ASpedizione);
    void DeleteSpedizione(TSpedizione& ASpedizione);

    // The connection outlives what works on it: DisconnectDatabase lets go of
    // the session (its statements, then its transactions) before it detaches.
    fb::TFbConnection FDatabase;
    // Made in one go once the database is open, so a failed connection leaves
    // nothing to let go of.
    std::unique_ptr<TSessione> FSessione;
    TQorItaParametri FParametri;
    // When the run began: QORITA_RunTimeout counts from here.
    std::chrono::steady_clock::time_point FInizio = std::chrono::steady_clock::now();
    TQorItaChiamateData FChiamata;
    bool FChiamataTrovata = false;
    // Both work on the session and go before it. The exchanges are made once
    // the parameters are read; the recovery on first use, as it needs the
    // call row too, and only a run that used it cleans the journal after the
    // commit.
    std::unique_ptr<TScambi> FScambi;
    std::unique_ptr<TRecupero> FRecupero;
};

}  // namespace qorita
