/*
 * Serves a sandboxed courier's SOAP service over HTTPS by joining a TCourier to a TScriptedServer.
 * Requests that no scripted answer claims reach Handle, which routes them by method and path: a
 * GET with a wsdl query gets the description, a POST on the service path goes to ServeSoap, and
 * anything else gets 405 or 404. ServeSoap checks the content type, the call, the operation and
 * the SOAPAction, then wraps the courier's payload in an answer envelope and sends it whole or in
 * 16 KB chunks. Start creates the certificates in the state folder before binding; the other
 * public methods forward to the server or the courier, both owned by TImpl.
 */
#include "SandboxCourier.h"

#include "Certificates.h"
#include "Envelope.h"
#include "TempFolder.h"
#include "Wsdl.h"
#include "common/Exception.h"
#include "common/Text.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace qorita::sandbox {

namespace {

// The content type of every description, fault and answer envelope sent from here.
constexpr std::string_view SoapContentType = "text/xml; charset=utf-8";

// The registry file inside the state folder, which is created when missing.
std::filesystem::path RegistryFile(const std::filesystem::path& AFolder)
{
    // Called only when the registry is kept on disk.
    std::filesystem::create_directories(AFolder);
    return AFolder / "registry.xml";
}

}  // namespace

// The constructor's initialisers read earlier members, so this declaration order is required:
// Temporary before Folder, which reads it, and Folder before Courier, which takes the registry
// path from it. Server is declared last, so it is destroyed first and its handler, which captures
// this, stops before the courier goes.
struct TSandboxCourier::TImpl {
    // With an empty StateFolder, a temporary folder named "qorita-sandbox" becomes Folder;
    // otherwise Folder is StateFolder made absolute. RegistryInMemory hands the courier an empty
    // path instead of the registry file.
    explicit TImpl(TSandboxOptions AOptions)
        : Options(std::move(AOptions)),
          Temporary(Options.StateFolder.empty() ? std::make_unique<support::TTempFolder>("qorita-sandbox") : nullptr),
          Folder(Temporary ? Temporary->Path() : std::filesystem::absolute(Options.StateFolder)),
          Courier(Options.Credentials, Options.RegistryInMemory ? std::filesystem::path() : RegistryFile(Folder),
                  Options.ZplLabelSize),
          // Short keep-alive waits keep Stop quick when a client leaves a connection open.
          Server(
              "The sandbox courier",
              [this](const httplib::Request& ARequest, httplib::Response& AResponse) { Handle(ARequest, AResponse); },
              std::chrono::seconds(1))
    {
    }

    // The courier's own answer to a request no scripted answer was for.
    void Handle(const httplib::Request& ARequest, httplib::Response& AResponse);
    void ServeWsdl(const httplib::Request& ARequest, httplib::Response& AResponse) const;
    void ServeSoap(const httplib::Request& ARequest, httplib::Response& AResponse);
    // A pointer, so EndpointUrl can ask without a request and get the default.
    std::string Authority(const httplib::Request* ARequest) const;

    TSandboxOptions Options;
    // The folder of a sandbox started without a state folder; removed with it.
    std::unique_ptr<support::TTempFolder> Temporary;
    std::filesystem::path Folder;
    TCourier Courier;
    // Empty until Start fills it, so CaFile names no file before the first Start.
    support::TCertificateFiles Certificates;
    TScriptedServer Server;
};

std::string TSandboxCourier::TImpl::Authority(const httplib::Request* ARequest) const
{
    // The description points at the name the client used, when it is one of the
    // names the certificate covers.
    const std::string port = std::to_string(Server.Port());
    if (ARequest != nullptr) {
        const std::string host = ARequest->get_header_value("Host");
        if (EqualsNoCase(host, "localhost:" + port) || host == "127.0.0.1:" + port) {
            return host;
        }
    }
    return "127.0.0.1:" + port;
}

void TSandboxCourier::TImpl::ServeWsdl(const httplib::Request& ARequest, httplib::Response& AResponse) const
{
    // The endpoint is the address the client reached plus the service path, so a client that
    // fetched the description through localhost is sent back to localhost.
    const std::string endpoint = "https://" + Authority(&ARequest) + std::string(ServicePath);
    AResponse.status = 200;
    AResponse.set_content(BuildWsdl(endpoint, Options.WsdlStyle), std::string(SoapContentType).c_str());
}

