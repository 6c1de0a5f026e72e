// What a run sends and keeps, byte for byte: the requests built as a run
// builds them, with the text sent and the archived copy; the answers read as
// a run reads them and archived as it archives them, including what reading
// added to them; the labels taken out of an answer. The expected files are
// the bytes these exchanges have always produced.

#include "FileText.h"
#include "SoapFixture.h"
#include "TempFolder.h"
#include "labelservice/AddParcel.Request.h"
#include "labelservice/AddParcel.Response.h"
#include "labelservice/CWDBSN.Request.h"
#include "labelservice/CWDBSN.Response.h"
#include "labelservice/DeleteSped.Request.h"
#include "labelservice/DeleteSped.Response.h"
#include "labelservice/Rest.Answer.h"
#include "labelservice/Rest.Envelope.h"
#include "labelservice/http/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qorita::soaptest {
namespace {

// The mask used for archived requests: the text of PasswordClienteQor is to appear as eight
// asterisks.
const xml::TTextMask PasswordMask{"PasswordClienteQor", "********"};

// AActual is the content of the expected file AName.
void ExpectBytes(const std::string& AActual, const std::string& AName)
{
    // The expected files live in QORITA_ARCHIVE_BYTES_DIR, and a missing file fails on its own
    // rather than as a byte difference.
    const std::filesystem::path path = std::filesystem::path(QORITA_ARCHIVE_BYTES_DIR) / AName;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // Compares the whole text, so a changed line end, attribute order or declaration fails as much
    // as a changed value.
    EXPECT_EQ(AActual, test::ReadFile(path)) << AName;
}

// Each test gets a new temporary folder, so the same archive names can be reused across tests
// without one reading another's file.
class ArchiveBytes : public ::testing::Test {
protected:
    // The file a message is archived as.
    template <typename TMessage>
    std::string Archived(const TMessage& AMessage, const std::string& AName, bool AMasked)
    {
        // The message is written to disk and read back, so what is compared is exactly what
        // SaveToFile produced.
        const std::filesystem::path path = FFolder.Path() / AName;
        // Requests are archived masked and answers unmasked, matching the calls below.
        if (AMasked) {
            AMessage.SaveToFile(path.string(), PasswordMask);
        } else {
            AMessage.SaveToFile(path.string());
        }
        return test::ReadFile(path);
    }

    support::TTempFolder FFolder{"qorita-archive-bytes"};
};

// Builds the answer framed with CRLF line ends, two-space indentation and the wrapper in a default
// namespace of its own; the payload is placed in the result element as given, not escaped.
std::string SoapAnswer(const std::string& AOperation, const std::string& APayload)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n  <soap:Body>\r\n    <" +
           AOperation + "Response xmlns=\"https://qor.example/labels/\">\r\n      <" + AOperation + "Result>" +
           APayload + "</" + AOperation + "Result>\r\n    </" + AOperation + "Response>\r\n  </soap:Body>\r\n" +
           "</soap:Envelope>\r\n";
}

