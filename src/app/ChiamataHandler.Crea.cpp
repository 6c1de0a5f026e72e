// Crea: registers the unsent parcels of the shipment with the courier and stores
// the shipment number, counters and labels it returns.
#include "app/ChiamataHandler.h"
#include "app/ChiamataHandler.Sessione.h"
#include "app/Recupero.h"
#include "app/Scambi.h"
#include "app/Spedizione.h"

#include "common/Exception.h"
#include "common/Text.h"
#include "labelservice/AddParcel.Request.h"
#include "labelservice/AddParcel.Response.h"

#include <cmath>

namespace qorita {
namespace {

std::int32_t GeneraPdfCode(TTipoEtichetta ATipo) { return ATipo == TTipoEtichetta::Pdf ? 4 : 6; }

}  // namespace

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

std::unique_ptr<addparcel_request::TAddParcelRequest> TChiamataHandler::BuildAddParcelRequest(TSpedizione& ASpedizione)
{
    auto request = std::make_unique<addparcel_request::TAddParcelRequest>();
    const addparcel_request::IXMLInfoType& info = request->Info();
    WriteAccount(*info);
    const TQorItaTestateData& testata = ASpedizione.Testata();
    for (const TQorItaRigheData& parcel : ASpedizione.Righe()) {
        if (parcel.IsInviata()) continue;
        const addparcel_request::IXMLParcelType item = info->Parcel()->Add();
        item->CodiceContrattoQor.Set(FParametri.CodiceContrattoQor);
        item->RagioneSociale.Set(testata.RagioneSociale);
        item->Indirizzo.Set(testata.Indirizzo);
        item->Localita.Set(testata.Localita);
        item->Zipcode.Set(testata.ZipCode);
        item->Provincia.Set(testata.Provincia);
        item->Colli.Set(1);  // every item stands for one parcel
        item->PesoReale.Set(parcel.PesoReale);
        item->GeneraPdf.Set(GeneraPdfCode(testata.GetTipoEtichetta()));
        // One counter per item, drawn now: a parcel the courier refuses gets a
        // new one when it is sent again. One sent without answer keeps its own.
        item->ContatoreProgressivo.Set(Recupero().ContatorePer(parcel));
        item->Email.Set(testata.EMail);
        item->Cellulare1.Set(testata.Cellulare1);
        item->ServiziAccessori.Set(testata.ServiziAccessori);
        if (std::fabs(parcel.ImportoContrassegno) > 1e-12) {
            item->ImportoContrassegno.Set(parcel.ImportoContrassegno);
            item->ModalitaIncasso.Set(testata.ModalitaIncasso);
        }
    }
    return request;
}

void TChiamataHandler::SendSpedizione(TSpedizione& ASpedizione)
{
    const std::unique_ptr<addparcel_request::TAddParcelRequest> request = BuildAddParcelRequest(ASpedizione);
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
                return FScambi->AddParcel(*request, log, scambi, journal);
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
