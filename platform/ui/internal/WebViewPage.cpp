/*
 * Parses an HTML page with libxml2 and collects its title, the addresses of its frames and its
 * inline scripts. WebViewPage::parse builds the tree and hands its root to a Reader, which walks
 * it in document order and writes into the page. Frame addresses are resolved against the page's
 * baseURL during the walk, so that is set first. The page keeps copies, as the tree is freed when
 * parse returns.
 */
#include "platform/ui/internal/WebViewPage.h"

#include "platform/foundation/Text.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>

namespace ui::internal {

namespace {

bool named(const xmlNode* node, const char* tag)
{
    return node->type == XML_ELEMENT_NODE && node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(tag)) == 0;
}

// xmlGetProp hands out a copy that the caller must free. A missing attribute and an empty one both
// come back as an empty string.
std::string attribute(xmlNode* node, const char* key)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(key));
    if (!value)
        return {};
    std::string result(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

std::string content(xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    if (!value)
        return {};
    std::string result(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

// A run of white space becomes one space, written only once another character follows, so none
// remains at either end: "  a \n b " becomes "a b".
std::string collapsed(std::string_view text)
{
    std::string result;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !result.empty())
            result += ' ';
        space = false;
        result += c;
    }
    return result;
}

class Reader {
public:
    explicit Reader(WebViewPage& page)
        : page_(page)
    {
    }

    void visit(xmlNode* node)
    {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (named(node, "title")) {
                // A blank title leaves the field empty, so a later title element can still fill
                // it.
                if (page_.title.empty())
                    page_.title = fnd::trim(collapsed(content(node)));
                continue;
            }
            if (named(node, "script")) {
                // An empty src counts as none, and the element's text is then taken as an inline
                // script.
                if (attribute(node, "src").empty())
                    page_.scripts.push_back(content(node));
                continue;
            }
            // These subtrees are passed over whole, so scripts and frames inside them are not
            // collected.
            if (named(node, "style") || named(node, "noscript") || named(node, "template"))
                continue;
            if (named(node, "iframe") || named(node, "frame")) {
                const std::string src = attribute(node, "src");
                if (!src.empty())
                    page_.frames.push_back(resolveURL(src, page_.baseURL));
                continue;
            }
            visit(node->children);
        }
    }

private:
    WebViewPage& page_;
};

// In "a/b:c" the slash comes before the colon, so the search stops there and finds no scheme.
bool hasScheme(const std::string& url)
{
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url.front())))
        return false;
    for (char c : url) {
        if (c == ':')
            return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

} // namespace

std::string resolveURL(const std::string& reference, const std::string& base)
{
    if (hasScheme(reference) || base.empty())
        return reference;
    xmlChar* built = xmlBuildURI(reinterpret_cast<const xmlChar*>(reference.c_str()), reinterpret_cast<const xmlChar*>(base.c_str()));
    // If libxml2 cannot combine the two, the reference stays as it was written.
    if (!built)
        return reference;
    std::string result(reinterpret_cast<const char*>(built));
    xmlFree(built);
    return result;
}

WebViewPage WebViewPage::parse(std::string_view html, const std::string& baseURL)
{
    WebViewPage page;
    page.source = std::string(html);
    page.baseURL = baseURL;
    // htmlReadMemory takes the length as an int, so a longer page is not parsed; it still carries
    // its source and base address.
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX))
        return page;
    xmlInitParser();
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOBLANKS;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), baseURL.empty() ? nullptr : baseURL.c_str(), "UTF-8", options),
        xmlFreeDoc);
    if (!document)
        return page;
    Reader reader(page);
    // The root is null for a document without elements; visit's loop then does nothing.
    reader.visit(xmlDocGetRootElement(document.get()));
    return page;
}

} // namespace ui::internal