TEST_F(ArchiveBytes, AddParcelRequestAndAnswer)
{
    addparcel_request::TAddParcelRequest request;
    const addparcel_request::IXMLInfoType& info = request.Info();
    info->SedeQor.Set("MIL");
    info->CodiceClienteQor.Set(1234567);
    // Characters that must be escaped in XML, in the very value the mask has to hide.
    info->PasswordClienteQor.Set("s3cret&<pw>longer");
    struct TRow {
        const char* RagioneSociale;
        double Peso;
        double Contrassegno;
    };
    // One name with markup characters, quotes, an apostrophe, an emoji and more length than usual,
    // one with a tab and a CRLF; the second also has a cash-on-delivery amount.
    for (const TRow row : {TRow{"Caffè & Co. <Città> \"Due\" 'Tre' 😀 con un nome assai lungo", 12.35, 0.0},
                           TRow{"Ditta\tcon\r\nrighe", 0.05, 1234.565}}) {
        const addparcel_request::IXMLParcelType item = info->Parcel()->Add();
        item->CodiceContrattoQor.Set(12345);
        item->RagioneSociale.Set(row.RagioneSociale);
        item->Indirizzo.Set("Via Roma, 1");
        item->Localita.Set("Sant'Angelo Lodigiano");
        item->Zipcode.Set("26866-0");
        item->Provincia.Set("LOD");
        item->Colli.Set(1);
        item->PesoReale.Set(row.Peso);
        item->GeneraPdf.Set(1);
        item->ContatoreProgressivo.Set(1000000001);
        item->Email.Set("a@b.example");
        item->Cellulare1.Set("+39 333 1234567");
        item->ServiziAccessori.Set("");
        // The first row's amount is 0.0, so only the second parcel sets ImportoContrassegno and
        // ModalitaIncasso.
        if (row.Contrassegno != 0.0) {
            item->ImportoContrassegno.Set(row.Contrassegno);
            item->ModalitaIncasso.Set("CONT");
        }
    }
    // The text sent is the request's XML, and the envelope below puts it under XMLInfoParcel.
    const std::string sent = info->XML();
    ExpectBytes(labelservice::BuildEnvelope("AddParcel", "https://qor.example/labels/", {{"XMLInfoParcel", sent}}),
                "addparcel-sent.xml");
    // The same request archived masked must match its own expected file, separate from the bytes
    // sent.
    ExpectBytes(Archived(request, "request.xml", true), "addparcel-request.xml");

    // Raw XML text as it sits in the answer: &amp; and &#13; are entity references that reading
    // decodes.
    const std::string zpl = "^XA^FO50,50^FDPacco &amp; co.&#13;^FS^XZ";
    // Four parcels: a full one with a PDF, one with only a note, one with only a counter, and one
    // whose empty PdfLabel leaves the ZPL.
    const std::string payload =
        "<InfoLabel><Parcel><NumeroSpedizione>5001</NumeroSpedizione>"
        "<ContatoreProgressivo>1000000001</ContatoreProgressivo><PesoSpedizione>12,4"
        "</PesoSpedizione><PdfLabel>JVBERi0xLjQK</PdfLabel><Zpl/></Parcel>\r\n"
        "<Parcel><NoteSpedizione>CAP non valido</NoteSpedizione></Parcel>\r\n"
        "<Parcel><ContatoreProgressivo>1000000003</ContatoreProgressivo></Parcel>\r\n"
        "<Parcel><NumeroSpedizione>5001</NumeroSpedizione><PdfLabel></PdfLabel><Zpl>" +
        zpl + "</Zpl></Parcel></InfoLabel>";
    const addparcel_response::TAddParcelResponse response(labelservice::ExtractPayloadDocument(
        Answer(SoapAnswer("AddParcel", payload)), "https://qor.example/", "AddParcel", "AddParcelResult"));
    // The expectation holds one entry for each of the two parcels without a NumeroSpedizione: the
    // note, or empty text where there is none.
    EXPECT_EQ(response.ParcelErrors(), (std::vector<std::string>{"CAP non valido", ""}));
    ExpectBytes(Archived(response, "response.xml", false), "addparcel-response.xml");
    // A non-empty PdfLabel is taken as it stands.
    EXPECT_EQ(response.InfoLabel()->Parcel(0)->TakeEtichetta(), "JVBERi0xLjQK");
    // With PdfLabel empty the ZPL text is taken, its entities decoded: &amp; to & and &#13; to a
    // carriage return.
    EXPECT_EQ(response.InfoLabel()->Parcel(3)->TakeEtichetta(), "^XA^FO50,50^FDPacco & co.\r^FS^XZ");

    // A refusal without any parcel is still read and archived.
    const addparcel_response::TAddParcelResponse refused(
        labelservice::ExtractPayloadDocument(Answer(SoapAnswer("AddParcel",
                                                               "<DescrizioneErrore>Password errata"
                                                               "</DescrizioneErrore>")),
                                             "https://qor.example/", "AddParcel", "AddParcelResult"));
    ExpectBytes(Archived(refused, "refused.xml", false), "addparcel-refused.xml");
}

