#pragma once

// The exchanges of a run with the courier: each archives its request and
// response as XML files, calls the service and judges the answer; the step
// that runs it records it in one log row.
#include "common/DateTime.h"
#include "data/DataObject.h"
#include "labelservice/ServiceSettings.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace qorita {

namespace addparcel_request {
class TAddParcelRequest;
}
namespace addparcel_response {
class TAddParcelResponse;
}
namespace cwdbsn_request {
class TCWDBSNRequest;
}
namespace cwdbsn_response {
class TCWDBSNResponse;
}
namespace deletesped_request {
class TDeleteSpedRequest;
}
namespace deletesped_response {
class TDeleteSpedResponse;
}

class TQorItaLogAccess;
class TScambiInSospeso;
struct TJournalEntry;

// The judgement of an AddParcel answer to a request of ASent parcels: the
// text of a negative answer, or nothing when it is accepted (also when some
// parcels were refused).
std::optional<std::string> AddParcelNegativeAnswer(addparcel_response::TAddParcelResponse& AResponse,
                                                   std::size_t ASent);

class TScambi {
public:
    // ASettings: the courier's service; AArchiveFolder: where requests and
    // answers are archived; ALog: where the log rows go.
    TScambi(labelservice::TServiceSettings ASettings, std::string AArchiveFolder, TQorItaLogAccess& ALog);

    // The log record of an exchange on the header ATestata: stamped now, by
    // AOperatore, outcome 0 "OK" until the step says otherwise.
    static TQorItaLogData NewLog(std::int32_t ATestata, std::int32_t AOperatore, const std::string& AOperazione);
    // A log row that cannot be written is reported and the run goes on.
    void SaveLog(TQorItaLogData& AData);

    // The frame of every step: an exchange error marks the log record -1 with
    // its message and is passed on; once the record is open it is written at
    // the end of the step however the step ends.
    template <typename TExchange, typename TTakeOver>
    void RunStep(TQorItaLogData& ALog, TExchange&& AExchange, TTakeOver&& ATakeOver);

    // AJournal is written before the request goes out and again once the
    // answer is archived (ScambiInSospeso.h). The request is let go of once it
    // is written out, before the answer comes in.
    std::unique_ptr<addparcel_response::TAddParcelResponse> AddParcel(
        std::unique_ptr<addparcel_request::TAddParcelRequest> ARequest, TQorItaLogData& ALog,
        TScambiInSospeso& AJournal, TJournalEntry& AEntry);
    std::unique_ptr<cwdbsn_response::TCWDBSNResponse> CWDBSN(const cwdbsn_request::TCWDBSNRequest& ARequest,
                                                             TQorItaLogData& ALog);
    std::unique_ptr<deletesped_response::TDeleteSpedResponse> DeleteSped(
        const deletesped_request::TDeleteSpedRequest& ARequest, TQorItaLogData& ALog);

    // The archive file of one exchange: folder (with a delimiter), header ID as
    // "00000000", the log record's stamp as "%Y%m%d%H%M%S", operation + kind.
    static std::string XmlFileName(const std::string& AFolder, std::int32_t ATestata, TDateTime ADataOra,
                                   const std::string& AOperazione, const std::string& AKind);

private:
    std::string XmlFileName(const TQorItaLogData& ALog, const std::string& AKind) const;

    labelservice::TServiceSettings FSettings;
    std::string FArchiveFolder;
    TQorItaLogAccess& FLog;
};

template <typename TExchange, typename TTakeOver>
void TScambi::RunStep(TQorItaLogData& ALog, TExchange&& AExchange, TTakeOver&& ATakeOver)
{
    try {
        auto response = [&] {
            try {
                return AExchange();
            } catch (const std::exception& error) {
                ALog.EsitoCodice = -1;
                ALog.EsitoMessaggio = error.what();
                throw;
            }
        }();
        // An error from here on leaves the log row at 0: the exchange itself
        // succeeded.
        ATakeOver(*response);
    } catch (...) {
        SaveLog(ALog);
        throw;
    }
    SaveLog(ALog);
}

}  // namespace qorita
