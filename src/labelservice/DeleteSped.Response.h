#pragma once

// The DeleteSped answer: a DescrizioneErrore root whose own text is the outcome.
// Nothing is read while the answer is parsed; a root holding child elements fails
// only when its text is asked for.

#include "labelservice/MessageElements.h"
#include "labelservice/RestMessage.h"

#include <string>
#include <string_view>

namespace qorita::deletesped_response {

class TXMLDeleteSpedResultType;
using IXMLDeleteSpedResultType = labelservice::TViewHandle<TXMLDeleteSpedResultType>;

class TXMLDeleteSpedResultType : public labelservice::TMessageView {
public:
    using TMessageView::TMessageView;

    // The root's own text, empty when it has no content.
    std::string Value() const;
};

// The document's root seen as DescrizioneErrore, in any namespace; "Interface
// not supported" when the root has another name.
IXMLDeleteSpedResultType GetDeleteSpedResult(xml::TDocument& ADocument);

class TDeleteSpedResponse : public labelservice::TRestMessage {
public:
    // Parses the answer (an empty or malformed text throws the parse message) and
    // binds its root.
    explicit TDeleteSpedResponse(const std::string& AXml);

    const IXMLDeleteSpedResultType& DeleteSpedResult() const { return FDeleteSpedResult; }
    // The root's text.
    std::string DescrizioneErrore() const { return FDeleteSpedResult->Value(); }

private:
    IXMLDeleteSpedResultType FDeleteSpedResult;
};

}  // namespace qorita::deletesped_response
