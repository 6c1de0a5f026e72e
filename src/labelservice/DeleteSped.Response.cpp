/*
 * Parses the DeleteSped answer and binds its DescrizioneErrore root; the outcome text is read from
 * the root only when Value is called.
 */
#include "labelservice/DeleteSped.Response.h"

namespace qorita::deletesped_response {

std::string TXMLDeleteSpedResultType::Value() const { return Element().Text(); }

IXMLDeleteSpedResultType GetDeleteSpedResult(xml::TDocument& ADocument)
{
    return IXMLDeleteSpedResultType(labelservice::BindRoot(ADocument, "DescrizioneErrore"));
}

TDeleteSpedResponse::TDeleteSpedResponse(const std::string& AXml)
    : TRestMessage(TParseAlways{}, AXml), FDeleteSpedResult(GetDeleteSpedResult(XMLDocument()))
{
}

}  // namespace qorita::deletesped_response
