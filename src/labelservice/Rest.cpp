/*
 * Each facade operation goes through TImpl::Call, which on first use creates one HTTP client and
 * one service description and keeps both for later calls on the same object. Call then resolves
 * the operation's endpoint, action and wrapper namespace from the description, refuses a non-https
 * endpoint, builds the envelope and posts it. The answer streams into a TAnswerBody sink, which
 * ExtractPayload or ExtractPayloadDocument then examines. AddParcel gets its payload as a
 * document; the other two operations go through Invoke and get text.
 */
#include "labelservice/Rest.h"

#include "common/Exception.h"
#include "labelservice/Rest.Answer.h"
#include "labelservice/Rest.AnswerBody.h"
#include "labelservice/Rest.Description.h"
#include "labelservice/Rest.Envelope.h"
#include "labelservice/http/HttpClient.h"
#include "labelservice/http/Url.h"

#include <optional>
#include <vector>

namespace qorita::labelservice {

struct TLabelServiceSoap::TImpl {
    // The endpoint is kept next to the response because ExtractPayload needs it for its error
    // messages.
    struct TCall {
        http::THttpResponse Response;
        std::string Endpoint;
    };

    // An empty ServiceUrl selects DefaultServiceUrl, so the description always has some location
    // to load from.
    TImpl(const TServiceSettings& ASettings, const http::THttpLimits& ALimits)
        : Location(ASettings.ServiceUrl.empty() ? DefaultServiceUrl : ASettings.ServiceUrl),
          CaFile(ASettings.CaFile),
          Limits(ALimits)
    {
    }

    // Posts the operation's envelope; the answer's body goes into AAnswer, where
    // the parser reads it. The parameters are let go of once they are in the
    // envelope, before the answer comes in.
    TCall Call(const std::string& AOperation, std::vector<TSoapParameter> AParameters, TAnswerBody& AAnswer,
               const std::function<void()>& ABeforePost = {})
    {
        // One handle for the description and the call: same host, one TLS handshake.
        if (!Client) Client.emplace(CaFile, Limits);
        // The description is loaded only once and reused, while Resolve runs for every operation,
        // so a second operation costs no further download.
        if (!Description) Description = std::make_unique<TServiceDescription>(Location, *Client);
        const TServiceBinding binding = Description->Resolve(AOperation);
        // The request carries the courier password: never in clear.
        if (!http::IsHttpsUrl(binding.Endpoint))
            throw Exception(Format("The endpoint '%s' named by WSDL '%s' is not an https location: nothing was sent",
                                   binding.Endpoint.c_str(), Description->Location().c_str()));
        const std::string envelope = BuildEnvelope(AOperation, binding.WrapperNamespace, AParameters);
        // Swapping with an empty vector frees the parameters' memory, not just their count, so a
        // large parcel text is released once the envelope holds its copy.
        std::vector<TSoapParameter>().swap(AParameters);
        if (ABeforePost) ABeforePost();
        // An empty action is sent as two quote marks, the quoted empty string, rather than as an
        // empty header value.
        return {Client->Post(binding.Endpoint,
                             {{"Content-Type", "text/xml; charset=utf-8"},
                              {"SOAPAction", binding.SoapAction.empty() ? "\"\"" : binding.SoapAction},
                              {"Accept", "*/*"}},
                             envelope, &AAnswer),
                binding.Endpoint};
    }

    std::string Invoke(const std::string& AOperation, const std::string& AResultElement,
                       std::vector<TSoapParameter> AParameters)
    {
        // The sink is declared before the call so that it outlives Post and can then be read by
        // ExtractPayload.
        TAnswerBody answer;
        const TCall call = Call(AOperation, std::move(AParameters), answer);
        return ExtractPayload(call.Response, answer, call.Endpoint, AOperation, AResultElement);
    }

    std::string Location;
    std::string CaFile;
    http::THttpLimits Limits;
    std::optional<http::THttpClient> Client;
    std::unique_ptr<TServiceDescription> Description;  // declared after Client: destroyed first
};

http::THttpLimits ServiceLimits(const TServiceSettings& ASettings)
{
    // Only the connect time-out is fixed here; every other limit comes from the settings.
    http::THttpLimits limits;
    limits.ConnectTimeout = std::chrono::seconds(60);
    limits.StallTimeout = ASettings.StallTimeout;
    limits.TotalTimeout = ASettings.Timeout;
    limits.RunDeadline = ASettings.RunDeadline;
    limits.RunTimeout = ASettings.RunTimeout;
    return limits;
}

TLabelServiceSoap::TLabelServiceSoap(const TServiceSettings& ASettings)
    : TLabelServiceSoap(ASettings, ServiceLimits(ASettings))
{
}

TLabelServiceSoap::TLabelServiceSoap(const TServiceSettings& ASettings, const http::THttpLimits& ALimits)
    : FImpl(std::make_unique<TImpl>(ASettings, ALimits))
{
}

TLabelServiceSoap::~TLabelServiceSoap() = default;

// The parcel text is taken by value and moved into the only parameter, so the caller may hand it
// over without a copy.
xml::TDocument TLabelServiceSoap::AddParcel(std::string AXMLInfoParcel, const std::function<void()>& ABeforePost)
{
    TAnswerBody answer;
    const TImpl::TCall call =
        FImpl->Call("AddParcel", {{"XMLInfoParcel", std::move(AXMLInfoParcel)}}, answer, ABeforePost);
    // The payload element is taken out of the answer's tree rather than written out and parsed
    // again.
    return ExtractPayloadDocument(call.Response, answer, call.Endpoint, "AddParcel", "AddParcelResult");
}

std::string TLabelServiceSoap::CloseWorkDayByShipmentNumber(const std::string& AXmlRequest)
{
    return FImpl->Invoke("CloseWorkDayByShipmentNumber", "CloseWorkDayByShipmentNumberResult",
                         {{"_xmlRequest", AXmlRequest}});
}

std::string TLabelServiceSoap::DeleteSped(const std::string& ASedeQor, const std::string& ACodiceClienteQor,
                                          const std::string& APasswordClienteQor, const std::string& ANumSpedizione)
{
    // The parameters become children of the wrapper in the order listed here.
    return FImpl->Invoke("DeleteSped", "DeleteSpedResult",
                         {{"SedeQor", ASedeQor},
                          {"CodiceClienteQor", ACodiceClienteQor},
                          {"PasswordClienteQor", APasswordClienteQor},
                          {"NumSpedizione", ANumSpedizione}});
}

}  // namespace qorita::labelservice
