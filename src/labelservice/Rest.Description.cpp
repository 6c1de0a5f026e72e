#include "labelservice/Rest.Description.h"

#include "common/Exception.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "labelservice/http/HttpClient.h"
#include "labelservice/http/Url.h"
#include "xml/Document.h"
#include "xml/XmlInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qorita::labelservice {

using xml::TElement;

namespace {

constexpr std::string_view WsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view Soap11BindingNs = "http://schemas.xmlsoap.org/wsdl/soap/";

// Imports are followed this far and no further: a description that imports
// itself, or an endless chain, must not keep the call busy.
constexpr std::size_t MaxDescriptions = 16;

std::string ReadLocalFile(const std::string& APath)
{
    std::ifstream file(PathFromUtf8(APath), std::ios::binary | std::ios::ate);
    if (!file) throw Exception(Format("Cannot open file '%s'", APath.c_str()));
    const std::streamoff size = file.tellg();
    if (size > static_cast<std::streamoff>(DescriptionMaxBytes)) {
        throw Exception(
            Format("File '%s' refused: larger than the limit of %zu bytes", APath.c_str(), DescriptionMaxBytes));
    }
    file.seekg(0);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw Exception(Format("Cannot read file '%s'", APath.c_str()));
    return text;
}

// A qualified name read from an attribute of the description.
struct TQName {
    std::string NamespaceUri;  // empty: the name has no namespace
    std::string LocalName;
};

// AAttribute of AElement as a qualified name, its prefix resolved by the
// namespaces in scope where the attribute stands (an unprefixed name takes the
// default namespace). Nothing when the attribute is absent or its prefix is
// declared nowhere around it.
std::optional<TQName> ResolveQName(TElement AElement, const char* AAttribute)
{
    const std::optional<std::string> text = AElement.Attribute(AAttribute);
    if (!text) return std::nullopt;
    const std::string qname(Trim(*text));
    const auto colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
    TQName result;
    result.LocalName = colon == std::string::npos ? qname : qname.substr(colon + 1);
    const std::optional<std::string> uri = AElement.PrefixNamespace(prefix);
    if (uri) result.NamespaceUri = *uri;
    else if (!prefix.empty()) return std::nullopt;
    return result;
}

// Whether the blank-separated list holds AName.
bool ListNames(std::string_view AList, std::string_view AName)
{
    std::size_t start = AList.find_first_not_of(" \t\r\n");
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(AList.find_first_of(" \t\r\n", start), AList.size());
        if (AList.substr(start, end - start) == AName) return true;
        start = AList.find_first_not_of(" \t\r\n", end);
    }
    return false;
}

struct TLoaded {
    std::string Location;
    bool Remote = false;
    xml::TDocument Doc;

    TElement Definitions() const
    {
        const TElement root = Doc.Root();
        return root && root.LocalName() == "definitions" && root.NamespaceURI() == WsdlNs ? root : TElement();
    }
};

}  // namespace

struct TServiceDescription::TImpl {
    http::THttpClient& Client;
    std::vector<TLoaded> Docs;
    bool ImportsLoaded = false;

    explicit TImpl(http::THttpClient& AClient) : Client(AClient) {}

    TLoaded Load(const std::string& ALocation) const;
    void LoadImports();
    TElement FindPort();
    TElement FindDefinition(std::string_view AKind, const std::optional<TQName>& AName);
    std::string InputElementNamespace(TElement ABinding, const std::string& AOperation, TElement ABody);
    template <typename TFind>
    TElement FindAnywhere(TFind AFind);
};

TLoaded TServiceDescription::TImpl::Load(const std::string& ALocation) const
{
    TLoaded loaded;
    loaded.Location = ALocation;
    loaded.Remote = http::IsHttpUrl(ALocation);
    try {
        std::string text;
        // What comes over the network comes over verified TLS, or not at all:
        // a plain http description (or import) could name any endpoint, and
        // the requests carry the courier password.
        if (loaded.Remote && !http::IsHttpsUrl(ALocation)) {
            throw Exception("not an https location: the description must come over verified TLS");
        }
        if (loaded.Remote) {
            http::THttpResponse response =
                Client.Get(ALocation, {{"Accept", "*/*"}, {"Content-Type", "text/xml"}}, DescriptionMaxBytes);
            if (response.StatusCode >= 300)
                throw Exception(
                    Format("%s (%ld) - '%s'", response.ReasonPhrase.c_str(), response.StatusCode, ALocation.c_str()));
            text = std::move(response.Body);
        } else {
            text = ReadLocalFile(ALocation);
        }
        if (text.empty()) throw Exception("Empty document");
        loaded.Doc = xml::TXmlInput(text, xml::DescriptionMaxNodes).Parse();
    } catch (const Exception& error) {
        throw Exception(Format("Unable to load WSDL File/Location: %s.  Error [%s]", ALocation.c_str(), error.what()));
    }
    return loaded;
}

