/*
 * Builds the DeleteSped request as a new document whose root is an empty DeleteSped element, bound
 * once as Info.
 */
#include "labelservice/DeleteSped.Request.h"

namespace qorita::deletesped_request {

IXMLDeleteSpedType GetDeleteSped(xml::TDocument& ADocument)
{
    return IXMLDeleteSpedType(labelservice::BindRoot(ADocument, "DeleteSped"));
}

TDeleteSpedRequest::TDeleteSpedRequest() : TRestMessage(std::string()), FInfo(GetDeleteSped(XMLDocument())) {}

}  // namespace qorita::deletesped_request
