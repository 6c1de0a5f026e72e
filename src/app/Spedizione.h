#pragma once

// One shipment in memory for the length of one operation, and where it is
// read from and written to: the header and parcel tables in the run's
// transaction.
#include "data/DataObject.h"
#include "data/fb/FbForward.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorita {

namespace addparcel_response {
class TAddParcelResponse;
}
namespace cwdbsn_response {
class TCWDBSNResponse;
}
namespace deletesped_response {
class TDeleteSpedResponse;
}

class TQorItaTestateAccess;
class TQorItaRigheAccess;

// Its header and its parcels, in the order the database returned them.
class TSpedizione {
public:
    TQorItaTestateData& Testata() { return FTestata; }
    const TQorItaTestateData& Testata() const { return FTestata; }
    TQorItaRigheList& Righe() { return FRighe; }
    const TQorItaRigheList& Righe() const { return FRighe; }

    // Every parcel sent and the header numbered.
    bool IsInviata() const;
    bool IsConfermata() const { return FTestata.IsConfermata(); }

    void AssignAddParcelResponse(addparcel_response::TAddParcelResponse& AFrom, const TQorItaLogData& ALog);
    // The same for a request whose items were AColli, in order; a null
    // entry takes its answer item but records nothing.
    void AssignAddParcelResponse(addparcel_response::TAddParcelResponse& AFrom, const TQorItaLogData& ALog,
                                 const std::vector<TQorItaRigheData*>& AColli);
    void AssignCWDBSNResponse(const cwdbsn_response::TCWDBSNResponse& AFrom, const TQorItaLogData& ALog);
    void AssignDeleteSpedResponse(const deletesped_response::TDeleteSpedResponse& AFrom, const TQorItaLogData& ALog);

private:
    std::size_t CountInviate() const;

    TQorItaTestateData FTestata;
    TQorItaRigheList FRighe;
};

// The shipment tables of the run. Errors name the table that failed.
class TTabelleSpedizione {
public:
    TTabelleSpedizione(fb::TFbTransaction& ATransaction, TQorItaTestateAccess& ATestate, TQorItaRigheAccess& ARighe);

    // The header ATestata with its parcels; raises when either is missing.
    TSpedizione Load(std::int32_t ATestata);
    // Header and parcels in one savepoint: all written, or none.
    void Save(TSpedizione& ASpedizione);
    // The header alone.
    void SaveTestata(TQorItaTestateData& AData);
    // A new parcel counter above AUltimoUsato (TQorItaRigheAccess).
    std::int32_t GenContatoreProgressivoOltre(std::int32_t AUltimoUsato);

private:
    void SaveRighe(TQorItaRigheList& AData);

    fb::TFbTransaction& FTransaction;
    TQorItaTestateAccess& FTestate;
    TQorItaRigheAccess& FRighe;
};

}  // namespace qorita
