#include "xml/Document.h"

#include "common/Exception.h"
#include "common/ExclusiveFile.h"
#include "common/Paths.h"
#include "xml/LibXml.h"
#include "xml/XmlParser.h"
#include "xml/XmlSerialize.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace qorita::xml {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Whether the declaration at the start of AText names an encoding.
bool DeclaresEncoding(std::string_view AText)
{
    const std::size_t end = AText.find("?>");
    return AText.substr(0, end).find("encoding") != std::string_view::npos;
}

// Shows the mask as the text of every element of the mask's name for as long
// as it lives. Each such element's content is set aside, not copied (a secret
// is not duplicated and a large text costs nothing), and put back exactly by
// the destructor, also when writing the document failed.
class TMaskedText {
public:
    TMaskedText(xmlDoc* ADoc, const TTextMask& AMask)
    {
        try {
            for (xmlNode* node = ADoc->children; node != nullptr;) {
                const bool masked = node->type == XML_ELEMENT_NODE && libxml::FromXml(node->name) == AMask.ElementName;
                if (masked) SetAside(ADoc, node, AMask.Mask);
                if (!masked && node->type == XML_ELEMENT_NODE && node->children != nullptr) {
                    node = node->children;
                    continue;
                }
                // Next in document order: the next sibling of the nearest
                // ancestor that has one.
                while (node != nullptr && node->next == nullptr) {
                    node = node->parent;
                    if (node != nullptr && node->type != XML_ELEMENT_NODE) node = nullptr;
                }
                if (node != nullptr) node = node->next;
            }
        } catch (...) {
            Restore();
            throw;
        }
    }
    ~TMaskedText() { Restore(); }
    TMaskedText(const TMaskedText&) = delete;
    TMaskedText& operator=(const TMaskedText&) = delete;

private:
    struct TSetAside {
        xmlNode* Element;
        xmlNode* Children;
        xmlNode* Last;
    };

    void SetAside(xmlDoc* ADoc, xmlNode* AElement, std::string_view AMask)
    {
        FSetAside.reserve(FSetAside.size() + 1);
        xmlNode* text =
            xmlNewDocTextLen(ADoc, reinterpret_cast<const xmlChar*>(AMask.data()), static_cast<int>(AMask.size()));
        if (text == nullptr) throw std::bad_alloc();
        FSetAside.push_back({AElement, AElement->children, AElement->last});
        text->parent = AElement;
        AElement->children = text;
        AElement->last = text;
    }

    void Restore() noexcept
    {
        for (auto it = FSetAside.rbegin(); it != FSetAside.rend(); ++it) {
            xmlNode* text = it->Element->children;
            it->Element->children = it->Children;
            it->Element->last = it->Last;
            xmlFreeNode(text);
        }
        FSetAside.clear();
    }

    std::vector<TSetAside> FSetAside;
};

constexpr std::string_view XmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Whether an ancestor of ANode sets xml:space, which decides for the parser
// which blank text inside ANode is kept.
bool SpaceSetAbove(const xmlNode* ANode)
{
    for (const xmlNode* scope = ANode->parent; scope != nullptr && scope->type == XML_ELEMENT_NODE;
         scope = scope->parent) {
        for (const xmlAttr* attr = scope->properties; attr != nullptr; attr = attr->next) {
            if (attr->ns != nullptr && libxml::FromXml(attr->ns->href) == XmlNamespace &&
                libxml::FromXml(attr->name) == "space") {
                return true;
            }
        }
    }
    return false;
}

// Whether ANs is declared on AScope or between it and AElement.
bool DeclaredWithin(const xmlNode* AElement, const xmlNode* AScope, const xmlNs* ANs)
{
    // The xml prefix is declared for every document.
    if (libxml::FromXml(ANs->prefix) == "xml") return true;
    for (const xmlNode* scope = AScope; scope != nullptr; scope = scope->parent) {
        for (const xmlNs* ns = scope->nsDef; ns != nullptr; ns = ns->next) {
            if (ns == ANs) return true;
        }
        if (scope == AElement) break;
    }
    return false;
}

// The declaration of AOuter that AElement gets: an equal one it already made,
// or a new one at the end of its declarations; null when AElement declares
// the prefix for another namespace.
xmlNs* DeclareOn(xmlNode* AElement, const xmlNs* AOuter)
{
    const std::string_view prefix = libxml::FromXml(AOuter->prefix);
    for (xmlNs* ns = AElement->nsDef; ns != nullptr; ns = ns->next) {
        if ((ns->prefix == nullptr) != (AOuter->prefix == nullptr) || libxml::FromXml(ns->prefix) != prefix) continue;
        return libxml::FromXml(ns->href) == libxml::FromXml(AOuter->href) ? ns : nullptr;
    }
    xmlNs* ns = xmlNewNs(AElement, AOuter->href, AOuter->prefix);
    if (ns == nullptr) throw std::bad_alloc();
    return ns;
}

