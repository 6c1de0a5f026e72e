// The exchanges with the courier: each archives its request and response as XML
// files, calls the service, judges the answer and is recorded in one log row.
#include "app/Scambi.h"

#include "app/Console.h"
#include "app/Failpoint.h"
#include "app/ScambiInSospeso.h"
#include "common/Exception.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "data/DataAccess.h"
#include "labelservice/AddParcel.Request.h"
#include "labelservice/AddParcel.Response.h"
#include "labelservice/CWDBSN.Request.h"
#include "labelservice/CWDBSN.Response.h"
#include "labelservice/DeleteSped.Request.h"
#include "labelservice/DeleteSped.Response.h"
#include "labelservice/LabelService.h"

#include <cstdio>
#include <utility>

namespace qorita {
namespace {

constexpr const char* ConnectionError = "Errore durante la connessione al server QOR";
constexpr const char* NegativeAnswer = "Risposta negativa dal server QOR";

// The archive often sits in a shared folder: its copies show a fixed mask
// instead of the courier password, whatever the password's length. What is
// sent to the courier keeps the password.
constexpr xml::TTextMask PasswordMask{"PasswordClienteQor", "********"};

// Archiving is best effort: a file that cannot be written leaves an empty name
// in the log row and the exchange goes on.
template <typename TMessage>
std::string Archive(const TMessage& AMessage, const std::string& AFileName)
{
    try {
        AMessage.SaveToFile(AFileName, PasswordMask);
        return AFileName;
    } catch (const std::exception&) {
        return {};
    }
}

// Calls the service; every failure of the call becomes the connection error.
template <typename TCall>
auto CallService(TCall ACall)
{
    try {
        return ACall();
    } catch (const std::exception& error) {
        throw Exception(ComposeMessage(ConnectionError, error.what()));
    }
}

}  // namespace

std::optional<std::string> AddParcelNegativeAnswer(addparcel_response::TAddParcelResponse& AResponse, std::size_t ASent)
{
    if (!AResponse.DescrizioneErrore().empty()) return AResponse.DescrizioneErrore();
    if (ASent == AResponse.ParcelErrors().size()) return JoinLines(AResponse.ParcelErrors());
    // An error answer with an empty description carries no labels at all:
    // taking it over would record nothing while the call looked successful.
    if (!AResponse.InfoLabel()) return "Risposta senza etichette e senza descrizione dell'errore";
    return std::nullopt;
}

TScambi::TScambi(labelservice::TServiceSettings ASettings, std::string AArchiveFolder, TQorItaLogAccess& ALog)
    : FSettings(std::move(ASettings)), FArchiveFolder(std::move(AArchiveFolder)), FLog(ALog)
{
}

std::string TScambi::XmlFileName(const std::string& AFolder, std::int32_t ATestata, TDateTime ADataOra,
                                 const std::string& AOperazione, const std::string& AKind)
{
    std::string name = AFolder;
    if (name.empty() || name.back() != '/') name += '/';
    name += FormatPaddedId(ATestata);
    name += '_';
    name += FormatStamp(ADataOra);
    name += '_';
    name += AOperazione;
    name += AKind;
    name += ".xml";
    return name;
}

std::string TScambi::XmlFileName(const TQorItaLogData& ALog, const std::string& AKind) const
{
    return XmlFileName(FArchiveFolder, ALog.Testata, ALog.DataOra, ALog.Operazione, AKind);
}

TQorItaLogData TScambi::NewLog(std::int32_t ATestata, std::int32_t AOperatore, const std::string& AOperazione)
{
    TQorItaLogData log;
    log.Testata = ATestata;
    log.DataOra = Now();
    log.Operatore = AOperatore;
    log.Operazione = AOperazione;
    log.EsitoCodice = 0;
    log.EsitoMessaggio = "OK";
    return log;
}

void TScambi::SaveLog(TQorItaLogData& AData)
{
    try {
        FLog.Save(AData);
    } catch (const std::exception& error) {
        WriteLines("(Errore non bloccante) Fallita scrittura QORITA_LOG:");
        WriteLines(error.what());
    }
}

std::unique_ptr<addparcel_response::TAddParcelResponse> TScambi::AddParcel(
    std::unique_ptr<addparcel_request::TAddParcelRequest> ARequest, TQorItaLogData& ALog, TScambiInSospeso& AJournal,
    TJournalEntry& AEntry)
{
    ALog.FileXmlRequest = Archive(*ARequest, XmlFileName(ALog, "Request"));
    ALog.FileXmlResponse = {};
    AEntry.FileXmlRequest = ALog.FileXmlRequest;
    // The entry reaches the disk while the connection is made and the
    // service description read; the request is posted only once it is there.
    TScambiInSospeso::TEntryWrite recorded = AJournal.RecordRequest(AEntry);
    const auto sent = static_cast<std::size_t>(ARequest->Info()->Parcel()->Count());
    // Its memory serves the answer.
    std::string payload = ARequest->Info()->XML();
    ARequest.reset();
    auto response = CallService([&] {
        return labelservice::AddParcel(std::move(payload), FSettings, [&] {
            recorded.Wait();
            QORITA_FAILPOINT("prima-dell-invio");
        });
    });
    ALog.FileXmlResponse = Archive(*response, XmlFileName(ALog, "Response"));
    // On disk while the answer is taken over, before the commit.
    AJournal.RecordAnswer(AEntry, ALog.FileXmlResponse);
    if (const auto negative = AddParcelNegativeAnswer(*response, sent)) {
        throw Exception(ComposeMessage(NegativeAnswer, *negative));
    }
    return response;
}

std::unique_ptr<cwdbsn_response::TCWDBSNResponse> TScambi::CWDBSN(const cwdbsn_request::TCWDBSNRequest& ARequest,
                                                                  TQorItaLogData& ALog)
{
    ALog.FileXmlRequest = Archive(ARequest, XmlFileName(ALog, "Request"));
    ALog.FileXmlResponse = {};
    auto response = CallService([&] { return labelservice::CloseWorkDayByShipmentNumber(ARequest, FSettings); });
    ALog.FileXmlResponse = Archive(*response, XmlFileName(ALog, "Response"));
    const std::string descrizione = response->CloseWorkDayByShipmentNumberResult()->DescrizioneErrore();
    if (!descrizione.empty() && UpperCase(descrizione) != "OK") {
        throw Exception(ComposeMessage(NegativeAnswer, descrizione));
    }
    // Only more parcel errors than parcel items sent make the answer negative.
    // The one item of our request may come back with an outcome of its own:
    // the courier answers a confirmation it has already made with "GIA'
    // CONFERMATA", and that repeated confirmation must pass, since it is how a
    // run whose confirmation reached the courier but not the database recovers.
    const auto sent = static_cast<std::size_t>(ARequest.Info()->Parcel()->Count());
    if (sent < response->ParcelErrors().size()) {
        throw Exception(ComposeMessage(NegativeAnswer, JoinLines(response->ParcelErrors())));
    }
    return response;
}

std::unique_ptr<deletesped_response::TDeleteSpedResponse> TScambi::DeleteSped(
    const deletesped_request::TDeleteSpedRequest& ARequest, TQorItaLogData& ALog)
{
    ALog.FileXmlRequest = Archive(ARequest, XmlFileName(ALog, "Request"));
    ALog.FileXmlResponse = {};
    auto response = CallService([&] { return labelservice::DeleteSped(ARequest, FSettings); });
    ALog.FileXmlResponse = Archive(*response, XmlFileName(ALog, "Response"));
    // The courier answers in words: a deletion done, or a shipment it does not
    // know (already gone), both count as deleted.
    const std::string descrizione = response->DescrizioneErrore();
    const std::string upper = UpperCase(descrizione);
    const bool accepted = upper.empty() || upper.find("ELIMINAZIONE") != std::string::npos ||
                          upper.find("AVVENUTA") != std::string::npos ||
                          upper.find(std::to_string(ARequest.Info()->NumSpedizione())) != std::string::npos ||
                          upper.find("NON PRESENTE") != std::string::npos;
    if (!accepted) throw Exception(ComposeMessage(NegativeAnswer, descrizione));
    return response;
}

}  // namespace qorita
