// Crea: registers the unsent parcels of the shipment with the courier and stores
// the shipment number, counters and labels it returns.
#include "app/ChiamataHandler.h"
#include "app/ChiamataHandler.Sessione.h"
#include "app/Recupero.h"
#include "app/Richieste.h"
#include "app/Scambi.h"
#include "app/Spedizione.h"

#include "common/Exception.h"
#include "common/Text.h"
#include "labelservice/AddParcel.Request.h"
#include "labelservice/AddParcel.Response.h"

namespace qorita {

void TChiamataHandler::RunCrea()
{
    TSpedizione spedizione = LoadSpedizione();
    const bool recuperata = Recupero().RecoverRisposte(spedizione);
    if (spedizione.IsInviata()) {
        // Registered by this run, from an answer an earlier run received: the
        // call that asked for it is done.
        if (!recuperata) SetEsito(1, "Spedizione già creata");
        return;
    }
    SendSpedizione(spedizione);
}

void TChiamataHandler::SendSpedizione(TSpedizione& ASpedizione)
{
    std::unique_ptr<addparcel_request::TAddParcelRequest> request =
        BuildAddParcelRequest(ASpedizione, FParametri, Recupero());
    // Every parcel has a send time but the header no number: nothing to send.
    if (request->Info()->Parcel()->Count() == 0) return;
    // Nothing goes out while the journal may hold an answer it cannot show.
    TScambiInSospeso& scambi = Recupero().ScambiInSospeso();
    scambi.CheckSendAllowed();

    TQorItaLogData log = NewLog(ASpedizione, "AddParcel");
    TJournalEntry journal = TRecupero::NewJournalEntry(*request, ASpedizione, log);
    FScambi->RunStep(
        log,
        [&] {
            try {
                return FScambi->AddParcel(std::move(request), log, scambi, journal);
            } catch (...) {
                // A refusal registered nothing: the parcels get new counters.
                if (journal.HasAnswer()) scambi.Close(journal);
                throw;
            }
        },
        [&](addparcel_response::TAddParcelResponse& AResponse) {
            ASpedizione.AssignAddParcelResponse(AResponse, log);
            FSessione->Spedizioni.Save(ASpedizione);
            scambi.Close(journal);
            if (!AResponse.ParcelErrors().empty()) {
                // Some parcels refused: the accepted ones are saved, the
                // exchange itself succeeded, the call reports the refusals.
                const std::string errors = JoinLines(AResponse.ParcelErrors());
                log.EsitoMessaggio = errors;
                throw Exception(errors);
            }
        });
}

}  // namespace qorita