// Gives AElement, in document order, a declaration of every namespace that
// it or its subtree uses from above it, and makes them use it: the tree then
// reads as its markup alone would (that is how libxml2 declares them when it
// copies an element out). False, with nothing changed, when a prefix the
// element declares itself stands in the way.
bool DeclareOuterNamespaces(xmlNode* AElement)
{
    struct TUse {
        xmlNs** Slot;
        const xmlNs* Outer;
    };
    std::vector<TUse> uses;
    std::vector<const xmlNs*> outer;
    for (xmlNode* node = AElement; node != nullptr;) {
        if (node->type == XML_ELEMENT_NODE) {
            if (node->ns != nullptr && !DeclaredWithin(AElement, node, node->ns)) uses.push_back({&node->ns, node->ns});
            for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
                if (attr->ns != nullptr && !DeclaredWithin(AElement, node, attr->ns)) {
                    uses.push_back({&attr->ns, attr->ns});
                }
            }
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        while (node != AElement && node->next == nullptr) node = node->parent;
        node = node == AElement ? nullptr : node->next;
    }
    // The declarations the element would need, each checked before any is made.
    for (const TUse& use : uses) {
        if (std::find(outer.begin(), outer.end(), use.Outer) != outer.end()) continue;
        for (const xmlNs* ns = AElement->nsDef; ns != nullptr; ns = ns->next) {
            if ((ns->prefix == nullptr) == (use.Outer->prefix == nullptr) &&
                libxml::FromXml(ns->prefix) == libxml::FromXml(use.Outer->prefix) &&
                libxml::FromXml(ns->href) != libxml::FromXml(use.Outer->href)) {
                return false;
            }
        }
        for (const xmlNs* seen : outer) {
            if ((seen->prefix == nullptr) == (use.Outer->prefix == nullptr) &&
                libxml::FromXml(seen->prefix) == libxml::FromXml(use.Outer->prefix)) {
                return false;
            }
        }
        outer.push_back(use.Outer);
    }
    for (const TUse& use : uses) *use.Slot = DeclareOn(AElement, use.Outer);
    return true;
}

}  // namespace

void TDocFree::operator()(_xmlDoc* ADoc) const noexcept { xmlFreeDoc(ADoc); }

TDocument::TDocument() = default;
TDocument::TDocument(TDocPtr ADoc) : FDoc(std::move(ADoc)) {}
TDocument::~TDocument() = default;
TDocument::TDocument(TDocument&&) noexcept = default;
TDocument& TDocument::operator=(TDocument&&) noexcept = default;

TDocument TDocument::Create()
{
    libxml::EnsureInitialized();
    TDocPtr doc(xmlNewDoc(libxml::ToXml("1.0")));
    if (!doc) throw std::bad_alloc();
    // Element names are kept once in the document's dictionary, as the parser
    // does, instead of once per element.
    doc->dict = xmlDictCreate();
    if (doc->dict == nullptr) throw std::bad_alloc();
    TDocument result(std::move(doc));
    result.SetVersion("1.0");
    return result;
}

TDocument TDocument::Parse(std::string_view AXml)
{
    std::string_view text = AXml;
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) text.remove_prefix(ByteOrderMark.size());
    TDocument result(libxml::ParseText(text));
    const int standalone = result.FDoc->standalone;  // -1: the text had no declaration
    if (standalone != -1) {
        result.FHasDeclaration = true;
        result.FVersion = std::string(libxml::FromXml(result.FDoc->version));
        // The text was read as UTF-8 and is written as UTF-8: a declaration that
        // named an encoding says so from now on.
        if (DeclaresEncoding(text)) result.FEncoding = "UTF-8";
        result.FStandalone = standalone == 1 ? "yes" : standalone == 0 ? "no" : "";
    }
    return result;
}

TDocument TDocument::Adopt(TDocPtr ADoc, bool ANamespacesWellFormed)
{
    libxml::EnsureInitialized();
    TDocument result(std::move(ADoc));
    result.FNamespacesWellFormed = ANamespacesWellFormed;
    return result;
}

void TDocument::SetVersion(std::string_view AValue)
{
    FVersion = AValue;
    FHasDeclaration = true;
}

void TDocument::SetEncoding(std::string_view AValue)
{
    FEncoding = AValue;
    FHasDeclaration = true;
    // Without it libxml2 writes the non-ASCII characters of attribute values
    // as character references.
    const std::string encoding(AValue);
    xmlChar* named = xmlStrdup(libxml::ToXml(encoding.c_str()));
    if (named == nullptr) throw std::bad_alloc();
    if (FDoc->encoding != nullptr) xmlFree(const_cast<xmlChar*>(FDoc->encoding));
    FDoc->encoding = named;
}

void TDocument::SetStandalone(std::string_view AValue)
{
    FStandalone = AValue;
    FHasDeclaration = true;
}

