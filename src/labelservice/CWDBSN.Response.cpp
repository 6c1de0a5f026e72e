/*
 * Reads the CloseWorkDayByShipmentNumber answer: the root is bound once in the constructor, and
 * each Parcel whose esito is not exactly "OK" adds its esito text to ParcelErrors, in document
 * order.
 */
#include "labelservice/CWDBSN.Response.h"

namespace qorita::cwdbsn_response {

bool TXMLParcelType::HasError() const { return esito() != "OK"; }

std::string TXMLCloseWorkDayByShipmentNumberResultType::xmlns() const { return Element().DefaultNamespace(); }

void TXMLCloseWorkDayByShipmentNumberResultType::Setxmlns(std::string_view AValue) const
{
    Element().SetDefaultNamespace(AValue);
}

bool TXMLCloseWorkDayByShipmentNumberResultType::HasError() const { return DescrizioneErrore() != "OK"; }

IXMLCloseWorkDayByShipmentNumberResultType GetCloseWorkDayByShipmentNumberResult(xml::TDocument& ADocument)
{
    return IXMLCloseWorkDayByShipmentNumberResultType(
        labelservice::BindRoot(ADocument, "CloseWorkDayByShipmentNumberResult"));
}

TCWDBSNResponse::TCWDBSNResponse(const std::string& AXml)
    : TRestMessage(TParseAlways{}, AXml),
      FCloseWorkDayByShipmentNumberResult(GetCloseWorkDayByShipmentNumberResult(XMLDocument()))
{
    const IXMLParcelTypeList& parcels = FCloseWorkDayByShipmentNumberResult->Parcel();
    const int count = parcels->Count();
    for (int i = 0; i < count; ++i) {
        const IXMLParcelType parcel = parcels->Parcel(i);
        // An item in error with no esito still adds an empty string, so ParcelErrors holds one
        // entry per failing item.
        if (parcel->HasError()) FParcelErrors.push_back(parcel->esito());
    }
}

}  // namespace qorita::cwdbsn_response
