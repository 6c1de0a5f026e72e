/*
 * Reads and edits one libxml2 node through a TElement handle: its names, attributes, namespaces,
 * text and children. Lookups of a child by name match only elements whose namespace URI equals the
 * parent's. Each method here that adds a child element raises a counter kept in the parent's
 * _private slot, and ChildrenVersion reads that counter back so TChildList knows when to scan
 * again. SetText passes text through SanitizeUtf8, while SetAttribute and AddText refuse control
 * characters.
 */
#include "xml/Element.h"

#include "common/Exception.h"
#include "common/Utf8.h"
#include "xml/LibXml.h"
#include "xml/XmlSerialize.h"

#include <climits>

namespace qorita::xml {

namespace {

// Compares URIs, not prefixes or namespace objects, so a child written with another prefix bound
// to the same URI counts as being in the same namespace.
bool SameNamespace(const xmlNode* ALeft, const xmlNode* ARight)
{
    return libxml::NamespaceURI(ALeft) == libxml::NamespaceURI(ARight);
}

bool IsNamedChild(const xmlNode* AParent, const xmlNode* AChild, std::string_view AName)
{
    return AChild->type == XML_ELEMENT_NODE && libxml::NameMatches(AChild, AName) && SameNamespace(AChild, AParent);
}

// Only text nodes can be blank, and an empty text node counts as blank; CDATA, comments and
// elements never do.
bool IsBlankText(const xmlNode* ANode)
{
    if (ANode->type != XML_TEXT_NODE) return false;
    for (const char c : libxml::FromXml(ANode->content)) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

std::string NodeContent(const xmlNode* ANode)
{
    // xmlNodeGetContent returns a new string that XmlCharPtr frees; for an element it joins the
    // text of all its descendants, for an attribute it gives the value.
    const libxml::XmlCharPtr content(xmlNodeGetContent(ANode));
    return std::string(libxml::FromXml(content.get()));
}

// The default namespace declared on ANode itself.
xmlNs* DefaultNamespaceDeclaration(xmlNode* ANode)
{
    for (xmlNs* ns = ANode->nsDef; ns != nullptr; ns = ns->next) {
        if (ns->prefix == nullptr) return ns;
    }
    return nullptr;
}

// Child elements of AParent were added: lists over it must look again. The
// count lives in the node's application slot (_private), which libxml2 leaves
// to us and initialises to null: no lookup table to grow.
void ChildrenChanged(xmlNode* AParent)
{
    // The pointer is raised through uintptr_t: a parent whose slot is null reads as version 0, and
    // its first added child makes it 1.
    AParent->_private = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(AParent->_private) + 1);
}

xmlNode* NewElement(xmlDoc* ADoc, xmlNs* ANamespace, std::string_view AName)
{
    const std::string name(AName);
    xmlNode* element = xmlNewDocNode(ADoc, ANamespace, libxml::ToXml(name.c_str()), nullptr);
    if (element == nullptr) throw std::bad_alloc();
    return element;
}

// The single text (or CDATA) node of AElement; an element without content gets
// an empty one.
xmlNode* SingleTextNode(xmlNode* AElement)
{
    xmlNode* first = AElement->children;
    if (first == nullptr) {
        // Text() on an element with no content therefore adds this empty text node as a side
        // effect and returns "".
        xmlNode* text = xmlNewDocText(AElement->doc, libxml::ToXml(""));
        if (text == nullptr) throw std::bad_alloc();
        xmlAddChild(AElement, text);
        return text;
    }
    // Only a lone text or CDATA child qualifies; two text nodes, a comment or a child element
    // throw.
    if (first->next == nullptr && (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE)) {
        return first;
    }
    throw Exception(
        Format("Element \"%s\" does not contain a single text node", libxml::QualifiedName(AElement).c_str()));
}

// Other control characters cannot appear in XML 1.0 at all, not even as
// character references.
void RefuseUnsendable(std::string_view AText)
{
    for (const char c : AText) {
        // The cast to unsigned char keeps UTF-8 bytes of 0x80 and above from reading as negative,
        // so only bytes below 0x20 are refused; a byte 0x01 throws "Character 0x01 cannot be sent
        // in XML".
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            throw Exception(Format("Character 0x%02X cannot be sent in XML", static_cast<unsigned>(c)));
        }
    }
}

xmlNs* DeclaredNamespace(xmlNode* AElement, std::string_view APrefix)
{
    // An empty prefix means no namespace here, not the default namespace, so xmlSetNs with the
    // result leaves the element in none.
    if (APrefix.empty()) return nullptr;
    const std::string prefix(APrefix);
    // xmlSearchNs looks at the declarations on AElement and then on each ancestor; an undeclared
    // prefix throws.
    xmlNs* ns = xmlSearchNs(AElement->doc, AElement, libxml::ToXml(prefix.c_str()));
    if (ns == nullptr) throw Exception(Format("Namespace prefix %s is not declared", prefix.c_str()));
    return ns;
}

}  // namespace

