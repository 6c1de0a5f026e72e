/*
 * Provides what the SOAP tests share: certificate sets made once per process in one temporary
 * folder, a generated service description whose binding, service and attributes can each be
 * switched, SOAP answer envelopes, and canned transport answers. Each TSoapTest starts its
 * scripted HTTPS server with the trusted set. ServeWsdl then publishes a description at WsdlPath
 * whose port points to EndpointPath, EnqueueAnswer queues what that endpoint returns, and Proxy
 * builds a client from Settings, which names the WSDL URL and the trusted CA file.
 */
#include "SoapFixture.h"

#include "common/Exception.h"

namespace qorita::soaptest {

namespace {

const std::filesystem::path& CertificateFolder()
{
    // A function-local static is created on first use and destroyed at process exit. All three
    // certificate sets live in subfolders of this one folder.
    static const support::TTempFolder folder("qorita-soap-certs");
    return folder.Path();
}

}  // namespace

const support::TCertificateFiles& TrustedCertificates()
{
    // Each set is made only once and then reused by every test. The distinct subfolders keep the
    // sets apart.
    static const support::TCertificateFiles files = support::EnsureCertificates(CertificateFolder() / "trusted");
    return files;
}

const support::TCertificateFiles& UntrustedCertificates()
{
    static const support::TCertificateFiles files = support::EnsureCertificates(CertificateFolder() / "untrusted");
    return files;
}

const support::TCertificateFiles& OtherHostCertificates()
{
    // The extra "DNS:other.example" name makes the certificate fail the host-name check against a
    // server at 127.0.0.1.
    static const support::TCertificateFiles files =
        support::EnsureCertificates(CertificateFolder() / "otherhost", "DNS:other.example");
    return files;
}

std::string TestWsdl(const TWsdlOptions& AOptions)
{
    // When SoapActions is off, soap:operation carries no soapAction. When WrapperNamespace is
    // empty, soap:body gets no namespace attribute. BodyAttributes is pasted raw inside the
    // soap:body tag, so it must start with a space.
    const auto operation = [&](const std::string& AName) {
        std::string text = "<wsdl:operation name=\"" + AName + "\">";
        text += AOptions.SoapActions
                    ? "<soap:operation soapAction=\"urn:test:labels/action/" + AName + "\" style=\"document\"/>"
                    : "<soap:operation style=\"document\"/>";
        text += "<wsdl:input><soap:body use=\"literal\"";
        if (AOptions.WrapperNamespace) text += " namespace=\"" + *AOptions.WrapperNamespace + "\"";
        text += AOptions.BodyAttributes;
        text += "/></wsdl:input><wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>\n";
        return text;
    };
    // Declarations go inside the opening tag of wsdl:definitions, and Definitions follow it
    // directly, ahead of any binding.
    std::string wsdl =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
        " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
        " xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\""
        " xmlns:tns=\"urn:test:labels\" targetNamespace=\"urn:test:labels\"" +
        AOptions.Declarations + ">\n" + AOptions.Definitions;
    if (AOptions.Binding) {
        wsdl +=
            "<wsdl:binding name=\"LabelsSoap\" type=\"tns:LabelsPortType\">"
            "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
        wsdl += operation("AddParcel") + operation("CloseWorkDayByShipmentNumber") + operation("DeleteSped");
        wsdl += "</wsdl:binding>\n";
    }
    // Decoys: another service with a port of the same name, and the SOAP 1.2
    // port of the right service listed first.
    wsdl +=
        "<wsdl:service name=\"OtherService\"><wsdl:port name=\"ZanWebServiceSoap\" binding=\"tns:LabelsSoap\">"
        "<soap:address location=\"https://127.0.0.1:1/decoy\"/></wsdl:port></wsdl:service>\n";
    // With Service off, only the decoy service remains. The decoy and the SOAP 1.2 port point at
    // port 1 on loopback, so a client that picks either one does not reach the test server.
    if (AOptions.Service) {
        wsdl +=
            "<wsdl:service name=\"ZanWebService\">"
            "<wsdl:port name=\"ZanWebServiceSoap12\" binding=\"tns:LabelsSoap12\">"
            "<soap12:address location=\"https://127.0.0.1:1/soap12\"/></wsdl:port>"
            "<wsdl:port name=\"ZanWebServiceSoap\" binding=\"tns:LabelsSoap\">"
            "<soap:address location=\"" +
            AOptions.Endpoint + "\"/></wsdl:port></wsdl:service>\n";
    }
    wsdl += "</wsdl:definitions>\n";
    return wsdl;
}

std::string AnswerEnvelope(const std::string& ABodyContent, const char* ANamespace)
{
    // ANamespace binds only the soap prefix, so passing the SOAP 1.2 namespace changes the
    // envelope version and nothing else.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:soap=\"") + ANamespace +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <soap:Body>\n    " + ABodyContent +
           "\n  </soap:Body>\n</soap:Envelope>\n";
}

std::string ResultEnvelope(const std::string& AOperation, const std::string& APayload)
{
    // The prefix r is bound to urn:test:labels/, the same namespace as the default
    // WrapperNamespace. The payload is surrounded by newlines and indentation, as a pretty-printed
    // answer would be.
    return AnswerEnvelope("<r:" + AOperation + "Response xmlns:r=\"urn:test:labels/\">\n      <r:" + AOperation +
                          "Result>\n        " + APayload + "\n      </r:" + AOperation +
                          "Result>\n    </r:" + AOperation + "Response>");
}

TSoapTest::TSoapTest() { FServer.Start(TrustedCertificates()); }

std::string TSoapTest::WsdlUrl() const { return FServer.BaseUrl() + WsdlPath + "?WSDL"; }

std::string TSoapTest::EndpointUrl() const { return FServer.BaseUrl() + EndpointPath; }

labelservice::TServiceSettings TSoapTest::Settings() const
{
    // The CA path goes in as the extra authority. Tests that pass "" instead leave the client with
    // the system store alone.
    return {WsdlUrl(), TrustedCertificates().CaCertificate.string()};
}

void TSoapTest::ServeWsdl(TWsdlOptions AOptions)
{
    // An empty Endpoint is filled in here because TestWsdl itself has no knowledge of the running
    // server.
    if (AOptions.Endpoint.empty()) AOptions.Endpoint = EndpointUrl();
    sandbox::TScriptedAnswer answer;
    answer.Body = TestWsdl(AOptions);
    FServer.Serve(WsdlPath, answer);
}

void TSoapTest::EnqueueAnswer(const std::string& ABody, int AStatus, const std::string& AContentType)
{
    sandbox::TScriptedAnswer answer;
    answer.Status = AStatus;
    answer.ContentType = AContentType;
    answer.Body = ABody;
    FServer.QueueAnswer(answer);
}

std::string Markup(const xml::TDocument& APayload) { return APayload.Root().Markup(); }

std::unique_ptr<labelservice::TLabelServiceSoap> Client(const labelservice::TServiceSettings& ASettings,
                                                        const http::THttpLimits& ALimits)
{
    return std::make_unique<labelservice::TLabelServiceSoap>(ASettings, ALimits);
}

std::unique_ptr<labelservice::TLabelServiceSoap> TSoapTest::Proxy(const http::THttpLimits& ALimits) const
{
    return Client(Settings(), ALimits);
}

// This builds a transport result by hand, with status 200 and SOAP's content type, so the
// extraction code can be tested with no server involved.
http::THttpResponse Answer(const std::string& ABody)
{
    http::THttpResponse answer;
    answer.StatusCode = 200;
    answer.ReasonPhrase = "OK";
    answer.ContentType = "text/xml; charset=utf-8";
    answer.Body = ABody;
    return answer;
}

}  // namespace qorita::soaptest
