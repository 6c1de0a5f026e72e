#pragma once

// A node of a document's tree, mostly an element: a cheap handle, copied by
// value, valid while the document that owns the tree lives. A null handle
// stands for a node that is not there. The handle is const; the tree it
// points into is not, so a const handle writes too.
//
// Reading names, attributes, children and text works on every tree. The
// writers come in two kinds:
//  - a message document's properties: Child() finds or appends a child in
//    this element's namespace, Text() and SetText() keep a single text node
//    (never fails on the text: bytes that are not UTF-8 become U+FFFD);
//  - a text built element by element to be sent (the SOAP envelope):
//    AddChild() in a declared namespace, SetAttribute() and AddText(), which
//    refuse what XML 1.0 cannot carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace qorita::xml {

class TElement {
public:
    TElement() = default;
    explicit TElement(_xmlNode* ANode) : FNode(ANode) {}

    explicit operator bool() const { return FNode != nullptr; }
    bool operator==(const TElement& AOther) const = default;

    // False for the text, CDATA and comment nodes among an element's content.
    bool IsElement() const;

    // The name as written (with its prefix) and without the prefix.
    std::string Name() const;
    std::string_view LocalName() const;
    // Empty when the node has no namespace.
    std::string_view NamespaceURI() const;
    // Whether AName is the name as written or the local name.
    bool HasName(std::string_view AName) const;

    // An attribute without namespace; nothing when the element has none of
    // that name.
    std::optional<std::string> Attribute(std::string_view AName) const;
    // The first attribute of this local name in the namespace ANamespace.
    std::optional<std::string> Attribute(std::string_view ANamespace, std::string_view ALocalName) const;
    // The namespace that APrefix (empty: the default namespace) stands for
    // where the node is; nothing when no declaration around it names it.
    std::optional<std::string> PrefixNamespace(std::string_view APrefix) const;
    // The default namespace declared on this element itself; empty when none.
    std::string DefaultNamespace() const;

    std::vector<TElement> ElementChildren() const;
    // The child nodes that count as content: whitespace-only text is left out.
    std::vector<TElement> ContentChildren() const;
    // The first child element named AName (name or local name) in this
    // element's namespace; null when there is none. Never creates anything.
    TElement FindChild(std::string_view AName) const;
    // The first child element of the local name in the namespace whose
    // attribute "name" is AName (any such element when AName is null).
    TElement FindQualifiedChild(std::string_view ANamespace, std::string_view ALocalName,
                                const char* AName = nullptr) const;

    // The character content of the node and its descendants.
    std::string Content() const;
    // The markup of the node alone, without declaration or added whitespace;
    // an element carries the declarations of every namespace it or its
    // descendants use. ASizeHint: room to reserve (a large payload then grows
    // once).
    std::string Markup(std::size_t ASizeHint = 0) const;
    // The same at the end of AText.
    void AppendMarkup(std::string& AText) const;

    // --- A message document's properties ---

    // FindChild(AName), appended (in this element's namespace, with its
    // prefix) when there is none: children stand in the order they were
    // first reached.
    TElement Child(std::string_view AName) const;
    // A new child AName in this element's namespace, before ABefore (null: at
    // the end).
    TElement InsertChild(std::string_view AName, TElement ABefore) const;
    // The element's single text (or CDATA) node; an element without content
    // gets an empty one. Anything else fails with
    // "Element "<name>" does not contain a single text node".
    std::string Text() const;
    void SetText(std::string_view AText) const;
    // Declares AURI as this element's default namespace, or changes the one
    // it declares: the element and the children created in its namespace
    // follow it.
    void SetDefaultNamespace(std::string_view AURI) const;

    // --- A text built to be sent ---

    // A new last child AName, in the namespace declared for APrefix (empty:
    // none); "Namespace prefix <p> is not declared" when none is.
    TElement AddChild(std::string_view AName, std::string_view APrefix = {}) const;
    // Declares APrefix (empty: the default namespace) for AURI on this element.
    void DeclareNamespace(std::string_view APrefix, std::string_view AURI) const;
    // Puts this element in the namespace declared for APrefix.
    void SetNamespace(std::string_view APrefix) const;
    // An attribute without namespace, "xmlns" too: it is then written as given
    // and declares nothing in the tree. A value that holds a character XML
    // 1.0 cannot carry (a control character other than TAB, LF, CR) fails
    // with "Character 0x.. cannot be sent in XML".
    void SetAttribute(std::string_view AName, std::string_view AValue) const;
    // A text node (an empty one too: the element is then written with an end
    // tag, not as an empty-element tag). Fails as SetAttribute does.
    void AddText(std::string_view AText) const;

    _xmlNode* Handle() const { return FNode; }

    // How often child elements were added to AParent: lists over it compare
    // it to know whether to look again.
    static std::uint64_t ChildrenVersion(const _xmlNode* AParent);

private:
    _xmlNode* FNode = nullptr;
};

}  // namespace qorita::xml