bool TElement::IsElement() const { return FNode->type == XML_ELEMENT_NODE; }

std::string TElement::Name() const { return libxml::QualifiedName(FNode); }

std::string_view TElement::LocalName() const { return libxml::FromXml(FNode->name); }

std::string_view TElement::NamespaceURI() const { return libxml::NamespaceURI(FNode); }

bool TElement::HasName(std::string_view AName) const { return libxml::NameMatches(FNode, AName); }

std::optional<std::string> TElement::Attribute(std::string_view AName) const
{
    const std::string name(AName);
    const libxml::XmlCharPtr value(xmlGetNoNsProp(FNode, libxml::ToXml(name.c_str())));
    if (!value) return std::nullopt;
    return std::string(libxml::FromXml(value.get()));
}

std::optional<std::string> TElement::Attribute(std::string_view ANamespace, std::string_view ALocalName) const
{
    // The attributes as written, never a default from a document type.
    for (const xmlAttr* attr = FNode->properties; attr != nullptr; attr = attr->next) {
        if (attr->ns != nullptr && libxml::FromXml(attr->ns->href) == ANamespace &&
            libxml::FromXml(attr->name) == ALocalName) {
            return NodeContent(reinterpret_cast<const xmlNode*>(attr));
        }
    }
    return std::nullopt;
}

std::optional<std::string> TElement::PrefixNamespace(std::string_view APrefix) const
{
    const std::string prefix(APrefix);
    // An empty prefix is passed as null, which makes xmlSearchNs find the default namespace in
    // scope, inherited from ancestors included.
    const xmlNs* ns = xmlSearchNs(FNode->doc, FNode, APrefix.empty() ? nullptr : libxml::ToXml(prefix.c_str()));
    if (ns == nullptr) return std::nullopt;
    return std::string(libxml::FromXml(ns->href));
}

std::string TElement::DefaultNamespace() const
{
    // Only declarations made on this element count, not ones inherited from above; without one the
    // result is empty.
    const xmlNs* ns = DefaultNamespaceDeclaration(FNode);
    return ns != nullptr ? std::string(libxml::FromXml(ns->href)) : std::string();
}

std::vector<TElement> TElement::ElementChildren() const
{
    std::vector<TElement> result;
    for (xmlNode* child = FNode->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) result.emplace_back(child);
    }
    return result;
}

std::vector<TElement> TElement::ContentChildren() const
{
    std::vector<TElement> result;
    for (xmlNode* child = FNode->children; child != nullptr; child = child->next) {
        // Comments, CDATA, processing instructions and non-blank text are kept; only text made of
        // spaces, tabs and line breaks is dropped.
        if (!IsBlankText(child)) result.emplace_back(child);
    }
    return result;
}

TElement TElement::FindChild(std::string_view AName) const
{
    for (xmlNode* child = FNode->children; child != nullptr; child = child->next) {
        if (IsNamedChild(FNode, child, AName)) return TElement(child);
    }
    return TElement();
}

TElement TElement::FindQualifiedChild(std::string_view ANamespace, std::string_view ALocalName, const char* AName) const
{
    for (xmlNode* child = FNode->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const TElement element(child);
        // Unlike FindChild, this matches the given URI whatever the parent's namespace. With AName
        // null the first such element wins; otherwise its unprefixed "name" attribute must equal
        // AName.
        if (element.LocalName() != ALocalName || element.NamespaceURI() != ANamespace) continue;
        if (AName == nullptr || element.Attribute("name") == std::optional<std::string>(AName)) return element;
    }
    return TElement();
}

std::string TElement::Content() const { return NodeContent(FNode); }

std::string TElement::Markup(std::size_t ASizeHint) const { return libxml::StandaloneMarkup(FNode, ASizeHint); }

void TElement::AppendMarkup(std::string& AText) const { libxml::SerializeAppending(FNode, AText); }

TElement TElement::Child(std::string_view AName) const
{
    // The first matching child is returned, or a new one is appended, so calling Child twice with
    // one name gives the same element.
    if (const TElement found = FindChild(AName)) return found;
    return InsertChild(AName, TElement());
}

