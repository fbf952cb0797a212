#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace fnd {

// A node of an XmlDocument: an element, a text node or any other child. A cheap handle.
// REQUIRES: its document outlives it.
class XmlNode {
public:
    explicit XmlNode(_xmlNode* node) : node_(node) { }

    bool isElement() const;
    // The element's name; "text" for a text node (and a CDATA section), libxml2's own name for
    // other kinds.
    std::string name() const;
    // Nothing when the element has no such attribute (and for nodes that are no element).
    std::optional<std::string> attribute(std::string_view name) const;
    // Elements, text nodes and any other child nodes, in document order.
    std::vector<XmlNode> children() const;
    // The text of every text node below the node in document order, or a text node's own text.
    // Entity references are not expanded: their text is left out.
    std::string stringValue() const;

private:
    _xmlNode* node_;
};

// An XML document parsed from UTF-8 text with libxml2, read-only. Parsing is safe for text
// from outside: no network, no external DTD or entity is loaded, no entity is substituted,
// and the declared encoding is ignored (the text is taken as UTF-8). White-space-only text
// between elements is dropped. Safe to read from several threads; parsing is too.
class XmlDocument {
public:
    // Nothing for empty text or text that is not one well-formed document.
    static std::shared_ptr<const XmlDocument> fromText(std::string_view text);
    // The libxml2 parser options fromText reads with: never XML_PARSE_NOENT, XML_PARSE_DTDLOAD
    // or XML_PARSE_DTDATTR, always XML_PARSE_NONET.
    static int parserOptions();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The nodes a location path matches, evaluated from the document node, in document order;
    // empty when nothing matches or the path is not one.
    std::vector<XmlNode> nodesForXPath(std::string_view path) const;
    // The document element; nothing for a document without one.
    std::optional<XmlNode> rootElement() const;

private:
    explicit XmlDocument(_xmlDoc* document) : document_(document) { }

    _xmlDoc* document_;
};

} // namespace fnd
