// The AddParcel payload taken out of the answer's tree as a document of its
// own must be the document its markup reads as: the same tree, the same
// refusals with the same messages. Each answer is examined both ways.

#include "SoapFixture.h"
#include "common/Exception.h"
#include "labelservice/Rest.Answer.h"
#include "labelservice/http/HttpClient.h"
#include "xml/Document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qorita::soaptest {
namespace {

constexpr const char* Url = "https://courier.example/service.asmx";

// The document as written out, or the message it fails with.
std::string Outcome(const std::function<xml::TDocument()>& ARead)
{
    try {
        return "document: " + ARead().XML();
    } catch (const Exception& error) {
        return "error: " + error.Message();
    }
}

// The payload read from its markup, as the answer's text would be.
std::string FromMarkup(const std::string& ABody)
{
    return Outcome([&] {
        // The reference side: the payload is taken out as markup text and then parsed on its own,
        // the way a caller holding only the answer's text would read it.
        return xml::TDocument::Parse(labelservice::ExtractPayload(Answer(ABody), Url, "AddParcel", "AddParcelResult"));
    });
}

std::string Taken(const std::string& ABody)
{
    // The side under test: the payload comes back directly as a document, with no text step in
    // between.
    return Outcome(
        [&] { return labelservice::ExtractPayloadDocument(Answer(ABody), Url, "AddParcel", "AddParcelResult"); });
}

// AResult goes verbatim inside AddParcelResult, so it may be markup, bare text or nothing. By
// default the wrapper declares urn:service as its default namespace, and passing "" drops that
// declaration.
std::string Envelope(const std::string& AResult, const std::string& AEnvelopeAttributes = "",
                     const std::string& AWrapperAttributes = " xmlns=\"urn:service\"")
{
    // The declaration up to and including "?>" is 38 characters, which is why cases cut with
    // substr(38) to put a document type or a Latin-1 declaration in its place.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\"" +
           AEnvelopeAttributes + "><soap:Body><AddParcelResponse" + AWrapperAttributes + "><AddParcelResult>" +
           AResult + "</AddParcelResult></AddParcelResponse></soap:Body></soap:Envelope>";
}

TEST(PayloadDocument, IsTheDocumentItsMarkupReadsAs)
{
    // Entities, a CRLF, and CDATA holding a "<" are all here because each of them must come out of
    // both readings identically.
    const std::string labels =
        "<Parcel><NumeroSpedizione>7</NumeroSpedizione><Zpl>^XA\n^FDa &amp; b &lt;c&gt;\r\n"
        "^XZ</Zpl><PdfLabel><![CDATA[x<y]]></PdfLabel></Parcel>";
    // No case has a fixed expected result; only agreement is checked. So cases such as the
    // undeclared prefixes, the malformed answer and the empty result pass only if both sides
    // refuse with the same message. The ATTLIST default attribute and the Latin-1 byte 0xE0 check
    // that both sides apply the answer's DTD and encoding alike.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"namespace undeclared on the payload", Envelope("<InfoLabel xmlns=\"\">" + labels + "</InfoLabel>")},
        {"payload in the wrapper's namespace", Envelope("<InfoLabel>" + labels + "</InfoLabel>")},
        {"prefix declared above", Envelope("<l:InfoLabel a=\"1\" l:b=\"2\"><l:Parcel/></l:InfoLabel>",
                                           " xmlns:l=\"urn:labels\" xmlns:unused=\"urn:unused\"")},
        {"prefix declared on the payload", Envelope("<l:InfoLabel xmlns:l=\"urn:labels\"><l:Parcel l:x=\"&#9;\"/>"
                                                    "<Parcel/></l:InfoLabel>",
                                                    "", "")},
        {"prefix declared inside the payload", Envelope("<InfoLabel><m:Parcel xmlns:m=\"urn:m\"><m:Zpl>z</m:Zpl>"
                                                        "</m:Parcel></InfoLabel>",
                                                        "", "")},
        {"undeclared prefix", Envelope("<x:InfoLabel><Parcel/></x:InfoLabel>", "", "")},
        {"undeclared attribute prefix", Envelope("<InfoLabel x:a=\"1\"/>", "", "")},
        {"blank text kept and dropped", Envelope("<InfoLabel>\n  <Parcel>  </Parcel>\n  <Parcel> x </Parcel>"
                                                 "<Note>a <b/> c</Note>\n</InfoLabel>",
                                                 "", "")},
        {"xml:space above the payload",
         Envelope("<InfoLabel>\n  <Parcel/>\n</InfoLabel>", " xml:space=\"preserve\"", "")},
        {"xml:space on the payload", Envelope("<InfoLabel xml:space=\"preserve\">\n  <Parcel/>\n</InfoLabel>", "", "")},
        {"comments and instructions", Envelope("<InfoLabel><!-- c --><?pi data?><Parcel/></InfoLabel>", "", "")},
        {"character references and non-ASCII",
         Envelope("<InfoLabel a=\"&quot;&#10;\">citt&#224; € &#x1F600; &#13;</InfoLabel>", "", "")},
        {"a document type in the answer", "<!DOCTYPE soap:Envelope [<!ATTLIST InfoLabel d CDATA \"dflt\">]>" +
                                              Envelope("<InfoLabel>\n <Parcel/>\n</InfoLabel>", "", "").substr(38)},
        {"text payload", Envelope("a &amp; b", "", "")},
        {"escaped document as text", Envelope("&lt;InfoLabel/&gt;", "", "")},
        {"comment payload", Envelope("<!-- only -->", "", "")},
        {"error answer", Envelope("<DescrizioneErrore>Cliente non abilitato</DescrizioneErrore>")},
        {"malformed answer", Envelope("<InfoLabel><Parcel></InfoLabel>")},
        {"no result", Envelope("", "", "")},
        {"latin-1 answer", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                               Envelope("<InfoLabel><Nome>citt\xE0</Nome></InfoLabel>").substr(38)},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        // The outcome strings carry a "document: " or "error: " prefix, so a tree on one side can
        // never equal a message on the other.
        EXPECT_EQ(Taken(body), FromMarkup(body));
    }
}

