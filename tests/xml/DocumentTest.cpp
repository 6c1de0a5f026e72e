/*
 * Tests for TDocument: creating a document and setting its declaration, parsing text into a tree,
 * writing the tree back as markup, and the messages a failed parse gives. Each test parses or
 * creates a document, reaches into it through Root, Child and ElementChildren handles, and
 * compares what it writes with an expected string. Where byte-for-byte fidelity matters, the
 * expected string is what libxml2 itself writes for the same input, built by LibXmlMarkup. Other
 * tests cover writing a copy with some element texts masked while the tree stays unchanged, and
 * TakeOut, which moves one element into a new document and leaves the source empty.
 */
#include "xml/Document.h"
#include "xml/XmlInput.h"

#include "ErrorOf.h"
#include "common/Exception.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace qorita::xml {
namespace {

using test::ErrorOf;

// Runs the parse inside ErrorOf, so every case below can compare the message of the exception the
// parse throws as a plain string.
std::string ParseError(const std::string& AText)
{
    return ErrorOf([&] { TDocument::Parse(AText); });
}

// The two documents call SetStandalone and SetEncoding in opposite orders, yet both must write
// encoding before standalone. A created document with neither set still writes a declaration
// holding only the version.
TEST(Document, DeclarationAttributesKeepTheirOrderWhateverTheOrderSet)
{
    auto standaloneFirst = TDocument::Create();
    standaloneFirst.SetStandalone("yes");
    standaloneFirst.SetEncoding("UTF-8");
    auto encodingFirst = TDocument::Create();
    encodingFirst.SetEncoding("UTF-8");
    encodingFirst.SetStandalone("yes");
    EXPECT_EQ(standaloneFirst.XML(), encodingFirst.XML());
    EXPECT_EQ(encodingFirst.XML(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

    const auto versionOnly = TDocument::Create();
    EXPECT_EQ(versionOnly.XML(), "<?xml version=\"1.0\"?>\n");
}

// A parsed text without a declaration gets none written back. A declaration it does have is
// written with only the attributes it held, so standalone="no" stays and no encoding is added.
TEST(Document, ADocumentFromTextKeepsOnlyWhatTheTextHolds)
{
    const auto plain = TDocument::Parse("<DescrizioneErrore/>");
    EXPECT_FALSE(plain.HasDeclaration());
    EXPECT_EQ(plain.XML(), "<DescrizioneErrore/>\n");

    const auto declared = TDocument::Parse("<?xml version=\"1.0\" standalone=\"no\"?><a>x</a>");
    EXPECT_EQ(declared.XML(), "<?xml version=\"1.0\" standalone=\"no\"?>\n<a>x</a>\n");
}

TEST(Document, TheTextIsReadAsUtf8WhateverEncodingItsDeclarationNames)
{
    // The bytes of "città" here are UTF-8 even though the declaration names ISO-8859-1, and Text
    // gives them back unchanged, so the declared name is not used to decode the text.
    const auto document = TDocument::Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>città</a>");
    EXPECT_EQ(document.Root().Text(), "città");
    // Written as UTF-8, so the declaration says so.
    EXPECT_EQ(document.XML(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>città</a>\n");
}

TEST(Document, ALeadingByteOrderMarkIsDropped)
{
    // The byte order mark leaves no trace in either the text or the markup. Since the text has no
    // declaration, none is written.
    const auto document = TDocument::Parse("\xEF\xBB\xBF<a>x</a>");
    EXPECT_EQ(document.Root().Text(), "x");
    EXPECT_EQ(document.XML(), "<a>x</a>\n");
}

TEST(Document, WhitespaceBetweenElementsIsNotKept)
{
    // The line feeds, the CR LF and the indents between elements are blank text and are dropped.
    // The two spaces that are the whole content of <c> stay.
    const auto document = TDocument::Parse("<a>\n  <b>1</b>\r\n  <c>  </c>\n</a>");
    EXPECT_EQ(document.Root().Markup(), "<a><b>1</b><c>  </c></a>");
}

TEST(Document, ParseErrorsGiveReasonLineAndTheStartOfTheLine)
{
    // Each message has three parts joined by CR LF: libxml2's reason, "Line: n", and the start of
    // the offending line.
    EXPECT_EQ(ParseError("<Info>\n<SedeQor>AB</Sede>\n</Info>"),
              "Opening and ending tag mismatch: SedeQor line 2 and Sede\r\nLine: 2\r\n<SedeQor>AB</Sede>");
    // The empty text has no line to quote, so nothing follows the last CR LF.
    EXPECT_EQ(ParseError(""), "Document is empty\r\nLine: 1\r\n");
    EXPECT_EQ(ParseError("<a>1</a><b/>"), "Extra content at the end of the document\r\nLine: 1\r\n<a>1</a><b/>");
    // Only the first 40 characters of the offending line are quoted.
    const std::string longLine = "<a x=\"" + std::string(60, 'y') + "\" x=\"z\"/>";
    // The prefix "<a x=\"" is 6 characters, so the 40-character quote holds 34 of the 60 y and
    // stops before the repeated x.
    EXPECT_EQ(ParseError(longLine), "Attribute x redefined\r\nLine: 1\r\n" + longLine.substr(0, 40));
    // A prefix that was never declared is refused too.
    EXPECT_EQ(ParseError("<p:a/>"), "Namespace prefix p on a is not defined\r\nLine: 1\r\n<p:a/>");
}

TEST(Document, TheErrorOfOneParseDoesNotReachTheNext)
{
    const std::string first = ParseError("<a>\n<b></a>");
    EXPECT_NE(first.find("Line: 2"), std::string::npos) << first;
    EXPECT_EQ(TDocument::Parse("<c>ok</c>").Root().Text(), "ok");
    EXPECT_EQ(ParseError("<d>"), "Premature end of data in tag d line 1\r\nLine: 1\r\n<d>");
}

// The markup libxml2 itself writes for the tree of AText, each top-level node
// followed by a line feed: what the program has always written.
std::string LibXmlMarkup(const std::string& AText)
{
    // NONET keeps libxml2 from fetching over the network, and NOBLANKS drops blank text between
    // elements, as WhitespaceBetweenElementsIsNotKept expects of TDocument. The unique_ptr frees
    // the tree with xmlFreeDoc on every return path.
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(AText.data(), static_cast<int>(AText.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOBLANKS),
        xmlFreeDoc);
    // A text libxml2 cannot parse yields a fixed marker, so the comparison fails with a readable
    // value instead of dereferencing null.
    if (!doc) return "(no tree)";
    std::string markup;
    // The output buffer sends every byte through the callback into markup, and
    // xmlOutputBufferClose frees the buffer when it leaves scope.
    const std::unique_ptr<xmlOutputBuffer, int (*)(xmlOutputBuffer*)> output(
        xmlOutputBufferCreateIO(
            [](void* AContext, const char* ABuffer, int ALength) {
                // The callback appends the chunk and reports the whole length as written, so
                // libxml2 does not treat the write as failed.
                static_cast<std::string*>(AContext)->append(ABuffer, static_cast<std::size_t>(ALength));
                return ALength;
            },
            nullptr, &markup, nullptr),
        xmlOutputBufferClose);
    // Dumps each top-level node, comments and document type included, with no indentation, then a
    // line feed. The XML declaration is never written here.
    for (xmlNode* node = doc->children; node != nullptr; node = node->next) {
        xmlNodeDumpOutput(output.get(), doc.get(), node, 0, 0, "UTF-8");
        xmlOutputBufferWrite(output.get(), 1, "\n");
    }
    // The flush must come before the return, or bytes still held in the buffer would be missing
    // from markup.
    xmlOutputBufferFlush(output.get());
    return markup;
}

TEST(Document, TextIsWrittenByteForByteAsLibXmlWritesIt)
{
    // Long texts cross the 4000-byte blocks in which libxml2 hands text to
    // its escape: an escape at every offset around a block's end.
    std::string crossing;
    // Run i holds 3990+i z characters followed by 18 characters of references. Over 60 runs the
    // escapes therefore fall at shifting offsets around the 4000-byte block ends.
    for (int i = 0; i < 60; ++i) crossing += std::string(3990 + i, 'z') + "&amp;&lt;&gt;&#13;";
    std::string label;
    // The 4000 lines give one text node far larger than a single block.
    for (int i = 0; i < 4000; ++i) label += "^FO50,50^A0N,30,30^FDcollo " + std::to_string(i) + "^FS\n";
    const std::vector<std::string> texts = {
        "<a>plain</a>",
        "<a>&lt;tag&gt; &amp; &quot;quotes&quot; &apos;</a>",
        "<a>line&#13;\nfeed\ttab&#9;</a>",
        "<a>città ü € 𝄞</a>",
        "<a x=\"&lt;&amp;&quot;&#10;&#13;&#9;città\" y='&apos;'>t</a>",
        "<a><![CDATA[<raw & kept>]]><!--note & <c>--><?pi &<?></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--head--><a xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:b/><c></c></a>",
        "<a>" + crossing + "</a>",
        "<a>" + label + "</a>",
        // A document type can make libxml2 write XHTML.
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
        "<html "
        "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><br/><p>&amp;</p></body></html>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const auto document = TDocument::Parse(text);
        const std::string expected = LibXmlMarkup(text);
        // LibXmlMarkup never writes the declaration, so the UTF-8 declaration is prepended only
        // when the parsed document has one.
        const std::string declaration = document.HasDeclaration() ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
        EXPECT_EQ(document.XML(), declaration + expected);
        // The root element alone, written from where it is in the tree.
        const std::string root = document.Root().Markup() + "\n";
        // In every text above the root element is the last top-level node, so its markup alone
        // must end libxml2's output.
        EXPECT_TRUE(expected.ends_with(root)) << root.substr(0, 200);
    }
}

TEST(Document, AMaskedCopyHidesTheTextOfEveryElementOfThatNameAndOnlyThere)
{
    // The mask pairs an element name with the text that replaces that element's content in the
    // written copy.
    const TTextMask mask{"PasswordClienteQor", "********"};
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Masked;
    };
    const std::vector<TCase> cases = {
        {"a child of the root",
         "<Info><SedeQor>MI</SedeQor><PasswordClienteQor>s&amp;3&lt;cret</PasswordClienteQor></Info>",
         "<Info><SedeQor>MI</SedeQor><PasswordClienteQor>********</PasswordClienteQor></Info>\n"},
        {"every one, at any depth and in any namespace, whatever it holds",
         "<Info><PasswordClienteQor>a</PasswordClienteQor><Parcel><p:PasswordClienteQor xmlns:p=\"urn:x\">b<c>d</c>"
         "</p:PasswordClienteQor></Parcel><PasswordClienteQor/><PasswordClienteQorX>kept</PasswordClienteQorX></Info>",
         "<Info><PasswordClienteQor>********</PasswordClienteQor><Parcel><p:PasswordClienteQor xmlns:p=\"urn:x\">"
         "********</p:PasswordClienteQor></Parcel><PasswordClienteQor>********</PasswordClienteQor>"
         "<PasswordClienteQorX>kept</PasswordClienteQorX></Info>\n"},
        {"the root itself", "<?xml version=\"1.0\"?><PasswordClienteQor>0123456789</PasswordClienteQor>",
         "<?xml version=\"1.0\"?>\n<PasswordClienteQor>********</PasswordClienteQor>\n"},
        {"none", "<!--c--><Info><SedeQor>MI</SedeQor></Info>", "<!--c-->\n<Info><SedeQor>MI</SedeQor></Info>\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto document = TDocument::Parse(c.Text);
        const std::string original = document.XML();
        EXPECT_EQ(document.XML(mask), c.Masked);
        // The document itself still holds every text as it was.
        EXPECT_EQ(document.XML(), original);
    }
    // A handle taken before the masked write still reads the original text, so the write does not
    // touch the tree the handle points into.
    const auto document = TDocument::Parse("<Info><PasswordClienteQor>s3cret</PasswordClienteQor></Info>");
    const TElement root = document.Root();
    document.XML(mask);
    EXPECT_EQ(root.Child("PasswordClienteQor").Text(), "s3cret");
}

TEST(Document, TakingAnElementOutLeavesItAloneWithTheNamespacesItUses)
{
    TDocument answer = TDocument::Parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:E xmlns:s=\"urn:s\" xmlns=\"urn:w\"><s:B><R>"
        "<P xmlns=\"\"><Q>1</Q></P></R><R><p:X xmlns:p=\"urn:p\" s:a=\"v\"/></R></s:B></s:E>");
    // Child("B") finds s:B because child lookup stays in the root's prefix. results[1] is the
    // second R, whose first element child is p:X.
    const std::vector<TElement> results = answer.Root().Child("B").ElementChildren();
    TDocument second = answer.TakeOut(results[1].ElementChildren()[0]);
    ASSERT_TRUE(second);
    // After TakeOut the source document is empty, and its root handle is false.
    EXPECT_FALSE(answer);
    EXPECT_FALSE(answer.Root());
    EXPECT_FALSE(second.HasDeclaration());
    // p:X uses prefix s through its attribute, so the new root declares both p and s. It declares
    // no default namespace, since neither its name nor its attribute uses one.
    EXPECT_EQ(second.XML(), "<p:X xmlns:p=\"urn:p\" xmlns:s=\"urn:s\" s:a=\"v\"/>\n");

    // A received tree whose prefixes were not all declared stays as it was.
    TDocument received = TXmlInput("<r><p:c/></r>").Parse();
    EXPECT_FALSE(received.NamespacesWellFormed());
    // When NamespacesWellFormed is false, TakeOut gives a false document and the tree keeps the
    // element.
    EXPECT_FALSE(received.TakeOut(received.Root().ElementChildren()[0]));
    EXPECT_EQ(received.Root().Markup(), "<r><p:c/></r>");
}

}  // namespace
}  // namespace qorita::xml
