/*
 * Checks a SOAP answer step by step and hands out the single node inside the operation's result
 * element, either as markup or as a document of its own. FindPayload does the checks both share:
 * HTTP status, empty body, plain or HTML content type, an Envelope root, Header and Body counts, a
 * Fault, then the result element. Each failure throws an Exception with its own message.
 */
#include "labelservice/Rest.Answer.h"

#include "common/Exception.h"
#include "common/Text.h"
#include "labelservice/Rest.AnswerBody.h"
#include "labelservice/http/HttpClient.h"
#include "xml/Document.h"

namespace qorita::labelservice {

using xml::TElement;

namespace {

constexpr std::string_view Soap11EnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view Soap12EnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view XsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// Takes the first faultstring and the first detail child, names matched without case in any
// namespace. The message is the faultstring's content; when that is empty, it falls back to the
// detail's markup, then to the whole fault's markup.
[[noreturn]] void ThrowFault(TElement AFault)
{
    TElement faultString;
    TElement detail;
    for (const TElement child : AFault.ElementChildren()) {
        if (!faultString && EqualsNoCase(child.LocalName(), "faultstring")) faultString = child;
        else if (!detail && EqualsNoCase(child.LocalName(), "detail")) detail = child;
    }
    std::string message = faultString ? faultString.Content() : std::string();
    if (message.empty()) message = detail ? detail.Markup() : AFault.Markup();
    throw Exception(message);
}

bool IsNil(TElement AElement)
{
    const std::optional<std::string> value = AElement.Attribute(XsiNs, "nil");
    // Only the literal values "true" and "1" count; an absent attribute compares unequal to both,
    // so it is not nil.
    return value == "true" || value == "1";
}

// The answer examined down to its payload: the parsed answer and the node.
struct TPayload {
    xml::TDocument Answer;
    TElement Node;
};

TPayload FindPayload(const http::THttpResponse& AResponse, TAnswerBody& ABody, const std::string& AUrl,
                     const std::string& AOperation, const std::string& AResultElement)
{
    // 500 is how the service delivers a SOAP fault: examined below.
    if (AResponse.StatusCode >= 300 && AResponse.StatusCode != 500)
        throw Exception(Format("%s (%ld) - '%s'", AResponse.ReasonPhrase.c_str(), AResponse.StatusCode, AUrl.c_str()));
    if (ABody.Size() == 0) throw Exception("Invalid HTTP Response: Length is 0");
    if (EqualsNoCase(AResponse.ContentType, "text/plain") || EqualsNoCase(AResponse.ContentType, "text/html"))
        throw Exception(Format("Received content of invalid Content-Type setting: %s - SOAP expects \"text/xml\"",
                               AResponse.ContentType.c_str()));

    TPayload payload{ABody.Parse(), TElement()};
    const TElement envelope = payload.Answer.Root();
    if (!envelope) throw Exception("Invalid SOAP Response");
    const std::string_view rootNs = envelope.NamespaceURI();
    // The root must be named Envelope in either the SOAP 1.1 or the 1.2 namespace; the message
    // names the 1.1 namespace as the expected one in both cases.
    if (envelope.LocalName() != "Envelope" || (rootNs != Soap11EnvelopeNs && rootNs != Soap12EnvelopeNs))
        throw Exception(Format("DocumentElement %s:%s expected, %s:%s found", std::string(Soap11EnvelopeNs).c_str(),
                               "Envelope", std::string(rootNs).c_str(), std::string(envelope.LocalName()).c_str()));
    const std::vector<TElement> parts = envelope.ElementChildren();
    if (parts.empty()) throw Exception("Invalid SOAP request");
    TElement body;
    int headers = 0;
    int bodies = 0;
    // Children other than Header and Body are ignored; only the first Body is kept, and a second
    // one is only counted so that the check below rejects it.
    for (const TElement part : parts) {
        if (part.LocalName() == "Header") ++headers;
        else if (part.LocalName() == "Body" && ++bodies == 1) body = part;
    }
    if (headers > 1 || bodies > 1) throw Exception("Invalid SOAP response");

    const std::string noResult = Format("The answer to %s carries no result", AOperation.c_str());
    // A missing Body is treated like an empty one and reported as carrying no result.
    const std::vector<TElement> bodyChildren = body ? body.ElementChildren() : std::vector<TElement>();
    if (bodyChildren.empty()) throw Exception(noResult);
    // Only the first body child is examined, so a Fault that follows another element is not
    // detected.
    const TElement wrapper = bodyChildren.front();
    if (wrapper.LocalName() == "Fault") ThrowFault(wrapper);

    const std::vector<TElement> wrapperChildren = wrapper.ElementChildren();
    TElement result;
    for (const TElement child : wrapperChildren) {
        if (EqualsNoCase(child.LocalName(), AResultElement)) {
            result = child;
            break;
        }
    }
    // Example: with a result element named Result, a wrapper whose only child is Out still yields
    // Out; with two unmatched children nothing is found and the call throws.
    if (!result && wrapperChildren.size() == 1) result = wrapperChildren.front();
    if (!result || IsNil(result)) throw Exception(noResult);
    const std::vector<TElement> content = result.ContentChildren();
    // The result element must hold exactly one content child; none or two count as no result.
    if (content.size() != 1) throw Exception(noResult);
    payload.Node = content.front();
    return payload;
}

}  // namespace

std::string ExtractPayload(const http::THttpResponse& AResponse, const std::string& AUrl, const std::string& AOperation,
                           const std::string& AResultElement)
{
    TAnswerBody body(AResponse.Body);
    return ExtractPayload(AResponse, body, AUrl, AOperation, AResultElement);
}

std::string ExtractPayload(const http::THttpResponse& AResponse, TAnswerBody& ABody, const std::string& AUrl,
                           const std::string& AOperation, const std::string& AResultElement)
{
    const std::size_t size = ABody.Size();
    const TPayload payload = FindPayload(AResponse, ABody, AUrl, AOperation, AResultElement);
    // The payload is nearly the whole answer when it carries labels.
    return payload.Node.Markup(size);
}

xml::TDocument ExtractPayloadDocument(const http::THttpResponse& AResponse, TAnswerBody& ABody, const std::string& AUrl,
                                      const std::string& AOperation, const std::string& AResultElement)
{
    const std::size_t size = ABody.Size();
    TPayload payload = FindPayload(AResponse, ABody, AUrl, AOperation, AResultElement);
    // TakeOut moves the node into a document of its own when it can; an empty document falls
    // through to the text round trip.
    if (xml::TDocument document = payload.Answer.TakeOut(payload.Node)) return document;
    // Written out and read back, as the payload's text would be.
    std::string markup = payload.Node.Markup(size);
    // The parsed answer is dropped before the markup is parsed again, so the two trees are not
    // held at once.
    payload.Answer = {};
    return xml::TDocument::Parse(markup);
}

xml::TDocument ExtractPayloadDocument(const http::THttpResponse& AResponse, const std::string& AUrl,
                                      const std::string& AOperation, const std::string& AResultElement)
{
    TAnswerBody body(AResponse.Body);
    return ExtractPayloadDocument(AResponse, body, AUrl, AOperation, AResultElement);
}

}  // namespace qorita::labelservice
