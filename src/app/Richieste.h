#pragma once

// The requests of the three exchanges, built from the shipment and the courier
// account read from TABX.
#include <memory>

namespace qorita {

namespace addparcel_request {
class TAddParcelRequest;
}
namespace cwdbsn_request {
class TCWDBSNRequest;
}
namespace deletesped_request {
class TDeleteSpedRequest;
}

class TRecupero;
class TSpedizione;
struct TQorItaParametri;

// One item per unsent parcel, in list order, each with the counter ARecupero
// gives it (drawn now, or the one of a request left without answer).
std::unique_ptr<addparcel_request::TAddParcelRequest> BuildAddParcelRequest(const TSpedizione& ASpedizione,
                                                                            const TQorItaParametri& AParametri,
                                                                            TRecupero& ARecupero);
std::unique_ptr<cwdbsn_request::TCWDBSNRequest> BuildCWDBSNRequest(const TSpedizione& ASpedizione,
                                                                   const TQorItaParametri& AParametri);
std::unique_ptr<deletesped_request::TDeleteSpedRequest> BuildDeleteSpedRequest(const TSpedizione& ASpedizione,
                                                                               const TQorItaParametri& AParametri);

}  // namespace qorita
