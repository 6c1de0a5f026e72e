/*
 * Tests the CloseWorkDayByShipmentNumber request and response. The request holds account fields
 * and Parcel items with a shipment number, serialised in write order with the same cuts and caps
 * as AddParcel. The response parses the courier's answer. HasError is false only when
 * DescrizioneErrore is exactly "OK". ParcelErrors collects, in document order, the esito of each
 * Parcel that is not "OK". Wrong roots, elements holding more than text, and malformed XML make
 * construction throw.
 */
#include "labelservice/CWDBSN.Request.h"
#include "labelservice/CWDBSN.Response.h"

#include "ErrorOf.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

namespace qorita {
namespace {

using cwdbsn_request::TCWDBSNRequest;
using cwdbsn_response::TCWDBSNResponse;
using test::ErrorOf;

TEST(CWDBSNRequest, HoldsTheAccountAndOneShipmentNumberInOrder)
{
    TCWDBSNRequest request;
    // Info()->XML() is the root alone, without the declaration the document adds.
    EXPECT_EQ(request.Info()->XML(), "<Info/>");
    request.Info()->SedeQor.Set("MI");
    request.Info()->CodiceClienteQor.Set(123456);
    request.Info()->PasswordClienteQor.Set("pw");
    request.Info()->Parcel()->Add()->NumeroDiSpedizioneQORDaConfermare.Set(5001);
    EXPECT_EQ(request.Info()->Parcel()->Count(), 1);
    EXPECT_EQ(request.XMLDocument().XML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Info><SedeQor>MI</SedeQor><CodiceClienteQor>123456</CodiceClienteQor>"
              "<PasswordClienteQor>pw</PasswordClienteQor>"
              "<Parcel><NumeroDiSpedizioneQORDaConfermare>5001</NumeroDiSpedizioneQORDaConfermare></Parcel></Info>\n");
    // Parcel(0) is the single item just added, read back as an integer.
    EXPECT_EQ(request.Info()->Parcel()->Parcel(0)->NumeroDiSpedizioneQORDaConfermare(), 5001);
}

TEST(CWDBSNRequest, CutsAndCapsLikeTheCourierExpects)
{
    // Each case runs on its own fresh request, so elements from earlier cases never show up.
    struct Case {
        std::function<void(TCWDBSNRequest&)> Write;
        const char* Element;
    };
    // SedeQor is cut to 2 chars, and an empty value still writes both tags. CodiceClienteQor is
    // capped at 999999 while negatives pass. The password is cut to 10, and an emoji falling
    // across the cut is dropped whole. The shipment number is capped at 999999999.
    const Case cases[] = {
        {[](auto& r) { r.Info()->SedeQor.Set("ROM"); }, "<SedeQor>RO</SedeQor>"},
        {[](auto& r) { r.Info()->SedeQor.Set("R"); }, "<SedeQor>R</SedeQor>"},
        {[](auto& r) { r.Info()->SedeQor.Set(""); }, "<SedeQor></SedeQor>"},
        {[](auto& r) { r.Info()->CodiceClienteQor.Set(1234567); }, "<CodiceClienteQor>999999</CodiceClienteQor>"},
        {[](auto& r) { r.Info()->CodiceClienteQor.Set(999998); }, "<CodiceClienteQor>999998</CodiceClienteQor>"},
        {[](auto& r) { r.Info()->CodiceClienteQor.Set(-5); }, "<CodiceClienteQor>-5</CodiceClienteQor>"},
        {[](auto& r) { r.Info()->PasswordClienteQor.Set("abcdefghijkl"); },
         "<PasswordClienteQor>abcdefghij</PasswordClienteQor>"},
        {[](auto& r) { r.Info()->PasswordClienteQor.Set("abcdefghi😀"); },
         "<PasswordClienteQor>abcdefghi</PasswordClienteQor>"},
        {[](auto& r) { r.Info()->Parcel()->Add()->NumeroDiSpedizioneQORDaConfermare.Set(1000000000); },
         "<NumeroDiSpedizioneQORDaConfermare>999999999</NumeroDiSpedizioneQORDaConfermare>"},
    };
    for (const Case& c : cases) {
        TCWDBSNRequest request;
        c.Write(request);
        EXPECT_NE(request.Info()->XML().find(c.Element), std::string::npos) << request.Info()->XML();
    }
}

TEST(CWDBSNResponse, AnOkAnswerHasNoErrors)
{
    TCWDBSNResponse response(
        "<CloseWorkDayByShipmentNumberResult><DescrizioneErrore>OK</DescrizioneErrore>"
        "</CloseWorkDayByShipmentNumberResult>");
    EXPECT_FALSE(response.CloseWorkDayByShipmentNumberResult()->HasError());
    EXPECT_TRUE(response.ParcelErrors().empty());
    EXPECT_EQ(response.CloseWorkDayByShipmentNumberResult()->Parcel()->Count(), 0);

    // A lowercase "ok" and a missing DescrizioneErrore both count as errors.
    for (const char* text : {"<CloseWorkDayByShipmentNumberResult><DescrizioneErrore>ok</DescrizioneErrore>"
                             "</CloseWorkDayByShipmentNumberResult>",
                             "<CloseWorkDayByShipmentNumberResult/>"}) {
        TCWDBSNResponse notOk(text);
        EXPECT_TRUE(notOk.CloseWorkDayByShipmentNumberResult()->HasError()) << text;
    }
}

TEST(CWDBSNResponse, GathersTheEsitoOfEveryItemThatIsNotOk)
{
    TCWDBSNResponse response(
        "<CloseWorkDayByShipmentNumberResult xmlns=\"http://courier.example/\">"
        "<DescrizioneErrore>Errori</DescrizioneErrore>"
        "<Parcel><NumeroDiSpedizioneQORDaConfermare>1</NumeroDiSpedizioneQORDaConfermare><esito>OK</esito></Parcel>"
        "<Parcel><NumeroDiSpedizioneQORDaConfermare>2</NumeroDiSpedizioneQORDaConfermare><esito>Gia confermata</esito>"
        "</Parcel>"
        "<Parcel><NumeroDiSpedizioneQORDaConfermare>3</NumeroDiSpedizioneQORDaConfermare></Parcel>"
        "<Parcel><esito>Gia confermata</esito></Parcel>"
        "</CloseWorkDayByShipmentNumberResult>");
    const auto& root = response.CloseWorkDayByShipmentNumberResult();
    // The default namespace is readable as the root's xmlns attribute.
    EXPECT_EQ(root->xmlns(), "http://courier.example/");
    EXPECT_EQ(root->DescrizioneErrore(), "Errori");
    EXPECT_EQ(root->Parcel()->Count(), 4);
    // The first item is OK and skipped. The item with no esito contributes an empty string.
    EXPECT_EQ(response.ParcelErrors(), (std::vector<std::string>{"Gia confermata", "", "Gia confermata"}));
    // The item without esito gained an empty one, which the archived copy shows.
    EXPECT_EQ(root->Parcel()->Parcel(2)->XML(),
              "<Parcel xmlns=\"http://courier.example/\"><NumeroDiSpedizioneQORDaConfermare>3"
              "</NumeroDiSpedizioneQORDaConfermare><esito></esito></Parcel>");
    EXPECT_EQ(root->Parcel()->Parcel(1)->NumeroDiSpedizioneQORDaConfermare(), 2);
    // The last item has no shipment number, so reading it as an integer throws.
    EXPECT_EQ(ErrorOf([&] { root->Parcel()->Parcel(3)->NumeroDiSpedizioneQORDaConfermare(); }),
              "Could not convert variant of type (Null) into type (Integer)");
}

// Response writers apply no caps: 1000000000 stays whole, where the request would cap it to
// 999999999.
TEST(CWDBSNResponse, WritersKeepValuesWhole)
{
    TCWDBSNResponse response("<CloseWorkDayByShipmentNumberResult/>");
    const auto& root = response.CloseWorkDayByShipmentNumberResult();
    // Setxmlns writes the root's xmlns attribute, which shows first in the XML below.
    root->Setxmlns("urn:courier");
    root->DescrizioneErrore.Set("OK");
    const auto item = root->Parcel()->Add();
    item->NumeroDiSpedizioneQORDaConfermare.Set(1000000000);
    item->esito.Set("OK");
    EXPECT_EQ(root->XML(),
              "<CloseWorkDayByShipmentNumberResult xmlns=\"urn:courier\"><DescrizioneErrore>OK"
              "</DescrizioneErrore><Parcel><NumeroDiSpedizioneQORDaConfermare>1000000000"
              "</NumeroDiSpedizioneQORDaConfermare><esito>OK</esito></Parcel>"
              "</CloseWorkDayByShipmentNumberResult>");
    // An item whose esito is "OK" reports no error.
    EXPECT_FALSE(item->HasError());
}

TEST(CWDBSNResponse, AnswersThatCannotBeReadFailCreation)
{
    // Builds a response from the text and returns the message of whatever the constructor throws.
    const auto error = [](const std::string& AXml) { return ErrorOf([&] { TCWDBSNResponse response(AXml); }); };
    // A root other than CloseWorkDayByShipmentNumberResult is rejected with this message.
    EXPECT_EQ(error("<DescrizioneErrore>Servizio non disponibile</DescrizioneErrore>"), "Interface not supported");
    // Here an esito holding a child element already fails while the response is being built.
    EXPECT_EQ(error("<CloseWorkDayByShipmentNumberResult><Parcel><esito><x/></esito></Parcel>"
                    "</CloseWorkDayByShipmentNumberResult>"),
              "Element \"esito\" does not contain a single text node");
    // The parser's message for an unclosed root carries the line number and the offending text.
    EXPECT_EQ(error("<CloseWorkDayByShipmentNumberResult>"),
              "Premature end of data in tag CloseWorkDayByShipmentNumberResult line 1\r\nLine: 1\r\n"
              "<CloseWorkDayByShipmentNumberResult>");
    // A prefixed root bound to a namespace is still accepted.
    EXPECT_NO_THROW(TCWDBSNResponse("<q:CloseWorkDayByShipmentNumberResult xmlns:q=\"urn:c\"/>"));
}

}  // namespace
}  // namespace qorita
