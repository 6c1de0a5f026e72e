/*
 * Tests for TElement handles and TChildList: child lookup that adds a missing element on a read or
 * a write, namespace and prefix handling, single-text reads and writes with their errors, typed
 * conversions, attributes, and building a tree with SetRoot, AddChild and AddText. TParsed keeps
 * each parsed document alive next to its root handle, and every test works through that root. The
 * TChildList fixture shows a list as a view over one parent's children of one name, which sees
 * children added after the list was made, through any handle.
 */
#include "xml/ChildList.h"
#include "xml/Document.h"
#include "xml/Element.h"
#include "xml/XmlValue.h"

#include "ErrorOf.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qorita::xml {
namespace {

using test::ErrorOf;

// A parsed document and its root, kept together: the handle lives as long
// as the document.
struct TParsed {
    // Document is declared before Root, so it is built first; Root needs the already-parsed
    // Document.
    explicit TParsed(const std::string& AText) : Document(TDocument::Parse(AText)), Root(Document.Root()) {}
    TDocument Document;
    TElement Root;
};

TEST(Element, ChildrenStandInTheOrderTheyWereFirstReached)
{
    const TParsed parsed("<r/>");
    const TElement root = parsed.Root;
    // Child returns the existing child of that name or appends a new empty one. SetText on "b" the
    // second time replaces its text where it stands, so b stays first.
    root.Child("b").SetText("1");
    root.Child("a").SetText(IntegerToText(2));
    root.Child("b").SetText("3");           // replaced in place
    EXPECT_EQ(root.Child("c").Text(), "");  // a read adds the missing element, empty
    EXPECT_EQ(root.Markup(), "<r><b>3</b><a>2</a><c></c></r>");
}

TEST(Element, ChildLookupStaysInTheElementsNamespaceAndPrefix)
{
    const TParsed prefixed("<q:r xmlns:q=\"urn:x\"><b>no namespace</b><q:b>found</q:b></q:r>");
    // The unprefixed b has no namespace, so both "b" and "q:b" resolve to q:b in the root's
    // namespace.
    EXPECT_EQ(prefixed.Root.Child("b").Text(), "found");
    EXPECT_EQ(prefixed.Root.Child("q:b").Text(), "found");
    // A new child takes the root's prefix.
    prefixed.Root.Child("new").SetText("v");
    EXPECT_EQ(prefixed.Root.Markup(),
              "<q:r xmlns:q=\"urn:x\"><b>no namespace</b><q:b>found</q:b><q:new>v</q:new></q:r>");

    const TParsed defaulted("<r xmlns=\"urn:x\"><b>found</b></r>");
    EXPECT_EQ(defaulted.Root.Child("b").Text(), "found");
    // Under a default namespace the new child inherits urn:x without a declaration of its own.
    defaulted.Root.Child("c").SetText("v");
    EXPECT_EQ(defaulted.Root.Child("c").NamespaceURI(), "urn:x");
    EXPECT_EQ(defaulted.Root.Markup(), "<r xmlns=\"urn:x\"><b>found</b><c>v</c></r>");
}

TEST(Element, MarkupOfAnElementDeclaresTheNamespacesItUses)
{
    const TParsed prefixed("<q:r xmlns:q=\"urn:x\"><q:b><q:c>1</q:c></q:b></q:r>");
    // Each element's markup repeats the declaration it inherits, so the markup can stand alone. An
    // element with no namespace gets nothing added.
    EXPECT_EQ(prefixed.Root.Child("b").Markup(), "<q:b xmlns:q=\"urn:x\"><q:c>1</q:c></q:b>");
    const TParsed defaulted("<r xmlns=\"urn:x\"><b>1</b></r>");
    EXPECT_EQ(defaulted.Root.Child("b").Markup(), "<b xmlns=\"urn:x\">1</b>");
    EXPECT_EQ(TParsed("<r><b>1</b></r>").Root.Child("b").Markup(), "<b>1</b>");
}

TEST(Element, FindingAChildNeverCreates)
{
    const TParsed parsed("<r><a/><b/><x:b xmlns:x=\"urn:x\"/></r>");
    // FindChild returns a handle equal to the one ElementChildren gives for the first b.
    EXPECT_EQ(parsed.Root.FindChild("b"), parsed.Root.ElementChildren()[1]);
    EXPECT_FALSE(parsed.Root.FindChild("missing"));
    // The unchanged markup shows the failed lookup added no element.
    EXPECT_EQ(parsed.Root.Markup(), "<r><a/><b/><x:b xmlns:x=\"urn:x\"/></r>");
}

TEST(Element, TextNeedsASingleTextOrCdataNode)
{
    const TParsed parsed(
        "<r><cdata><![CDATA[<raw>]]></cdata><nested><x/></nested><mixed>a<x/></mixed><note><!--c--></note>"
        "<refs>a &amp; &#232; b</refs></r>");
    const TElement root = parsed.Root;
    // CDATA content reads like text, and the references in refs read as one text, "a & è b".
    EXPECT_EQ(root.Child("cdata").Text(), "<raw>");
    EXPECT_EQ(root.Child("refs").Text(), "a & è b");
    // A child element, mixed content or a comment each make both Text and SetText throw, naming
    // the element by its qualified name.
    for (const char* name : {"nested", "mixed", "note"}) {
        EXPECT_EQ(ErrorOf([&] { root.Child(name).Text(); }),
                  std::string("Element \"") + name + "\" does not contain a single text node");
        EXPECT_EQ(ErrorOf([&] { root.Child(name).SetText("x"); }),
                  std::string("Element \"") + name + "\" does not contain a single text node");
    }
    EXPECT_EQ(ErrorOf([&] { TParsed("<q:r xmlns:q=\"urn:x\"><q:x/></q:r>").Root.Text(); }),
              "Element \"q:r\" does not contain a single text node");
    root.Child("cdata").SetText("");
    // Setting text on a CDATA element keeps it CDATA, so an empty text writes an empty CDATA
    // section.
    EXPECT_EQ(root.Child("cdata").Markup(), "<cdata><![CDATA[]]></cdata>");
}

TEST(Element, TypedReadsAndTheirErrors)
{
    const TParsed parsed("<r><i>42</i><e/><d> 2.5 </d><s>   </s><inf>inf</inf><comma>1,5</comma></r>");
    const TElement root = parsed.Root;
    const auto integer = [&](const char* AName) { return TextToInteger(root.Child(AName).Text()); };
    const auto decimal = [&](const char* AName) { return TextToDecimal(root.Child(AName).Text()); };
    EXPECT_EQ(integer("i"), 42);
    // Empty text does not convert to an integer. A missing child fails the same way, because the
    // read first creates it empty.
    EXPECT_EQ(ErrorOf([&] { integer("e"); }), "Could not convert variant of type (Null) into type (Integer)");
    EXPECT_EQ(ErrorOf([&] { integer("missing"); }), "Could not convert variant of type (Null) into type (Integer)");
    // The failed read left it, empty, at the end.
    EXPECT_EQ(root.ElementChildren().back().Markup(), "<missing></missing>");
    // TextToDecimal ignores the surrounding blanks, reads an all-blank text as 0, accepts "inf",
    // and refuses a comma as the decimal separator.
    EXPECT_EQ(decimal("d"), 2.5);
    EXPECT_EQ(decimal("s"), 0.0);
    EXPECT_EQ(decimal("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ErrorOf([&] { decimal("comma"); }), "'1,5' is not a valid floating point value");
}

TEST(Element, WrittenTextIsAlwaysWellFormedUtf8)
{
    const TParsed parsed("<r/>");
    // The lone byte 0xE8 is not valid UTF-8. SetText stores a three-byte sequence in its place, so
    // the markup parses again.
    parsed.Root.Child("t").SetText("a\xE8z");
    EXPECT_EQ(parsed.Root.Child("t").Text(), "a\xEF\xBF\xBDz");
    EXPECT_NO_THROW(TDocument::Parse(parsed.Root.Markup()));
}

TEST(Element, TheDefaultNamespaceDeclarationIsNotAnAttribute)
{
    const TParsed parsed("<r xmlns=\"urn:x\" a=\"1\"><c/></r>");
    const TElement root = parsed.Root;
    EXPECT_EQ(root.DefaultNamespace(), "urn:x");
    // The xmlns declaration is not reachable through Attribute.
    EXPECT_EQ(root.Attribute("xmlns"), std::nullopt);
    EXPECT_EQ(root.Attribute("a"), "1");
    EXPECT_EQ(root.Attribute("missing"), std::nullopt);
    // SetDefaultNamespace rewrites the existing declaration where it stands, and child c follows
    // it into urn:y.
    root.SetDefaultNamespace("urn:y");
    root.SetAttribute("a", "2");
    EXPECT_EQ(root.Markup(), "<r xmlns=\"urn:y\" a=\"2\"><c/></r>");
    EXPECT_EQ(root.Child("c").NamespaceURI(), "urn:y");

    const TParsed plain("<r/>");
    EXPECT_EQ(plain.Root.DefaultNamespace(), "");
    // On a root without a default namespace, SetDefaultNamespace adds the declaration.
    plain.Root.SetDefaultNamespace("urn:z");
    EXPECT_EQ(plain.Root.Markup(), "<r xmlns=\"urn:z\"/>");
}

TEST(Element, ReadsNamespacedAttributesPrefixesAndContent)
{
    const TParsed parsed(
        "<d:r xmlns:d=\"urn:d\" xmlns:x=\"urn:x\" x:nil=\"true\" name=\"n\">\n"
        "  <d:part name=\"a\">one</d:part>\n  <d:part name=\"b\">t<i>w</i>o</d:part><!--c-->\n</d:r>");
    const TElement root = parsed.Root;
    EXPECT_EQ(root.Name(), "d:r");
    EXPECT_EQ(root.LocalName(), "r");
    EXPECT_EQ(root.NamespaceURI(), "urn:d");
    // Attribute with two arguments matches by namespace URI, not by prefix.
    EXPECT_EQ(root.Attribute("urn:x", "nil"), "true");
    EXPECT_EQ(root.Attribute("urn:d", "nil"), std::nullopt);
    EXPECT_EQ(root.PrefixNamespace("x"), "urn:x");
    // The root declares no default namespace, so the empty prefix maps to nothing.
    EXPECT_EQ(root.PrefixNamespace(""), std::nullopt);
    // With "b" as the third argument, the part whose name attribute is b is returned; Content
    // joins the text of its descendants, "t", "w" and "o". Without the third argument the first
    // part is returned.
    EXPECT_EQ(root.FindQualifiedChild("urn:d", "part", "b").Content(), "two");
    EXPECT_EQ(root.FindQualifiedChild("urn:d", "part").Attribute("name"), "a");
    // Both parts are in urn:d, so an empty URI finds neither.
    EXPECT_FALSE(root.FindQualifiedChild("", "part"));
    EXPECT_EQ(root.ElementChildren().size(), 2u);
    const std::vector<TElement> content = root.ContentChildren();
    ASSERT_EQ(content.size(), 3u);  // the blank text between them is left out, the comment is not
    EXPECT_FALSE(content[2].IsElement());
    EXPECT_EQ(content[2].Markup(), "<!--c-->");
}

TEST(Element, ABuiltTextUsesDeclaredPrefixesAndRefusesWhatXmlCannotCarry)
{
    TDocument document = TDocument::Create();
    // SetRoot declares every prefix in the map, the empty one as the default namespace.
    const TElement root = document.SetRoot("Envelope", "e", {{"e", "urn:e"}, {"", "urn:default"}});
    const TElement body = root.AddChild("Body", "e");
    // Given no prefix, item takes no prefix, which puts it in the default namespace.
    const TElement item = body.AddChild("item");
    item.SetAttribute("xmlns", "urn:w&\"");
    item.AddText("a<b\r");
    body.AddChild("empty").AddText("");
    // "<" is escaped as &lt;, the carriage return as &#13;, and the attribute value's & and " are
    // escaped too. An empty AddText writes an open and a close tag.
    EXPECT_EQ(root.Markup(),
              "<e:Envelope xmlns:e=\"urn:e\" xmlns=\"urn:default\"><e:Body>"
              "<item xmlns=\"urn:w&amp;&quot;\">a&lt;b&#13;</item><empty></empty></e:Body>"
              "</e:Envelope>");
    // AddChild refuses a prefix no ancestor declares. AddText and SetAttribute refuse control
    // characters, naming the character in hex.
    EXPECT_EQ(ErrorOf([&] { body.AddChild("x", "p"); }), "Namespace prefix p is not declared");
    EXPECT_EQ(ErrorOf([&] { item.AddText("\x01"); }), "Character 0x01 cannot be sent in XML");
    EXPECT_EQ(ErrorOf([&] { item.SetAttribute("a", "\x1F"); }), "Character 0x1F cannot be sent in XML");
}

class ChildListTest : public ::testing::Test {
protected:
    TDocument FDocument = TDocument::Parse("<r><item>1</item><other/><item>2</item></r>");
    // The list views r's children named item, with other standing between the two items.
    TChildList FList{FDocument.Root(), "item"};
};

TEST_F(ChildListTest, CountsOnlyTheItemName)
{
    EXPECT_EQ(FList.Count(), 2);
    EXPECT_EQ(FList.Item(1).Text(), "2");
    // Indexes start at 0, and both 2 and -1 are out of range for two items; the message carries
    // the index.
    EXPECT_EQ(ErrorOf([&] { FList.Item(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { FList.Item(-1); }), "List index out of bounds (-1)");
}

TEST_F(ChildListTest, AddAppendsAndInsertPlacesAmongAllChildren)
{
    FList.Add().SetText("3");
    // Insert counts positions among all children. Before this call the children are item1, other,
    // item2, item3, so index 1 places item0 ahead of other. Insert(-1) appends at the end.
    FList.Insert(1).SetText("0");
    FList.Insert(-1).SetText("4");
    EXPECT_EQ(FDocument.Root().Markup(),
              "<r><item>1</item><item>0</item><other/><item>2</item><item>3</item><item>4</item></r>");
    EXPECT_EQ(FList.Count(), 5);
    EXPECT_EQ(FList.Item(1).Text(), "0");
    // With six children, index 9 is out of range.
    EXPECT_EQ(ErrorOf([&] { FList.Insert(9); }), "List index out of bounds (9)");
}

TEST_F(ChildListTest, SeesItemsAddedThroughAnyHandleOfTheListingElement)
{
    EXPECT_EQ(FList.Count(), 2);
    // The item under absent is a grandchild of the root, so the count stays 2.
    FDocument.Root().Child("absent").Child("item");  // a grandchild: not an item
    EXPECT_EQ(FList.Count(), 2);
    const TChildList other(FDocument.Root(), "item");
    // A second list on the same root adds a child that FList sees. item2 is not counted, because
    // the name must match whole. An AddChild on the root shows in the count too.
    other.Add().SetText("new");
    EXPECT_EQ(FList.Count(), 3);
    EXPECT_EQ(FList.Item(2).Text(), "new");
    FDocument.Root().Child("item2");
    FDocument.Root().AddChild("item").AddText("built");
    EXPECT_EQ(FList.Count(), 4);
    EXPECT_EQ(FList.Item(3).Text(), "built");
}

}  // namespace
}  // namespace qorita::xml
