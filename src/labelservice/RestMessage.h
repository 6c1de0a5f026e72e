#pragma once

// The base of the messages exchanged with the courier's label service: one XML
// document, made empty for a request or parsed from the service's text for a
// response, and saved as a file for the exchange archive.

#include "xml/Document.h"

#include <string>
#include <string_view>

namespace qorita::labelservice {

// The root of ADocument, appended when it has none, as the element ATag; a
// root of another name (or local name) fails with "Interface not supported".
xml::TElement BindRoot(xml::TDocument& ADocument, std::string_view ATag);

class TRestMessage {
public:
    // An empty AXml makes a new document with the declaration
    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?> and no root; any
    // other text is parsed (TDocument::Parse) and a parse error is thrown.
    explicit TRestMessage(const std::string& AXml);
    virtual ~TRestMessage() = default;
    TRestMessage(const TRestMessage&) = delete;
    TRestMessage& operator=(const TRestMessage&) = delete;

    const xml::TDocument& XMLDocument() const { return FXMLDocument; }
    xml::TDocument& XMLDocument() { return FXMLDocument; }
    // The whole document, declaration included when it has one, as UTF-8.
    void SaveToFile(const std::string& AFileName) const;
    // The same with the text of the masked elements replaced in the file only.
    void SaveToFile(const std::string& AFileName, const xml::TTextMask& AMask) const;

protected:
    struct TParseAlways {};
    // For responses: the text is always parsed, so an empty answer is a parse
    // error and never an empty document without root.
    TRestMessage(TParseAlways, const std::string& AXml);
    // For responses read already, as a document of their own.
    explicit TRestMessage(xml::TDocument ADocument);

private:
    xml::TDocument FXMLDocument;
};

}  // namespace qorita::labelservice
