/*
 * Sets up the XML document behind each message. A new document gets a UTF-8, standalone
 * declaration. BindRoot either attaches the expected root element or checks that the existing one
 * matches, and the constructors choose between building a new document and parsing text.
 */
#include "labelservice/RestMessage.h"

#include "common/Exception.h"

#include <utility>

namespace qorita::labelservice {

namespace {

xml::TDocument NewDocument()
{
    xml::TDocument document = xml::TDocument::Create();
    document.SetEncoding("UTF-8");
    document.SetStandalone("yes");
    return document;
}

}  // namespace

xml::TElement BindRoot(xml::TDocument& ADocument, std::string_view ATag)
{
    xml::TElement root = ADocument.Root();
    // A root is added only when the document has none; an existing root of another name fails the
    // check below.
    if (!root) root = ADocument.SetRoot(ATag);
    if (!root.HasName(ATag)) throw Exception("Interface not supported");
    return root;
}

// Empty text gives a new document without a root instead of a parse error.
TRestMessage::TRestMessage(const std::string& AXml)
    : FXMLDocument(AXml.empty() ? NewDocument() : xml::TDocument::Parse(AXml))
{
}

TRestMessage::TRestMessage(TParseAlways, const std::string& AXml) : FXMLDocument(xml::TDocument::Parse(AXml)) {}

TRestMessage::TRestMessage(xml::TDocument ADocument) : FXMLDocument(std::move(ADocument)) {}

void TRestMessage::SaveToFile(const std::string& AFileName) const { FXMLDocument.SaveToFile(AFileName); }

void TRestMessage::SaveToFile(const std::string& AFileName, const xml::TTextMask& AMask) const
{
    FXMLDocument.SaveToFile(AFileName, AMask);
}

}  // namespace qorita::labelservice