void TServiceDescription::TImpl::LoadImports()
{
    if (ImportsLoaded) return;
    ImportsLoaded = true;
    // Breadth first over the import graph, each location loaded once.
    for (std::size_t next = 0; next < Docs.size(); ++next) {
        TElement definitions = Docs[next].Definitions();
        if (!definitions) continue;
        // Copied: loading an import grows Docs and would invalidate a reference.
        const std::string baseLocation = Docs[next].Location;
        const bool baseRemote = Docs[next].Remote;
        for (TElement child : definitions.ElementChildren()) {
            if (child.LocalName() != "import" || child.NamespaceURI() != WsdlNs) continue;
            const std::optional<std::string> relative = child.Attribute("location");
            if (!relative || Trim(*relative).empty()) continue;
            const std::string target(Trim(*relative));
            std::string location;
            try {
                if (baseRemote) {
                    location = http::ResolveUrl(baseLocation, target);
                    // A description from the network may not point us at local files.
                    if (!http::IsHttpUrl(location))
                        throw Exception(Format("Import location '%s' is not an http(s) URL", location.c_str()));
                } else if (http::IsHttpUrl(target)) {
                    location = http::ResolveUrl(target, target);
                } else {
                    location = (std::filesystem::path(baseLocation).parent_path() / target).string();
                }
            } catch (const Exception& error) {
                throw Exception(
                    Format("Unable to load WSDL File/Location: %s.  Error [%s]", relative->c_str(), error.what()));
            }
            bool known = false;
            for (const TLoaded& doc : Docs) known = known || doc.Location == location;
            if (known) continue;
            if (Docs.size() >= MaxDescriptions)
                throw Exception(
                    Format("Unable to load WSDL File/Location: %s.  Error [More than %zu imported "
                           "descriptions]",
                           location.c_str(), MaxDescriptions));
            Docs.push_back(Load(location));
        }
    }
}

template <typename TFind>
TElement TServiceDescription::TImpl::FindAnywhere(TFind AFind)
{
    // The description itself first; its imports only when it lacks the item.
    if (TElement found = AFind(Docs.front())) return found;
    LoadImports();
    for (std::size_t i = 1; i < Docs.size(); ++i)
        if (TElement found = AFind(Docs[i])) return found;
    return {};
}

TElement TServiceDescription::TImpl::FindPort()
{
    return FindAnywhere([](const TLoaded& ADoc) -> TElement {
        TElement definitions = ADoc.Definitions();
        TElement service = definitions ? definitions.FindQualifiedChild(WsdlNs, "service", ServiceName) : TElement();
        return service ? service.FindQualifiedChild(WsdlNs, "port", PortName) : TElement();
    });
}

TElement TServiceDescription::TImpl::FindDefinition(std::string_view AKind, const std::optional<TQName>& AName)
{
    // A binding, port type or message named by a qualified name: declared in
    // the description whose target namespace is the name's namespace.
    if (!AName) return {};
    return FindAnywhere([&](const TLoaded& ADoc) -> TElement {
        TElement definitions = ADoc.Definitions();
        if (!definitions || definitions.Attribute("targetNamespace").value_or("") != AName->NamespaceUri) return {};
        return definitions.FindQualifiedChild(WsdlNs, AKind, AName->LocalName.c_str());
    });
}

