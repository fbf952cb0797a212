/*
 * Parses UTF-8 XML text with libxml2 into a shared, read-only document and lets callers walk it by
 * root element, children, attributes or XPath. The document owns the whole tree, while each node
 * handed out is only a pointer into it, so a document must outlive its nodes. Text and attribute
 * values are both gathered by one recursive helper, which leaves entity references unexpanded.
 */
#include "platform/foundation/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <limits>
#include <mutex>

namespace fnd {

namespace {

const xmlChar* xmlText(std::string_view text) { return reinterpret_cast<const xmlChar*>(text.data()); }

std::string fromXml(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

bool isTextNode(const xmlNode* node) { return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE; }

// Appends in document order, so <a>x<b>y</b>z</a> gives "xyz". Comments add nothing, as they are
// neither text nor have children.
void appendText(const xmlNode* node, std::string& text)
{
    if (isTextNode(node)) {
        if (node->content)
            text += reinterpret_cast<const char*>(node->content);
        return;
    }
    // An entity reference's children are the entity's own nodes: reading them would expand it.
    if (node->type == XML_ENTITY_REF_NODE)
        return;
    for (const xmlNode* child = node->children; child; child = child->next)
        appendText(child, text);
}

// Our own paths only: a bad one is a bug the empty result shows, not a line on standard error.
void ignoreXPathError(void*, xmlError*) { }

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

bool XmlNode::isElement() const { return node_->type == XML_ELEMENT_NODE; }

std::string XmlNode::name() const
{
    // libxml2 leaves a CDATA node's name null, so both text kinds get the same name here.
    if (isTextNode(node_))
        return "text";
    return fromXml(node_->name);
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const
{
    if (!isElement())
        return std::nullopt;
    const std::string key(name);
    for (const xmlAttr* attribute = node_->properties; attribute; attribute = attribute->next) {
        // Only attributes without a namespace match: with x:id="1" id="2", asking for "id" gives
        // "2".
        if (attribute->ns == nullptr && attribute->name && key == reinterpret_cast<const char*>(attribute->name)) {
            std::string value;
            for (const xmlNode* child = attribute->children; child; child = child->next)
                appendText(child, value);
            return value;
        }
    }
    return std::nullopt;
}

std::vector<XmlNode> XmlNode::children() const
{
    std::vector<XmlNode> nodes;
    if (node_->type == XML_ENTITY_REF_NODE)
        return nodes;
    for (xmlNode* child = node_->children; child; child = child->next)
        nodes.emplace_back(child);
    return nodes;
}

std::string XmlNode::stringValue() const
{
    std::string text;
    appendText(node_, text);
    return text;
}

int XmlDocument::parserOptions()
{
    // IGNORE_ENC makes the UTF-8 passed to the reader win over an encoding the XML declares.
    // XML_PARSE_NOENT is left out, so references to declared entities stay as nodes of their own,
    // which appendText and children then stop at.
    return XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING
        | XML_PARSE_NOCDATA;
}

std::shared_ptr<const XmlDocument> XmlDocument::fromText(std::string_view text)
{
    // The reader takes an int length, so this bound must come before the cast below.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    initialiseOnce();
    xmlDoc* document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", parserOptions());
    if (!document)
        return nullptr;
    return std::shared_ptr<const XmlDocument>(new XmlDocument(document));
}

XmlDocument::~XmlDocument() { xmlFreeDoc(document_); }

std::vector<XmlNode> XmlDocument::nodesForXPath(std::string_view path) const
{
    std::vector<XmlNode> nodes;
    // A view need not end in a NUL, which the XPath call relies on.
    const std::string expression(path);
    xmlXPathContext* context = xmlXPathNewContext(document_);
    if (!context)
        return nodes;
    // Relative paths start at the document node, so "a/b" finds the same as "/a/b".
    context->node = reinterpret_cast<xmlNode*>(document_);
    context->error = ignoreXPathError;
    xmlXPathObject* result = xmlXPathEvalExpression(xmlText(expression), context);
    // An expression that yields a number, text or boolean, such as count(//a), gives an empty
    // list.
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        const xmlNodeSet* set = result->nodesetval;
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i)
            nodes.emplace_back(set->nodeTab[i]);
    }
    // Frees the result set but not the tree nodes it lists, so the collected pointers stay valid.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

std::optional<XmlNode> XmlDocument::rootElement() const
{
    xmlNode* root = xmlDocGetRootElement(document_);
    if (!root)
        return std::nullopt;
    return XmlNode(root);
}

} // namespace fnd
