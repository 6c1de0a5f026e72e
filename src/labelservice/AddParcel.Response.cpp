/*
 * Reads the label service's AddParcel answer. A root named DescrizioneErrore carries only an error
 * text; otherwise the InfoLabel root is bound, and each parcel that has no NumeroSpedizione adds
 * its NoteSpedizione to the parcel errors. A parcel's label is its PDF label, or its ZPL when the
 * PDF one is empty.
 */
#include "labelservice/AddParcel.Response.h"

#include <utility>

namespace qorita::addparcel_response {

// --- Parcel ---

bool TXMLParcelType::HasError() const { return !Element().FindChild("NumeroSpedizione"); }

std::string TXMLParcelType::Etichetta() const
{
    std::string label = PdfLabel();
    if (label.empty()) label = Zpl();
    return label;
}

// Empties the element it returned, so a second call gets the ZPL or an empty string.
std::string TXMLParcelType::TakeEtichetta() const
{
    std::string label = PdfLabel();
    if (!label.empty()) {
        PdfLabel.Set({});
        return label;
    }
    label = Zpl();
    if (!label.empty()) Zpl.Set({});
    return label;
}

// --- InfoLabel ---

IXMLInfoLabelType GetInfoLabel(xml::TDocument& ADocument)
{
    return IXMLInfoLabelType(labelservice::BindRoot(ADocument, "InfoLabel"));
}

// --- Response ---

TAddParcelResponse::TAddParcelResponse(const std::string& AXml) : TRestMessage(TParseAlways{}, AXml) { ReadAnswer(); }

TAddParcelResponse::TAddParcelResponse(xml::TDocument ADocument) : TRestMessage(std::move(ADocument)) { ReadAnswer(); }

void TAddParcelResponse::ReadAnswer()
{
    const xml::TElement root = XMLDocument().Root();
    // An error answer leaves FInfoLabel unbound and no parcel errors.
    if (root.LocalName() == "DescrizioneErrore") {
        FDescrizioneErrore = root.Text();
        return;
    }
    FInfoLabel = GetInfoLabel(XMLDocument());
    const int count = FInfoLabel->Count();
    for (int i = 0; i < count; ++i) {
        const IXMLParcelType parcel = FInfoLabel->Parcel(i);
        if (parcel->HasError()) FParcelErrors.push_back(parcel->NoteSpedizione());
    }
}

}  // namespace qorita::addparcel_response