std::string TServiceDescription::TImpl::InputElementNamespace(TElement ABinding, const std::string& AOperation,
                                                              TElement ABody)
{
    // Binding -> port type -> operation -> input message -> the part that
    // names an element: in a document/literal description that element is the
    // wrapper, declared in the description's schema under its own namespace.
    TElement portType = FindDefinition("portType", ResolveQName(ABinding, "type"));
    TElement operation = portType ? portType.FindQualifiedChild(WsdlNs, "operation", AOperation.c_str()) : TElement();
    TElement input = operation ? operation.FindQualifiedChild(WsdlNs, "input") : TElement();
    TElement message = input ? FindDefinition("message", ResolveQName(input, "message")) : TElement();
    if (!message) return {};
    // soap:body may list the parts that travel in the body; without the list
    // every part does.
    const std::optional<std::string> bodyParts = ABody ? ABody.Attribute("parts") : std::nullopt;
    for (TElement part : message.ElementChildren()) {
        if (part.LocalName() != "part" || part.NamespaceURI() != WsdlNs || !part.Attribute("element")) continue;
        if (bodyParts && !ListNames(*bodyParts, part.Attribute("name").value_or(""))) continue;
        const std::optional<TQName> element = ResolveQName(part, "element");
        return element ? element->NamespaceUri : std::string();
    }
    return {};
}

TServiceDescription::TServiceDescription(const std::string& ALocation, http::THttpClient& AClient)
    : FImpl(std::make_unique<TImpl>(AClient))
{
    FImpl->Docs.push_back(FImpl->Load(std::string(Trim(ALocation))));
}

TServiceDescription::~TServiceDescription() = default;

const std::string& TServiceDescription::Location() const { return FImpl->Docs.front().Location; }

TServiceBinding TServiceDescription::Resolve(const std::string& AOperation)
{
    TServiceBinding result;
    result.WrapperNamespace = ServiceNamespace;
    TElement port = FImpl->FindPort();
    TElement binding = port ? FImpl->FindDefinition("binding", ResolveQName(port, "binding")) : TElement();
    if (binding) {
        TElement body;
        if (TElement operation = binding.FindQualifiedChild(WsdlNs, "operation", AOperation.c_str())) {
            if (TElement soapOperation = operation.FindQualifiedChild(Soap11BindingNs, "operation"))
                result.SoapAction = soapOperation.Attribute("soapAction").value_or("");
            TElement input = operation.FindQualifiedChild(WsdlNs, "input");
            body = input ? input.FindQualifiedChild(Soap11BindingNs, "body") : TElement();
        }
        // The body's own namespace when it names one; otherwise the namespace
        // of the wrapper element that the input message names. Descriptions
        // of document/literal services mostly give only the latter.
        std::string wrapperNamespace = body ? body.Attribute("namespace").value_or("") : std::string();
        if (wrapperNamespace.empty()) wrapperNamespace = FImpl->InputElementNamespace(binding, AOperation, body);
        if (!wrapperNamespace.empty()) result.WrapperNamespace = wrapperNamespace;
    } else if (port) {
        // The port names a binding the description lacks: fall back to the
        // service's usual action, namespace followed by the operation name.
        result.SoapAction = std::string(ServiceNamespace) + AOperation;
    }
    // The action travels as a header: a line break in it (written as a character
    // reference in the description) would let the description add headers.
    for (const char c : result.SoapAction)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw Exception(
                Format("Invalid soapAction for operation %s in WSDL '%s'", AOperation.c_str(), Location().c_str()));
    TElement address = port ? port.FindQualifiedChild(Soap11BindingNs, "address") : TElement();
    result.Endpoint = address ? std::string(Trim(address.Attribute("location").value_or(""))) : std::string();
    if (result.Endpoint.empty())
        throw Exception(Format("Unable to retrieve the URL endpoint for Service/Port '%s'/'%s' from WSDL '%s'",
                               ServiceName, PortName, Location().c_str()));
    return result;
}

std::vector<std::string> TServiceDescription::Missing(const std::vector<std::string>& AOperations)
{
    TElement port = FImpl->FindPort();
    if (!port) {
        const bool hasService = static_cast<bool>(FImpl->FindAnywhere([](const TLoaded& ADoc) -> TElement {
            TElement definitions = ADoc.Definitions();
            return definitions ? definitions.FindQualifiedChild(WsdlNs, "service", ServiceName) : TElement();
        }));
        if (!hasService) return {Format("service '%s'", ServiceName)};
        return {Format("port '%s' of service '%s'", PortName, ServiceName)};
    }
    TElement binding = FImpl->FindDefinition("binding", ResolveQName(port, "binding"));
    if (!binding)
        return {Format("binding '%s' of port '%s'", port.Attribute("binding").value_or("").c_str(), PortName)};
    std::vector<std::string> missing;
    for (const std::string& operation : AOperations)
        if (!binding.FindQualifiedChild(WsdlNs, "operation", operation.c_str()))
            missing.push_back(Format("operation '%s'", operation.c_str()));
    return missing;
}

}  // namespace qorita::labelservice
