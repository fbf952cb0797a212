/*
 * Checks how XML text becomes a tree of nodes and what can be asked of it: paths, children,
 * attributes and string values. Each test builds its document with fromText, which gives null for
 * text that is not well formed, so the result is asserted before it is used. The last tests cover
 * what the reader must leave alone, namely the declared encoding and entities. For entities
 * libxml2 is also called directly, to show that the same text does expand when substitution is
 * switched on.
 */
#include "platform/foundation/XmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Collects the names in the order of the nodes, so a whole list of children can be compared at
// once.
std::vector<std::string> namesOf(const std::vector<fnd::XmlNode>& nodes)
{
    std::vector<std::string> names;
    for (const auto& node : nodes)
        names.push_back(node.name());
    return names;
}

TEST(XmlDocumentTest, TextThatIsNoDocumentGivesNone)
{
    // Besides broken tags, two root elements are refused: a document has exactly one.
    for (const char* text : { "", "   ", "<report>", "<a></b>", "just text", "<a/><b/>" })
        EXPECT_EQ(fnd::XmlDocument::fromText(text), nullptr) << text;
}

TEST(XmlDocumentTest, PathsStartAtTheDocumentNodeInDocumentOrder)
{
    auto document = fnd::XmlDocument::fromText(
        R"(<report><charpter id="1"><data v="a"/><data v="b"/></charpter><charpter id="2"><data v="c"/></charpter></report>)");
    ASSERT_NE(document, nullptr);
    std::vector<std::string> values;
    for (const auto& data : document->nodesForXPath("report/charpter/data"))
        values.push_back(*data.attribute("v"));
    EXPECT_EQ(values, (std::vector<std::string> { "a", "b", "c" }));
    // The search starts above the root element, so a path has to begin with report; charpter alone
    // is not a child of the document node.
    EXPECT_TRUE(document->nodesForXPath("charpter").empty());
    EXPECT_TRUE(document->nodesForXPath("report/nothing").empty());
    // An expression that cannot be compiled gives an empty list, the same answer as a path without
    // matches.
    EXPECT_TRUE(document->nodesForXPath("((").empty());
}

TEST(XmlDocumentTest, PrettyPrintedTextHasTheChildrenOfOneLineText)
{
    const auto oneLine = fnd::XmlDocument::fromText(R"(<r><a x="1">one
two</a><!--c--><b/>tail</r>)");
    const auto pretty = fnd::XmlDocument::fromText("<?xml version=\"1.0\"?>\n<r>\n  <a x=\"1\">one\ntwo</a>\n  <!--c-->\n"
                                                   "  <b/>tail\n</r>\n");
    ASSERT_NE(oneLine, nullptr);
    ASSERT_NE(pretty, nullptr);
    const auto flat = oneLine->rootElement()->children();
    const auto indented = pretty->rootElement()->children();
    // The indentation between the elements leaves no text nodes behind, otherwise the pretty form
    // would have more children than the flat one. Text with other characters stays, so "tail" is a
    // node even where a line break follows it.
    EXPECT_EQ(namesOf(flat), (std::vector<std::string> { "a", "comment", "b", "text" }));
    EXPECT_EQ(namesOf(indented), namesOf(flat));
    // Text inside an element keeps its line breaks.
    EXPECT_EQ(indented[0].stringValue(), "one\ntwo");
    EXPECT_TRUE(indented[0].isElement());
    EXPECT_FALSE(indented[3].isElement());
}

TEST(XmlDocumentTest, AttributesAndStringValues)
{
    auto document = fnd::XmlDocument::fromText(R"(<r a="x &amp; y" empty=""><p>外<q>中文</q><![CDATA[<raw>]]></p></r>)");
    ASSERT_NE(document, nullptr);
    const auto root = *document->rootElement();
    EXPECT_EQ(root.attribute("a"), "x & y");
    // An attribute that is present but empty gives empty text, which callers can tell from the
    // nullopt of a missing one.
    EXPECT_EQ(root.attribute("empty"), "");
    EXPECT_EQ(root.attribute("missing"), std::nullopt);
    // The string value joins the text of all descendants in document order. The CDATA section adds
    // its characters as they are, so <raw> is text here and not an element.
    EXPECT_EQ(root.stringValue(), "外中文<raw>");
    const auto text = root.children()[0].children()[0];
    EXPECT_EQ(text.name(), "text");
    EXPECT_EQ(text.stringValue(), "外");
    // A text node has no attributes, and asking for one is answered like a missing attribute; its
    // parent's are not searched.
    EXPECT_EQ(text.attribute("a"), std::nullopt);
}

TEST(XmlDocumentTest, TheDeclaredEncodingIsIgnored)
{
    // The text reaches the reader decoded; a declaration naming another encoding must not make
    // it decode the bytes again.
    for (const char* declaration : { "<?xml version=\"1.0\" encoding=\"GBK\"?>", "<?xml version='1.0' encoding='gbk'?>",
                                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" }) {
        auto document = fnd::XmlDocument::fromText(std::string(declaration) + "<r>职业技能</r>");
        ASSERT_NE(document, nullptr) << declaration;
        EXPECT_EQ(document->rootElement()->stringValue(), "职业技能") << declaration;
    }
}

TEST(XmlDocumentTest, EntitiesAreNeitherExpandedNorFetched)
{
    const int options = fnd::XmlDocument::parserOptions();
    // Despite its name, XML_PARSE_NOENT asks for entities to be substituted, so it has to be off.
    // The two DTD flags would load an external definition and take attribute defaults from it.
    EXPECT_EQ(options & (XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR), 0);
    // This flag has to be on, as it forbids network access while parsing.
    EXPECT_EQ(options & XML_PARSE_NONET, XML_PARSE_NONET);

    // One entity of ten references to another: small enough that libxml2's own guard lets it be
    // expanded, as it is with substitution asked for; read with our options it stays a reference.
    std::string nested = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"";
    for (int i = 0; i < 10; ++i)
        nested += "&a;";
    nested += "\">]><r>&b;</r>";
    // The control reading: the same options plus substitution. The tree belongs to the caller,
    // hence xmlFreeDoc as the deleter.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> expanded(
        xmlReadMemory(nested.data(), static_cast<int>(nested.size()), nullptr, "UTF-8", options | XML_PARSE_NOENT),
        xmlFreeDoc);
    ASSERT_NE(expanded, nullptr);
    // xmlNodeGetContent returns a copy that has to be released with xmlFree. That is a function
    // pointer variable in libxml2, so a lambda wraps the call.
    std::unique_ptr<xmlChar, void (*)(void*)> expandedText(xmlNodeGetContent(xmlDocGetRootElement(expanded.get())),
                                                           [](void* text) { xmlFree(text); });
    // Entity b is ten references to a, and a is ten letters, which makes 100.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expandedText.get())), std::string(100, 'a'));

    const auto document = fnd::XmlDocument::fromText(nested);
    ASSERT_NE(document, nullptr);
    // The reference remains a node of its own and adds nothing to the string value.
    EXPECT_EQ(document->rootElement()->stringValue(), "");

    auto external = fnd::XmlDocument::fromText(
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>before&x;after</r>");
    ASSERT_NE(external, nullptr);
    // The text on both sides of the unresolved reference is kept, with nothing of the named file
    // between.
    EXPECT_EQ(external->rootElement()->stringValue(), "beforeafter");
}

} // namespace
