/*
 * Builds the courier requests for the three exchanges from a loaded shipment and the courier
 * account. Each one starts from NewRequest, which puts the account credentials into Info().
 * AddParcel then adds one item per unsent parcel, taking each counter from ARecupero. CWDBSN adds
 * one item that carries the shipment number, and DeleteSped sets only that number.
 */
#include "app/Richieste.h"

#include "app/Recupero.h"
#include "app/Spedizione.h"
#include "data/DataObject.h"
#include "labelservice/AddParcel.Request.h"
#include "labelservice/CWDBSN.Request.h"
#include "labelservice/DeleteSped.Request.h"

#include <cmath>

namespace qorita {
namespace {

std::int32_t GeneraPdfCode(TTipoEtichetta ATipo) { return ATipo == TTipoEtichetta::Pdf ? 4 : 6; }

// A new request with the courier account in its first elements.
template <typename TRequest>
std::unique_ptr<TRequest> NewRequest(const TQorItaParametri& AParametri)
{
    // Every request type used here must expose Info() with the three account fields. The password
    // is sent in clear, and only the archived copies mask it.
    auto request = std::make_unique<TRequest>();
    const auto& info = request->Info();
    info->SedeQor.Set(AParametri.SedeQor);
    info->CodiceClienteQor.Set(AParametri.CodiceClienteQor);
    info->PasswordClienteQor.Set(AParametri.PasswordClienteQor);
    return request;
}

}  // namespace

std::unique_ptr<addparcel_request::TAddParcelRequest> BuildAddParcelRequest(const TSpedizione& ASpedizione,
                                                                            const TQorItaParametri& AParametri,
                                                                            TRecupero& ARecupero)
{
    auto request = NewRequest<addparcel_request::TAddParcelRequest>(AParametri);
    const addparcel_request::IXMLInfoType& info = request->Info();
    const TQorItaTestateData& testata = ASpedizione.Testata();
    // The skip of sent parcels and the list order must match TRecupero::NewJournalEntry, which
    // pairs parcels with request items by position to read back their counters. With rows 1
    // (sent), 2 and 3, item 0 is parcel 2 and item 1 is parcel 3.
    for (const TQorItaRigheData& parcel : ASpedizione.Righe()) {
        if (parcel.IsInviata()) continue;
        const addparcel_request::IXMLParcelType item = info->Parcel()->Add();
        item->CodiceContrattoQor.Set(AParametri.CodiceContrattoQor);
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
        item->ContatoreProgressivo.Set(ARecupero.ContatorePer(parcel));
        item->Email.Set(testata.EMail);
        item->Cellulare1.Set(testata.Cellulare1);
        item->ServiziAccessori.Set(testata.ServiziAccessori);
        // Cash-on-delivery fields go out only for a nonzero amount. 0.0 leaves both unset, while
        // 12.5 sets the amount and the collection mode. A negative amount is also sent because of
        // fabs.
        if (std::fabs(parcel.ImportoContrassegno) > 1e-12) {
            item->ImportoContrassegno.Set(parcel.ImportoContrassegno);
            item->ModalitaIncasso.Set(testata.ModalitaIncasso);
        }
    }
    return request;
}

std::unique_ptr<cwdbsn_request::TCWDBSNRequest> BuildCWDBSNRequest(const TSpedizione& ASpedizione,
                                                                   const TQorItaParametri& AParametri)
{
    auto request = NewRequest<cwdbsn_request::TCWDBSNRequest>(AParametri);
    request->Info()->Parcel()->Add()->NumeroDiSpedizioneQORDaConfermare.Set(ASpedizione.Testata().NumeroSpedizione);
    return request;
}

std::unique_ptr<deletesped_request::TDeleteSpedRequest> BuildDeleteSpedRequest(const TSpedizione& ASpedizione,
                                                                               const TQorItaParametri& AParametri)
{
    auto request = NewRequest<deletesped_request::TDeleteSpedRequest>(AParametri);
    // TScambi::DeleteSped also accepts an answer whose text contains this number.
    request->Info()->NumSpedizione.Set(ASpedizione.Testata().NumeroSpedizione);
    return request;
}

}  // namespace qorita
