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

// The courier account, into the first elements of a request.
template <typename TRequestRoot>
void WriteAccount(TRequestRoot& ARoot, const TQorItaParametri& AParametri)
{
    ARoot.SedeQor.Set(AParametri.SedeQor);
    ARoot.CodiceClienteQor.Set(AParametri.CodiceClienteQor);
    ARoot.PasswordClienteQor.Set(AParametri.PasswordClienteQor);
}

}  // namespace

std::unique_ptr<addparcel_request::TAddParcelRequest> BuildAddParcelRequest(const TSpedizione& ASpedizione,
                                                                            const TQorItaParametri& AParametri,
                                                                            TRecupero& ARecupero)
{
    auto request = std::make_unique<addparcel_request::TAddParcelRequest>();
    const addparcel_request::IXMLInfoType& info = request->Info();
    WriteAccount(*info, AParametri);
    const TQorItaTestateData& testata = ASpedizione.Testata();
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
    auto request = std::make_unique<cwdbsn_request::TCWDBSNRequest>();
    const cwdbsn_request::IXMLInfoType& info = request->Info();
    WriteAccount(*info, AParametri);
    info->Parcel()->Add()->NumeroDiSpedizioneQORDaConfermare.Set(ASpedizione.Testata().NumeroSpedizione);
    return request;
}

std::unique_ptr<deletesped_request::TDeleteSpedRequest> BuildDeleteSpedRequest(const TSpedizione& ASpedizione,
                                                                               const TQorItaParametri& AParametri)
{
    auto request = std::make_unique<deletesped_request::TDeleteSpedRequest>();
    const deletesped_request::IXMLDeleteSpedType& info = request->Info();
    WriteAccount(*info, AParametri);
    info->NumSpedizione.Set(ASpedizione.Testata().NumeroSpedizione);
    return request;
}

}  // namespace qorita