TEST_F(ArchiveBytes, CWDBSNRequestAndAnswer)
{
    cwdbsn_request::TCWDBSNRequest request;
    const cwdbsn_request::IXMLInfoType& info = request.Info();
    info->SedeQor.Set("MI");
    info->CodiceClienteQor.Set(123456);
    info->PasswordClienteQor.Set("pw");
    info->Parcel()->Add()->NumeroDiSpedizioneQORDaConfermare.Set(5001);
    const std::string sent = info->XML();
    // CloseWorkDayByShipmentNumber puts its request under _xmlRequest, not XMLInfoParcel.
    ExpectBytes(labelservice::BuildEnvelope("CloseWorkDayByShipmentNumber", "https://qor.example/labels/",
                                            {{"_xmlRequest", sent}}),
                "cwdbsn-sent.xml");
    ExpectBytes(Archived(request, "request.xml", true), "cwdbsn-request.xml");

    // The second item has no esito: reading it adds an empty one, which the
    // archived answer shows.
    const std::string payload = labelservice::ExtractPayload(
        Answer(SoapAnswer("CloseWorkDayByShipmentNumber",
                          "<CloseWorkDayByShipmentNumberResult xmlns=\"\"><DescrizioneErrore>OK</DescrizioneErrore>"
                          "<Parcel><NumeroDiSpedizioneQORDaConfermare>5001</NumeroDiSpedizioneQORDaConfermare>"
                          "<esito>GIA' CONFERMATA</esito></Parcel><Parcel><NumeroDiSpedizioneQORDaConfermare>5002"
                          "</NumeroDiSpedizioneQORDaConfermare></Parcel></CloseWorkDayByShipmentNumberResult>")),
        "https://qor.example/", "CloseWorkDayByShipmentNumber", "CloseWorkDayByShipmentNumberResult");
    // The payload's xmlns="" keeps its elements out of the wrapper's default namespace; the
    // response is built from the extracted text.
    const cwdbsn_response::TCWDBSNResponse response(payload);
    // One esito per parcel, in order, empty for the second.
    EXPECT_EQ(response.ParcelErrors(), (std::vector<std::string>{"GIA' CONFERMATA", ""}));
    ExpectBytes(Archived(response, "response.xml", false), "cwdbsn-response.xml");
}

TEST_F(ArchiveBytes, DeleteSpedRequestAndAnswer)
{
    deletesped_request::TDeleteSpedRequest request;
    const deletesped_request::IXMLDeleteSpedType& info = request.Info();
    info->SedeQor.Set("MIL");
    info->CodiceClienteQor.Set(1234567);
    info->PasswordClienteQor.Set("s3cret&<pw>longer");
    info->NumSpedizione.Set(1234567890);
    // DeleteSped's sent bytes are compared as the request's XML alone, with no envelope built
    // here.
    ExpectBytes(info->XML(), "deletesped-sent.xml");
    ExpectBytes(Archived(request, "request.xml", true), "deletesped-request.xml");

    const std::string payload = labelservice::ExtractPayload(
        Answer(SoapAnswer("DeleteSped", "<DescrizioneErrore xmlns=\"\">Spedizione eliminata</DescrizioneErrore>")),
        "https://qor.example/", "DeleteSped", "DeleteSpedResult");
    const deletesped_response::TDeleteSpedResponse response(payload);
    EXPECT_EQ(response.DescrizioneErrore(), "Spedizione eliminata");
    // Compared as archived unmasked, like every answer here.
    ExpectBytes(Archived(response, "response.xml", false), "deletesped-response.xml");
}

}  // namespace
}  // namespace qorita::soaptest