void TSandboxCourier::TImpl::ServeSoap(const httplib::Request& ARequest, httplib::Response& AResponse)
{
    // Lowercased and tested as a prefix at offset 0: "Text/XML; charset=utf-8" passes, while
    // "application/soap+xml" gets 415.
    const std::string contentType = LowerAscii(ARequest.get_header_value("Content-Type"));
    if (contentType.rfind("text/xml", 0) != 0) {
        AResponse.status = 415;
        AResponse.set_content("SOAP 1.1 requests must have the content type text/xml", "text/plain");
        return;
    }
    auto fault = [&AResponse](const TSoapFault& AFault) {
        AResponse.status = 500;
        AResponse.set_content(BuildFaultEnvelope(AFault), std::string(SoapContentType).c_str());
    };
    TSoapFault parseFault;
    // An empty operation is how a failed parse shows, with parseFault holding the reason to send.
    const TSoapCall call = ParseSoapCall(ARequest.body, WrapperNamespaceOf(Options.WsdlStyle), parseFault);
    if (call.Operation.empty()) {
        fault(parseFault);
        return;
    }
    if (!TCourier::IsOperation(call.Operation)) {
        fault({"soap:Client", "Unknown operation '" + call.Operation + "'."});
        return;
    }
    // Surrounding quotes are removed: "\"urn:x/AddParcel\"" becomes urn:x/AddParcel. A lone '"' is
    // left as is, and a missing or empty SOAPAction is accepted without a check.
    std::string action = ARequest.get_header_value("SOAPAction");
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"') {
        action = action.substr(1, action.size() - 2);
    }
    if (!action.empty() && action != SoapActionOf(call.Operation, Options.WsdlStyle)) {
        fault({"soap:Client", "Server did not recognize the value of HTTP Header SOAPAction: " + action + "."});
        return;
    }
    std::string payload = Courier.Answer(call);
    // The undeclaration is removed only when it lies before the first '>', that is in the
    // payload's opening tag; an xmlns="" further in, on a nested element, stays.
    constexpr std::string_view undeclared = " xmlns=\"\"";
    if (const std::size_t at = payload.find(undeclared);
        Options.InheritedPayloadNamespace && at != std::string::npos && at < payload.find('>')) {
        payload.erase(at, undeclared.size());
    }
    AResponse.status = 200;
    // Held by a shared pointer because the chunk provider runs after ServeSoap returns, and every
    // copy of the callback must read the same string.
    auto body = std::make_shared<std::string>(
        BuildAnswerEnvelope(call.Operation, payload, WrapperNamespaceOf(Options.WsdlStyle)));
    if (!Options.Chunked) {
        AResponse.set_content(std::move(*body), std::string(SoapContentType).c_str());
        return;
    }
    AResponse.set_chunked_content_provider(std::string(SoapContentType).c_str(),
                                           [body, sent = std::size_t{0}](size_t, httplib::DataSink& ASink) mutable {
                                               // Each call sends the next piece: a 40000-byte body
                                               // goes out as 16384, 16384 and 7232 bytes, and the
                                               // fourth call ends the stream.
                                               constexpr std::size_t piece = 16384;
                                               if (sent < body->size()) {
                                                   const std::size_t length = std::min(piece, body->size() - sent);
                                                   ASink.write(body->data() + sent, length);
                                                   sent += length;
                                               } else {
                                                   ASink.done();
                                               }
                                               // True on every call: the provider stays in use
                                               // until done() has ended the stream.
                                               return true;
                                           });
}

