#pragma once

// An XML document: the one owner of a libxml2 tree, made empty (with its
// declaration), parsed from a text the program holds, or handed over by the
// parser of received bytes (XmlInput.h). Its nodes are read and written
// through TElement handles, which stay valid while the document lives.
// Written out whole, with a mask over secret texts, as a string or a file.
// Move-only; a moved-from or default document is empty (no tree).

#include "xml/Element.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;

namespace qorita::xml {

// Frees a libxml2 document with its whole tree.
struct TDocFree {
    void operator()(_xmlDoc* ADoc) const noexcept;
};
using TDocPtr = std::unique_ptr<_xmlDoc, TDocFree>;

// What a written copy of a document must not show: the text of every element
// of this local name, at any depth and in any namespace, is written as Mask.
struct TTextMask {
    std::string_view ElementName;
    std::string_view Mask;
};

struct TNamespaceDeclaration {
    std::string_view Prefix;
    std::string_view URI;
};

class TDocument {
public:
    TDocument();
    ~TDocument();
    TDocument(TDocument&&) noexcept;
    TDocument& operator=(TDocument&&) noexcept;

    // A new document whose declaration reads version "1.0"; no root element yet.
    static TDocument Create();
    // Parses AXml (UTF-8, a leading byte order mark is dropped) with a hardened
    // parser: no DTD or external entity loading, no network, libxml2's default
    // limits. Failure throws qorita::Exception with the parser's reason, the line
    // and the start of the offending line.
    static TDocument Parse(std::string_view AXml);
    // A document over a tree the parser of received bytes built; it owns ADoc
    // from now on and, like a text without one, has no declaration.
    // ANamespacesWellFormed: false when a prefix was used without its
    // declaration (libxml2 then keeps the prefix in the element's name) or a
    // declaration was malformed.
    static TDocument Adopt(TDocPtr ADoc, bool ANamespacesWellFormed);

    // Whether the document holds a tree.
    explicit operator bool() const { return FDoc != nullptr; }

    // The declaration, always written in the order version, encoding, standalone
    // and without the attributes left empty. Setting any of them gives the
    // document a declaration; the encoding is also the one the tree's markup
    // is written in.
    const std::string& Encoding() const { return FEncoding; }
    const std::string& Standalone() const { return FStandalone; }
    bool HasDeclaration() const { return FHasDeclaration; }
    void SetVersion(std::string_view AValue);
    void SetEncoding(std::string_view AValue);
    void SetStandalone(std::string_view AValue);

    // The root element; null when there is none (or no tree).
    TElement Root() const;
    // A new root element AName (replacing the one there was) that declares
    // ANamespaces in their order and is in the namespace of APrefix (empty:
    // none).
    TElement SetRoot(std::string_view AName, std::string_view APrefix = {},
                     const std::vector<TNamespaceDeclaration>& ANamespaces = {});

    bool NamespacesWellFormed() const { return FNamespacesWellFormed; }
    // AElement as the root of a document of its own, without writing it out
    // and reading it again: the rest of the tree is freed and this document
    // left empty. The namespaces it uses from above are declared on it, as its
    // markup declares them. An empty document (and the tree untouched) when
    // the element would not read back the same from its markup alone: when
    // the tree's namespaces are not well formed, when the text had a document
    // type (whose declarations shape the tree), xml:space is set above the
    // element, or two namespaces from above share a prefix.
    TDocument TakeOut(TElement AElement);

    // The whole document, declaration included when it has one, in UTF-8.
    std::string XML() const;
    // The same with the masked elements' text replaced; the document itself
    // keeps its text.
    std::string XML(const TTextMask& AMask) const;
    // Writes XML() (or XML(AMask)) to AFileName, a new file, straight from the
    // tree; a file that cannot be created new (the name taken, also by a link)
    // or written throws.
    void SaveToFile(const std::string& AFileName) const;
    void SaveToFile(const std::string& AFileName, const TTextMask& AMask) const;

    _xmlDoc* Handle() const { return FDoc.get(); }

private:
    explicit TDocument(TDocPtr ADoc);
    // The declaration line as XML() writes it; empty without a declaration.
    std::string Declaration() const;

    TDocPtr FDoc;
    std::string FVersion;
    std::string FEncoding;
    std::string FStandalone;
    bool FHasDeclaration = false;
    bool FNamespacesWellFormed = true;
};

}  // namespace qorita::xml
