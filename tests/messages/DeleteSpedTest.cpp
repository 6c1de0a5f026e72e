/*
 * Tests the DeleteSped request and response. The request's root is DeleteSped, reached through
 * Info(). Its values are written whole, with no cuts or caps, in write order. Reading a missing
 * element appends it empty. The response's root DescrizioneErrore carries the outcome as its own
 * text. A wrong root or malformed XML fails construction, while a root with child elements fails
 * only when its text is read.
 */
#include "labelservice/DeleteSped.Request.h"
#include "labelservice/DeleteSped.Response.h"

#include "ErrorOf.h"
#include "common/Exception.h"
#include "xml/XmlValue.h"

#include <gtest/gtest.h>

namespace qorita {
namespace {

using deletesped_request::TDeleteSpedRequest;
using deletesped_response::TDeleteSpedResponse;
using test::ErrorOf;

TEST(DeleteSpedRequest, CarriesTheFullValuesInOrder)
{
    TDeleteSpedRequest request;
    EXPECT_EQ(request.Info()->XML(), "<DeleteSped/>");
    request.Info()->SedeQor.Set("MIL");
    request.Info()->CodiceClienteQor.Set(1234567);
    request.Info()->PasswordClienteQor.Set("abcdefghijkl");
    request.Info()->NumSpedizione.Set(1000000000);
    // Every value passes through unchanged, unlike the capped AddParcel and CWDBSN fields.
    EXPECT_EQ(request.XMLDocument().XML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<DeleteSped><SedeQor>MIL</SedeQor><CodiceClienteQor>1234567</CodiceClienteQor>"
              "<PasswordClienteQor>abcdefghijkl</PasswordClienteQor><NumSpedizione>1000000000</NumSpedizione>"
              "</DeleteSped>\n");
}

TEST(DeleteSpedRequest, TheValuesReadBackAreTheElementsTexts)
{
    TDeleteSpedRequest request;
    request.Info()->CodiceClienteQor.Set(-4);
    request.Info()->NumSpedizione.Set(0);
    // Integer reads are turned back into text with IntegerToText for the comparison.
    EXPECT_EQ(xml::IntegerToText(request.Info()->NumSpedizione()), "0");
    EXPECT_EQ(xml::IntegerToText(request.Info()->CodiceClienteQor()), "-4");
    EXPECT_EQ(request.Info()->SedeQor(), "");  // read of a missing element adds it, empty
    // SedeQor lands last because the read created it after the two written elements.
    EXPECT_EQ(request.Info()->XML(),
              "<DeleteSped><CodiceClienteQor>-4</CodiceClienteQor><NumSpedizione>0</NumSpedizione>"
              "<SedeQor></SedeQor></DeleteSped>");
}

TEST(DeleteSpedResponse, TheRootsOwnTextIsTheOutcome)
{
    // A self-closed or empty root both give "", and a default namespace does not affect the
    // outcome.
    for (const auto& [text, outcome] : std::initializer_list<std::pair<const char*, const char*>>{
             {"<DescrizioneErrore>OK</DescrizioneErrore>", "OK"},
             {"<DescrizioneErrore>Spedizione inesistente</DescrizioneErrore>", "Spedizione inesistente"},
             {"<DescrizioneErrore/>", ""},
             {"<DescrizioneErrore></DescrizioneErrore>", ""},
             {"<DescrizioneErrore xmlns=\"urn:courier\">OK</DescrizioneErrore>", "OK"}}) {
        TDeleteSpedResponse response(text);
        EXPECT_EQ(response.DescrizioneErrore(), outcome) << text;
    }
}

TEST(DeleteSpedResponse, ARootWithChildrenFailsOnlyWhenRead)
{
    TDeleteSpedResponse response("<DescrizioneErrore><a/>b</DescrizioneErrore>");
    // Construction succeeded; the mixed content fails only when its text is read.
    EXPECT_EQ(ErrorOf([&] { (void)response.DescrizioneErrore(); }),
              "Element \"DescrizioneErrore\" does not contain a single text node");
    // The document still serialises after the failed read.
    response.XMLDocument().XML();
    EXPECT_EQ(ErrorOf([] { TDeleteSpedResponse other("<Risultato>OK</Risultato>"); }), "Interface not supported");
    // An unclosed root throws an Exception from construction.
    EXPECT_THROW(TDeleteSpedResponse("<DescrizioneErrore>OK"), Exception);
}

}  // namespace
}  // namespace qorita