TElement TDocument::Root() const { return TElement(FDoc ? xmlDocGetRootElement(FDoc.get()) : nullptr); }

TElement TDocument::SetRoot(std::string_view AName, std::string_view APrefix,
                            const std::vector<TNamespaceDeclaration>& ANamespaces)
{
    const std::string name(AName);
    xmlNode* root = xmlNewDocNode(FDoc.get(), nullptr, libxml::ToXml(name.c_str()), nullptr);
    if (root == nullptr) throw std::bad_alloc();
    if (xmlNode* former = xmlDocSetRootElement(FDoc.get(), root)) xmlFreeNode(former);
    const TElement element(root);
    for (const TNamespaceDeclaration& declaration : ANamespaces) {
        element.DeclareNamespace(declaration.Prefix, declaration.URI);
    }
    element.SetNamespace(APrefix);
    return element;
}

TDocument TDocument::TakeOut(TElement AElement)
{
    xmlDoc* doc = FDoc.get();
    xmlNode* element = AElement.Handle();
    if (doc == nullptr || element == nullptr || element->doc != doc || element->type != XML_ELEMENT_NODE ||
        !FNamespacesWellFormed || doc->intSubset != nullptr || doc->extSubset != nullptr || SpaceSetAbove(element) ||
        !DeclareOuterNamespaces(element)) {
        return TDocument();
    }
    xmlUnlinkNode(element);
    while (doc->children != nullptr) {
        xmlNode* other = doc->children;
        xmlUnlinkNode(other);
        xmlFreeNode(other);
    }
    xmlDocSetRootElement(doc, element);
    // As a text without a declaration would leave it.
    if (doc->encoding != nullptr) {
        xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = nullptr;
    }
    doc->standalone = -1;
    TDocPtr taken(FDoc.release());
    *this = TDocument();
    return Adopt(std::move(taken), true);
}

std::string TDocument::Declaration() const
{
    std::string result;
    if (FHasDeclaration) {
        result = "<?xml";
        const auto attribute = [&](const char* AName, const std::string& AValue) {
            if (AValue.empty()) return;
            result.append(" ").append(AName).append("=\"").append(AValue).append("\"");
        };
        attribute("version", FVersion);
        attribute("encoding", FEncoding);
        attribute("standalone", FStandalone);
        result.append("?>\n");
    }
    return result;
}

std::string TDocument::XML() const
{
    return Declaration().append(libxml::Serialize(reinterpret_cast<xmlNode*>(FDoc.get())));
}

std::string TDocument::XML(const TTextMask& AMask) const
{
    // The masked text stands in the tree only while the document is written.
    const TMaskedText masked(FDoc.get(), AMask);
    return XML();
}

namespace {

struct TFileWriter {
    std::FILE* File;
    bool Failed = false;
};

int WriteToFile(void* AContext, const char* ABuffer, int ALength)
{
    auto* writer = static_cast<TFileWriter*>(AContext);
    const auto length = static_cast<std::size_t>(ALength);
    if (std::fwrite(ABuffer, 1, length, writer->File) != length) {
        writer->Failed = true;
        return -1;
    }
    return ALength;
}

}  // namespace

void TDocument::SaveToFile(const std::string& AFileName) const
{
    // Written straight from the tree through a large file buffer: an answer
    // with a thousand labels is tens of megabytes, never held as text twice.
    // Archive names are in a shared folder: a taken name fails, a link there is
    // never followed.
    // The buffer is ours: given none, glibc ignores the size asked for and
    // writes in blocks of 4 KB, thousands of system calls for such an answer.
    // Declared before the file, so that it outlives the file's last flush.
    constexpr std::size_t BufferSize = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenNewFile(PathFromUtf8(AFileName)), std::fclose);
    if (!file) throw Exception(Format("Cannot create file \"%s\". %s", AFileName.c_str(), std::strerror(errno)));
    std::setvbuf(file.get(), buffer.get(), _IOFBF, BufferSize);
    const std::string declaration = Declaration();
    TFileWriter writer{file.get()};
    writer.Failed = std::fwrite(declaration.data(), 1, declaration.size(), file.get()) != declaration.size();
    const bool serialized =
        !writer.Failed && libxml::SerializeTo(reinterpret_cast<xmlNode*>(FDoc.get()), WriteToFile, &writer);
    const int error = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (writer.Failed || !closed) {
        throw Exception(
            Format("Cannot write file \"%s\". %s", AFileName.c_str(), std::strerror(writer.Failed ? error : errno)));
    }
    if (!serialized) throw Exception("The XML document could not be serialized");
}

void TDocument::SaveToFile(const std::string& AFileName, const TTextMask& AMask) const
{
    // The masked text stands in the tree only while the file is written.
    const TMaskedText masked(FDoc.get(), AMask);
    SaveToFile(AFileName);
}

}  // namespace qorita::xml