TElement TElement::InsertChild(std::string_view AName, TElement ABefore) const
{
    // The parent's namespace object: the child shares its URI and its prefix.
    xmlNode* child = NewElement(FNode->doc, FNode->ns, AName);
    if (ABefore) {
        // The new element goes among ABefore's siblings, under ABefore's parent, so ABefore is
        // expected to be a child of this element.
        xmlAddPrevSibling(ABefore.FNode, child);
    } else {
        xmlAddChild(FNode, child);
    }
    // Raised after either kind of insertion, so any TChildList over this parent scans again on its
    // next read.
    ChildrenChanged(FNode);
    return TElement(child);
}

std::string TElement::Text() const { return std::string(libxml::FromXml(SingleTextNode(FNode)->content)); }

void TElement::SetText(std::string_view AText) const
{
    // Malformed UTF-8 is passed through SanitizeUtf8 before it is stored; control characters are
    // not checked here, unlike in SetAttribute and AddText.
    const std::string content = SanitizeUtf8(AText);
    if (FNode->children == nullptr) {
        // The usual case of a request being filled: the text node is made with
        // its content at once.
        xmlNode* text = xmlNewDocTextLen(FNode->doc, libxml::ToXml(content.c_str()), static_cast<int>(content.size()));
        if (text == nullptr) throw std::bad_alloc();
        xmlAddChild(FNode, text);
        return;
    }
    // Content already there is replaced in its single text or CDATA node; any other content makes
    // SingleTextNode throw.
    xmlNodeSetContentLen(SingleTextNode(FNode), libxml::ToXml(content.c_str()), static_cast<int>(content.size()));
}

void TElement::SetDefaultNamespace(std::string_view AURI) const
{
    const std::string uri = SanitizeUtf8(AURI);
    // The declaration's URI is shared by every element that uses it.
    if (xmlNs* ns = DefaultNamespaceDeclaration(FNode)) {
        // Changing href in place moves every element already bound to this declaration to the new
        // URI, while their ns pointers stay as they are.
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(libxml::ToXml(uri.c_str()));
        if (ns->href == nullptr) throw std::bad_alloc();
    } else if (xmlNewNs(FNode, libxml::ToXml(uri.c_str()), nullptr) == nullptr) {
        throw std::bad_alloc();
    }
}

TElement TElement::AddChild(std::string_view AName, std::string_view APrefix) const
{
    // Unlike InsertChild, the child does not take the parent's namespace: an empty APrefix leaves
    // it in none, and otherwise the prefix is looked up from the parent upward.
    xmlNode* child = NewElement(FNode->doc, nullptr, AName);
    xmlAddChild(FNode, child);
    ChildrenChanged(FNode);
    xmlSetNs(child, DeclaredNamespace(FNode, APrefix));
    return TElement(child);
}

void TElement::DeclareNamespace(std::string_view APrefix, std::string_view AURI) const
{
    const std::string prefix(APrefix);
    const std::string uri(AURI);
    if (xmlNewNs(FNode, libxml::ToXml(uri.c_str()), prefix.empty() ? nullptr : libxml::ToXml(prefix.c_str())) ==
        nullptr) {
        throw std::bad_alloc();
    }
}

void TElement::SetNamespace(std::string_view APrefix) const { xmlSetNs(FNode, DeclaredNamespace(FNode, APrefix)); }

void TElement::SetAttribute(std::string_view AName, std::string_view AValue) const
{
    // The value is checked before anything is copied, so a refused value leaves the element
    // unchanged; xmlSetProp replaces an attribute of the same name.
    RefuseUnsendable(AValue);
    const std::string name(AName);
    const std::string value(AValue);
    if (xmlSetProp(FNode, libxml::ToXml(name.c_str()), libxml::ToXml(value.c_str())) == nullptr) {
        throw std::bad_alloc();
    }
}

void TElement::AddText(std::string_view AText) const
{
    RefuseUnsendable(AText);
    // xmlNewDocTextLen takes an int length, hence the limit; an empty view may have no valid data
    // pointer, so "" is passed instead.
    if (AText.size() > static_cast<std::size_t>(INT_MAX)) throw Exception("The XML text is too large");
    xmlNode* text =
        xmlNewDocTextLen(FNode->doc, libxml::ToXml(AText.empty() ? "" : AText.data()), static_cast<int>(AText.size()));
    if (text == nullptr) throw std::bad_alloc();
    // Appended after existing content rather than replacing it as SetText does; libxml2's
    // xmlAddChild may merge it into a text node that is already last.
    xmlAddChild(FNode, text);
}

std::uint64_t TElement::ChildrenVersion(const _xmlNode* AParent)
{
    // Reads the counter that ChildrenChanged raises; a parent never added to reads as 0.
    return reinterpret_cast<std::uintptr_t>(AParent->_private);
}

}  // namespace qorita::xml
