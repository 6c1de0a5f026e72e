/*
 * Tests TRestMessage, the BindRoot helper that works on its XML document, and SaveToFile. A
 * message built from empty text holds only a UTF-8 declaration and no root. BindRoot appends the
 * named root to such a document, accepts an existing root whose local name matches in any
 * namespace, and throws for any other root. SaveToFile writes the serialized document as UTF-8 and
 * can replace one element's text with a mask in the file alone. In each failing case shown, the
 * document is left as it was.
 */
#include "labelservice/RestMessage.h"
#include "xml/Document.h"

#include "ErrorOf.h"
#include "FileText.h"
#include "TempFolder.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qorita::labelservice {
namespace {

using test::ReadFile;

using test::ErrorOf;
using xml::TElement;

TEST(RestMessage, ANewMessageIsTheDeclarationAlone)
{
    // Empty source text is how a request starts: the document serializes as the declaration plus a
    // newline, and Root() tests false, which is the state in which BindRoot creates a root.
    TRestMessage message("");
    EXPECT_EQ(message.XMLDocument().XML(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    EXPECT_FALSE(message.XMLDocument().Root());
}

TEST(RestMessage, BindingAnEmptyDocumentAppendsTheRootAfterTheDeclaration)
{
    TRestMessage message("");
    const TElement root = BindRoot(message.XMLDocument(), "Info");
    // Child creates SedeQor when the root has none, so one call both adds the element and sets its
    // text, as the expected serialization shows.
    root.Child("SedeQor").SetText("MI");
    EXPECT_EQ(message.XMLDocument().XML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Info><SedeQor>MI</SedeQor></Info>\n");
}

TEST(RestMessage, BindingTakesTheRootByNameInAnyNamespace)
{
    for (const char* text : {"<Info/>", "<Info xmlns=\"urn:courier\"/>", "<q:Info xmlns:q=\"urn:courier\"/>"}) {
        TRestMessage message(text);
        EXPECT_TRUE(BindRoot(message.XMLDocument(), "Info") == message.XMLDocument().Root()) << text;
        EXPECT_EQ(message.XMLDocument().Root().LocalName(), "Info");
    }
    TRestMessage other("<Fault/>");
    // A root with another local name is refused with this message, and the parsed document is kept
    // as it was, still without a declaration.
    EXPECT_EQ(ErrorOf([&] { BindRoot(other.XMLDocument(), "Info"); }), "Interface not supported");
    EXPECT_EQ(other.XMLDocument().XML(), "<Fault/>\n");
}

// Files written into a private folder of each test's own.
class TempFolder : public ::testing::Test {
protected:
    const support::TTempFolder FTemp{"qorita-message"};
    const std::filesystem::path FFolder = FTemp.Path();
};

using RestMessageFile = TempFolder;

TEST_F(RestMessageFile, SavedFilesAreUtf8AndReadBack)
{
    TRestMessage request("");
    const TElement root = BindRoot(request.XMLDocument(), "Info");
    // Accented letters, markup characters and a four-byte emoji: the file must escape &, < and >
    // and keep the other characters as raw UTF-8 bytes.
    root.Child("RagioneSociale").SetText("Caffè & Co. <Città> 😀");
    const auto path = FFolder / "request.xml";
    request.SaveToFile(path.string());
    const std::string written = ReadFile(path);
    EXPECT_EQ(written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Info><RagioneSociale>Caffè &amp; Co. &lt;Città&gt; 😀</RagioneSociale></Info>\n");
    TRestMessage readBack(written);
    EXPECT_EQ(readBack.XMLDocument().Root().Child("RagioneSociale").Text(), "Caffè & Co. <Città> 😀");

    TRestMessage response("<DescrizioneErrore>Già presente</DescrizioneErrore>");
    response.SaveToFile((FFolder / "response.xml").string());
    EXPECT_EQ(ReadFile(FFolder / "response.xml"), "<DescrizioneErrore>Già presente</DescrizioneErrore>\n");
}

TEST_F(RestMessageFile, AMaskedFileLeavesTheDocumentAsItWas)
{
    TRestMessage request("");
    const TElement root = BindRoot(request.XMLDocument(), "Info");
    root.Child("PasswordClienteQor").SetText("pw");
    root.Child("SedeQor").SetText("MI");
    const auto path = FFolder / "request.xml";
    // The pair names an element and its replacement text; the mask appears only in the written
    // file, while the element in memory keeps pw.
    request.SaveToFile(path.string(), {"PasswordClienteQor", "********"});
    EXPECT_EQ(ReadFile(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Info><PasswordClienteQor>********</PasswordClienteQor><SedeQor>MI</SedeQor></Info>\n");
    EXPECT_EQ(root.Markup(), "<Info><PasswordClienteQor>pw</PasswordClienteQor><SedeQor>MI</SedeQor></Info>");

    // A file that cannot be written leaves the document unmasked too.
    EXPECT_THROW(request.SaveToFile((FFolder / "missing" / "a.xml").string(), {"PasswordClienteQor", "x"}), Exception);
    EXPECT_EQ(root.Child("PasswordClienteQor").Text(), "pw");
}

TEST_F(RestMessageFile, AFileThatCannotBeWrittenFails)
{
    TRestMessage message("<a/>");
    const auto path = FFolder / "missing" / "a.xml";
    EXPECT_EQ(ErrorOf([&] { message.SaveToFile(path.string()); }),
              "Cannot create file \"" + path.string() + "\". No such file or directory");
    EXPECT_EQ(message.XMLDocument().XML(), "<a/>\n");
}

}  // namespace
}  // namespace qorita::labelservice