// Any exception from a route becomes a soap:Server fault with status 500. The path and the wsdl
// parameter name are compared without case, so both "?WSDL" and "?wsdl" serve the description, and
// a GET on the service path without one gets 405.
void TSandboxCourier::TImpl::Handle(const httplib::Request& ARequest, httplib::Response& AResponse)
{
    try {
        const bool servicePath = EqualsNoCase(ARequest.path, ServicePath);
        if (ARequest.method == "GET" && servicePath &&
            std::any_of(ARequest.params.begin(), ARequest.params.end(),
                        [](const auto& AParam) { return EqualsNoCase(AParam.first, "wsdl"); })) {
            ServeWsdl(ARequest, AResponse);
        } else if (ARequest.method == "POST" && servicePath) {
            ServeSoap(ARequest, AResponse);
        } else if (servicePath) {
            AResponse.status = 405;
            AResponse.set_content("Method not allowed", "text/plain");
        } else {
            AResponse.status = 404;
            AResponse.set_content("Not found", "text/plain");
        }
    } catch (const std::exception& error) {
        AResponse.status = 500;
        AResponse.set_content(BuildFaultEnvelope({"soap:Server", error.what()}), std::string(SoapContentType).c_str());
    }
}

TSandboxCourier::TSandboxCourier(TSandboxOptions AOptions) : FImpl(std::make_unique<TImpl>(std::move(AOptions))) {}

// Stopping first joins the server thread before TImpl's members are destroyed.
TSandboxCourier::~TSandboxCourier() { Stop(); }

void TSandboxCourier::Start()
{
    if (FImpl->Server.Running()) {
        throw Exception("The sandbox courier is already running");
    }
    // Done on every Start and before binding, so a failure here leaves the server not running.
    FImpl->Certificates = support::EnsureCertificates(FImpl->Folder);
    FImpl->Server.Start(FImpl->Certificates, FImpl->Options.Port);
}

void TSandboxCourier::Stop() { FImpl->Server.Stop(); }

int TSandboxCourier::Port() const { return FImpl->Server.Port(); }

std::string TSandboxCourier::EndpointUrl() const
{
    // Built without a request, so it always names 127.0.0.1.
    return "https://" + FImpl->Authority(nullptr) + std::string(ServicePath);
}

std::string TSandboxCourier::WsdlUrl() const { return EndpointUrl() + "?WSDL"; }

std::filesystem::path TSandboxCourier::CaFile() const { return FImpl->Certificates.CaCertificate; }

std::filesystem::path TSandboxCourier::StateFolder() const { return FImpl->Folder; }

void TSandboxCourier::QueueAnswer(TScriptedAnswer AAnswer) { FImpl->Server.QueueAnswer(std::move(AAnswer)); }

std::size_t TSandboxCourier::PendingAnswers() const { return FImpl->Server.PendingAnswers(); }

void TSandboxCourier::ClearAnswers() { FImpl->Server.ClearAnswers(); }

std::vector<TReceivedRequest> TSandboxCourier::Requests() const { return FImpl->Server.Requests(); }

void TSandboxCourier::ClearRequests() { FImpl->Server.ClearRequests(); }

bool TSandboxCourier::WaitForRequests(std::size_t ACount, std::chrono::milliseconds ATimeout) const
{
    return FImpl->Server.WaitForRequests(ACount, ATimeout);
}

std::vector<TRegisteredShipment> TSandboxCourier::Shipments() const { return FImpl->Courier.Shipments(); }

bool TSandboxCourier::WaitForRegisteredCounters(std::size_t ACounters, std::chrono::milliseconds ATimeout) const
{
    return FImpl->Courier.WaitForRegisteredCounters(ACounters, ATimeout);
}

std::map<std::int32_t, int> TSandboxCourier::RegistrationsPerCounter() const
{
    return FImpl->Courier.RegistrationsPerCounter();
}

std::optional<std::string> TSandboxCourier::IssuedLabel(std::int32_t ACodiceClienteQor, std::int32_t AContatore) const
{
    return FImpl->Courier.IssuedLabel(ACodiceClienteQor, AContatore);
}

// Searches a fresh copy of the shipments, so moving the match out of it leaves the courier's
// record untouched; the first shipment with that number is returned.
std::optional<TRegisteredShipment> TSandboxCourier::Shipment(std::int32_t ANumeroSpedizione) const
{
    for (TRegisteredShipment& shipment : Shipments()) {
        if (shipment.NumeroSpedizione == ANumeroSpedizione) {
            return std::move(shipment);
        }
    }
    return std::nullopt;
}

}  // namespace qorita::sandbox
