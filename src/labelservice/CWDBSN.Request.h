#pragma once

// The CloseWorkDayByShipmentNumber request: the courier account and one Parcel
// holding the shipment number to confirm. Writers cut and cap like the AddParcel
// request and never fail.

#include "labelservice/InfoRequest.h"
#include "labelservice/MessageElements.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorita::cwdbsn_request {

class TXMLParcelType : public labelservice::TMessageView {
public:
    using TMessageView::TMessageView;

    labelservice::TIntegerElement NumeroDiSpedizioneQORDaConfermare{*this, "NumeroDiSpedizioneQORDaConfermare",
                                                                    999999999};
};

using TXMLParcelTypeList = labelservice::TXMLParcelList<TXMLParcelType>;
using TXMLInfoType = labelservice::TXMLRequestInfo<TXMLParcelType>;
using IXMLParcelType = labelservice::TViewHandle<TXMLParcelType>;
using IXMLParcelTypeList = labelservice::TViewHandle<TXMLParcelTypeList>;
using IXMLInfoType = labelservice::TViewHandle<TXMLInfoType>;

// The declaration and an empty Info element.
class TCWDBSNRequest : public labelservice::TInfoRequest<TXMLParcelType> {};

}  // namespace qorita::cwdbsn_request