TEST(PayloadDocument, KeepsNoDeclarationAndWritesTheSameFile)
{
    const std::string body = Envelope("<InfoLabel xmlns=\"\"><Parcel><Zpl>^XA^XZ</Zpl></Parcel></InfoLabel>");
    // Taken straight from the answer, and expected to carry no XML declaration of its own.
    const xml::TDocument taken =
        labelservice::ExtractPayloadDocument(Answer(body), Url, "AddParcel", "AddParcelResult");
    EXPECT_FALSE(taken.HasDeclaration());
    // Written out, it is exactly the payload's markup followed by one newline.
    EXPECT_EQ(taken.XML(), "<InfoLabel xmlns=\"\"><Parcel><Zpl>^XA^XZ</Zpl></Parcel></InfoLabel>\n");
}

// An answer of some megabytes, so that the text behind the parser is given back
// several times: 100 labels of 60 KB, in lines of 80 characters (ZPL), as one
// line each (base64), or the first 30 in lines and then all on one line.
enum class TLayout { Lines, OneLine, Mixed };

// Every parcel holds 750 pieces of 80 characters each. With Lines a piece is "^FX", 76 letters and
// "\n"; with OneLine it is 80 letters with no newline, so a label is a single 60,000-character
// line. 100 parcels times 60,000 gives the 6,000,000 bytes checked below.
std::string LargeAnswer(TLayout ALayout)
{
    std::string payload = "<InfoLabel xmlns=\"\">";
    for (int i = 0; i < 100; ++i) {
        const bool lines = ALayout == TLayout::Lines || (ALayout == TLayout::Mixed && i < 30);
        payload += "<Parcel><NumeroSpedizione>7</NumeroSpedizione><ContatoreProgressivo>" + std::to_string(i) +
                   "</ContatoreProgressivo><Zpl>";
        for (int line = 0; line < 750; ++line) {
            // The letter shifts with both the parcel and the line, so neighbouring pieces differ.
            payload += lines ? "^FX" + std::string(76, static_cast<char>('a' + (i + line) % 26)) + "\n"
                             : std::string(80, static_cast<char>('A' + (i + line) % 26));
        }
        payload += "</Zpl></Parcel>";
    }
    return Envelope(payload + "</InfoLabel>");
}

// What reading the whole answer at once says of it.
std::string ReadWhole(const std::string& ABody)
{
    // Parses the entire envelope, so its error message is the reference for where a broken answer
    // breaks.
    return Outcome([&] { return xml::TDocument::Parse(ABody); });
}

TEST(PayloadDocument, LargeAnswersReadTheSameWhileTheirTextIsGivenBack)
{
    for (const TLayout layout : {TLayout::Lines, TLayout::OneLine, TLayout::Mixed}) {
        SCOPED_TRACE(static_cast<int>(layout));
        const std::string body = LargeAnswer(layout);
        // The label text alone is 6,000,000 bytes, and the tags push the body past that.
        EXPECT_GT(body.size(), 6'000'000u);
        EXPECT_EQ(Taken(body), FromMarkup(body));
    }
}

TEST(PayloadDocument, LargeAnswersFailWithTheLineWhereTheyBreak)
{
    // Each search starts one character past the previous hit, so AIndex 0 finds the first
    // occurrence after position 0 and AIndex 70 finds the 71st. In the Mixed layout that one falls
    // among the one-line labels, which start at parcel 30.
    const auto replaceNth = [](std::string AText, const std::string& AFrom, const std::string& ATo, int AIndex) {
        std::size_t at = 0;
        for (int i = 0; i <= AIndex; ++i) at = AText.find(AFrom, at + 1);
        return AText.replace(at, AFrom.size(), ATo);
    };
    for (const TLayout layout : {TLayout::Lines, TLayout::OneLine, TLayout::Mixed}) {
        const std::string body = LargeAnswer(layout);
        // These damage the answer in different ways: a mismatched end tag, the control character
        // 0x01 that XML 1.0 forbids, a cut at 4,000,000 bytes inside the labels, a cut that loses
        // the closing tags, and a cut inside "</soap:Envelope>".
        const std::vector<std::pair<const char*, std::string>> cases = {
            {"tags that do not match", replaceNth(body, "</Zpl>", "</Zp>", 70)},
            {"a control character", replaceNth(body, "</Zpl>", "\x01</Zpl>", 60)},
            {"cut in a label", body.substr(0, 4'000'000)},
            {"cut at the end", body.substr(0, body.size() - 40)},
            {"cut in the last tag", body.substr(0, body.size() - 3)},
        };
        for (const auto& [name, broken] : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(layout)) + " " + name);
            const std::string expected = ReadWhole(broken);
            // This proves the broken answer really fails. Without it, the next check would also
            // pass if both sides accepted the damage.
            EXPECT_EQ(expected.substr(0, 7), "error: ");
            EXPECT_EQ(Taken(broken), expected);
        }
    }
}

}  // namespace
}  // namespace qorita::soaptest
