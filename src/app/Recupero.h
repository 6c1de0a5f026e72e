#pragma once

// What a run learns from the exchanges earlier runs on its shipment left in
// the journal, and what it writes there of its own: the accepted AddParcel
// answers that were received but never saved are recorded, and the counters
// of requests left without answer go out again with the same parcels.
#include "app/ScambiInSospeso.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qorita {

namespace addparcel_request {
class TAddParcelRequest;
}

class TScambi;
class TSpedizione;
class TTabelleSpedizione;
struct TQorItaLogData;
struct TQorItaRigheData;

class TRecupero {
public:
    // The journal of the header ATestata beside the archive folder;
    // ADatabase gives the identity of the run's database (ScambiInSospeso.h).
    // A recorded answer is saved into ASpedizioni and logged through AScambi.
    TRecupero(const std::string& AArchiveFolder, std::int32_t ATestata, std::function<std::string()> ADatabase,
              TTabelleSpedizione& ASpedizioni, TScambi& AScambi);

    // First step of every operation on a loaded shipment: records the
    // accepted AddParcel answers that earlier runs received but could not
    // save, and learns the counters of requests left without answer. True
    // when it recorded an answer.
    bool RecoverRisposte(TSpedizione& ASpedizione);
    // The counter a parcel goes out with: the one of an earlier request left
    // without answer, or a new draw above every counter ever sent.
    std::int32_t ContatorePer(const TQorItaRigheData& AParcel);
    // The journal entry of a request: the parcels it carries, in item order,
    // with the counters as they were written into it.
    static TJournalEntry NewJournalEntry(const addparcel_request::TAddParcelRequest& ARequest,
                                         const TSpedizione& ASpedizione, const TQorItaLogData& ALog);

    TScambiInSospeso& ScambiInSospeso() { return FScambiInSospeso; }

private:
    bool RecordRispostaTardiva(TSpedizione& ASpedizione, const TJournalEntry& AEntry);

    std::string FArchiveFolder;
    TScambiInSospeso FScambiInSospeso;
    TTabelleSpedizione& FSpedizioni;
    TScambi& FScambi;
};

}  // namespace qorita
