// Conferma, CreaConferma and Elimina: confirming a registered shipment at the
// courier (CloseWorkDayByShipmentNumber) and deleting it (DeleteSped).
#include "app/ChiamataHandler.h"
#include "app/ChiamataHandler.Sessione.h"
#include "app/Recupero.h"
#include "app/Richieste.h"
#include "app/Scambi.h"
#include "app/Spedizione.h"

#include "data/DataAccess.h"
#include "labelservice/CWDBSN.Request.h"
#include "labelservice/CWDBSN.Response.h"
#include "labelservice/DeleteSped.Request.h"
#include "labelservice/DeleteSped.Response.h"

namespace qorita {

void TChiamataHandler::RunConferma()
{
    TSpedizione spedizione = LoadSpedizione();
    Recupero().RecoverRisposte(spedizione);
    if (spedizione.IsConfermata()) {
        SetEsito(1, "Spedizione già confermata");
        return;
    }
    // Not sent yet: the courier's answer to number 0 decides.
    ConfirmSpedizione(spedizione);
}

void TChiamataHandler::RunCreaConferma()
{
    TSpedizione spedizione = LoadSpedizione();
    Recupero().RecoverRisposte(spedizione);
    if (spedizione.IsInviata() && spedizione.IsConfermata()) {
        SetEsito(1, "Spedizione già confermata");
        return;
    }
    // No confirmation when the creation failed or some parcels were refused.
    if (!spedizione.IsInviata()) SendSpedizione(spedizione);
    // The same shipment in memory, so the number just received is confirmed.
    ConfirmSpedizione(spedizione);
}

void TChiamataHandler::RunElimina()
{
    TSpedizione spedizione = LoadSpedizione();
    Recupero().RecoverRisposte(spedizione);
    if (!spedizione.IsInviata()) {
        SetEsito(1, "Spedizione non ancora inviata");
        return;
    }
    DeleteSpedizione(spedizione);
}

void TChiamataHandler::ConfirmSpedizione(TSpedizione& ASpedizione)
{
    const std::unique_ptr<cwdbsn_request::TCWDBSNRequest> request = BuildCWDBSNRequest(ASpedizione, FParametri);
    TQorItaLogData log = NewLog(ASpedizione, "CWDBSN");
    FScambi->RunStep(
        log, [&] { return FScambi->CWDBSN(*request, log); },
        [&](cwdbsn_response::TCWDBSNResponse& AResponse) {
            ASpedizione.AssignCWDBSNResponse(AResponse, log);
            // The parcels are not written.
            FSessione->Spedizioni.SaveTestata(ASpedizione.Testata());
        });
}

void TChiamataHandler::DeleteSpedizione(TSpedizione& ASpedizione)
{
    const std::unique_ptr<deletesped_request::TDeleteSpedRequest> request =
        BuildDeleteSpedRequest(ASpedizione, FParametri);
    TQorItaLogData log = NewLog(ASpedizione, "DeleteSped");
    FScambi->RunStep(
        log, [&] { return FScambi->DeleteSped(*request, log); },
        [&](deletesped_response::TDeleteSpedResponse& AResponse) {
            ASpedizione.AssignDeleteSpedResponse(AResponse, log);
            ASpedizione.Testata().SetStatusTestata(TStatusTestata::Eliminata);
            // The parcels keep their send data and are not written.
            FSessione->Spedizioni.SaveTestata(ASpedizione.Testata());
        });
}

}  // namespace qorita
