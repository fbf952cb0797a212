#include "platform/ui/internal/WebViewTree.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// litehtml 0.6 reads a page only from text, through gumbo_parse, and has no entry point that
// takes a tree. So that the page is parsed once, and the tree litehtml builds is the bounded one,
// this definition stands in for gumbo's own (the program's definition comes before the shared
// library's): handed the key below, it returns the tree prepared for that call; any other
// caller gets gumbo's parse as gumbo_parse makes it, with no parse errors recorded (recording
// them copies the stack of open elements for each one, quadratic in the nesting).
namespace {

thread_local GumboOutput* preparedTree = nullptr;
// What buildBoundedDocument hands litehtml in place of the page's text: should litehtml ever
// parse it itself, the page is empty, never unbounded.
constexpr char preparedKey[] = "";

} // namespace

extern "C" __attribute__((visibility("default"))) GumboOutput* gumbo_parse(const char* buffer)
{
    if (buffer == preparedKey && preparedTree)
        return std::exchange(preparedTree, nullptr);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    return gumbo_parse_with_options(&options, buffer, std::strlen(buffer));
}

namespace ui::internal {

namespace {

using Limits = WebViewTreeLimits;

// MARK: the text, before gumbo reads it

bool isNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

std::string lowerName(std::string_view text)
{
    std::string name(text);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool oneOf(const std::string& name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(const std::string& name)
{
    return oneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                           "track", "wbr", "basefont", "bgsound", "frame", "keygen", "image", "html", "head", "body"});
}

// Elements whose content is text up to their own end tag.
bool holdsRawText(const std::string& name)
{
    return oneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

bool isFormatting(const std::string& name)
{
    return oneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// An end tag does not reach through these to an element outside them.
bool isScopeBoundary(const std::string& name)
{
    return oneOf(name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "svg", "math"});
}

// What an end tag closes in the estimate: its element and what lies above it, except formatting
// elements, which a browser may open again after it (those stay counted). Nothing when a
// boundary lies between, or when a formatting element's end tag is not for the innermost one.
void close(std::vector<std::string>& open, const std::string& name)
{
    const auto found = std::find(open.rbegin(), open.rend(), name);
    if (found == open.rend())
        return;
    const auto at = std::prev(found.base());
    if (isFormatting(name) && at + 1 != open.end())
        return;
    if (std::any_of(at + 1, open.end(), isScopeBoundary))
        return;
    std::vector<std::string> kept;
    for (auto above = at + 1; above != open.end(); ++above) {
        if (isFormatting(*above))
            kept.push_back(std::move(*above));
    }
    open.erase(at, open.end());
    std::move(kept.begin(), kept.end(), std::back_inserter(open));
}

// gumbo's cost grows with the square of the nesting (each tag looks through the open elements),
// so the nesting is bounded in the text already, not only in the tree: an estimate from the tags
// alone that rarely falls below the tree's real depth (an end tag closes only its own element
// and those above it that a browser closes too), closing the innermost element before a new one
// would go past twice the tree's bound. The tree's own bound, exact, follows after the parse.
std::string withBoundedNesting(std::string_view html)
{
    constexpr std::size_t textDepth = 2 * static_cast<std::size_t>(Limits::depth);
    std::vector<std::string> open;
    std::string rewritten;
    std::size_t copied = 0;
    std::size_t at = 0;
    const auto skipPast = [&](std::string_view end) {
        const auto found = html.find(end, at);
        at = found == std::string_view::npos ? html.size() : found + end.size();
    };
    while ((at = html.find('<', at)) != std::string_view::npos) {
        const std::size_t tagStart = at;
        ++at;
        if (at >= html.size())
            break;
        if (html.substr(at).starts_with("!--")) {
            skipPast("-->");
            continue;
        }
        if (html[at] == '!' || html[at] == '?') {
            skipPast(">");
            continue;
        }
        const bool closing = html[at] == '/';
        if (closing)
            ++at;
        if (at >= html.size() || !std::isalpha(static_cast<unsigned char>(html[at])))
            continue;
        const std::size_t nameStart = at;
        while (at < html.size() && isNameCharacter(html[at]))
            ++at;
        const std::string name = lowerName(html.substr(nameStart, at - nameStart));
        // The attributes, a quoted value whole (a quote starts one only where a value starts).
        char quote = 0;
        bool valueStarts = false;
        while (at < html.size() && (quote || html[at] != '>')) {
            const char c = html[at];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (valueStarts && (c == '"' || c == '\'')) {
                quote = c;
                valueStarts = false;
            } else if (c == '=') {
                valueStarts = true;
            } else if (!std::isspace(static_cast<unsigned char>(c))) {
                valueStarts = false;
            }
            ++at;
        }
        if (at < html.size())
            ++at;
        if (closing) {
            close(open, name);
            continue;
        }
        if (holdsRawText(name)) {
            // Up to its end tag, matched without regard to case.
            const std::string end = "</" + name;
            std::size_t search = at;
            while (search < html.size()) {
                const auto found = html.find("</", search);
                if (found == std::string_view::npos) {
                    search = html.size();
                    break;
                }
                if (lowerName(html.substr(found, end.size())) == end) {
                    search = found;
                    break;
                }
                search = found + 2;
            }
            at = search;
            continue;
        }
        if (isVoid(name))
            continue;
        // Those a browser closes when the next of their kind starts.
        if (!open.empty() && open.back() == name && oneOf(name, {"p", "li", "dt", "dd", "option", "tr", "td", "th", "a"}))
            open.pop_back();
        if (open.size() >= textDepth) {
            rewritten.append(html.substr(copied, tagStart - copied));
            rewritten += "</" + open.back() + ">";
            copied = tagStart;
            open.pop_back();
        }
        open.push_back(name);
    }
    if (copied == 0)
        return std::string(html);
    rewritten.append(html.substr(copied));
    return rewritten;
}

// The page up to the byte bound, cut where a character starts.
std::string_view withinByteBound(std::string_view html)
{
    if (html.size() <= Limits::bytes)
        return html;
    std::size_t end = Limits::bytes;
    while (end > 0 && (static_cast<unsigned char>(html[end]) & 0xC0) == 0x80)
        --end;
    return html.substr(0, end);
}

// MARK: the tree, after gumbo read it

bool isElement(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

GumboVector& childrenOf(GumboNode* node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Gives the node these children, in gumbo's own memory (litehtml frees the tree with gumbo's
// default deallocator).
void setChildren(GumboNode* node, const std::vector<GumboNode*>& children)
{
    GumboVector& vector = childrenOf(node);
    if (children.size() > vector.capacity) {
        void* grown = kGumboDefaultOptions.allocator(kGumboDefaultOptions.userdata, children.size() * sizeof(void*));
        kGumboDefaultOptions.deallocator(kGumboDefaultOptions.userdata, vector.data);
        vector.data = static_cast<void**>(grown);
        vector.capacity = static_cast<unsigned>(children.size());
    }
    for (std::size_t index = 0; index < children.size(); ++index) {
        vector.data[index] = children[index];
        children[index]->parent = node;
        children[index]->index_within_parent = index;
    }
    vector.length = static_cast<unsigned>(children.size());
}

std::vector<GumboNode*> childList(GumboNode* node)
{
    const GumboVector& vector = childrenOf(node);
    std::vector<GumboNode*> children;
    children.reserve(vector.length);
    for (unsigned index = 0; index < vector.length; ++index)
        children.push_back(static_cast<GumboNode*>(vector.data[index]));
    return children;
}

// The element and the elements inside it, in document order, each keeping only its text: they
// go beside one another at the deepest level.
void flattenInto(GumboNode* top, std::vector<GumboNode*>& flat)
{
    std::vector<GumboNode*> pending{top};
    while (!pending.empty()) {
        GumboNode* node = pending.back();
        pending.pop_back();
        flat.push_back(node);
        std::vector<GumboNode*> kept;
        std::vector<GumboNode*> inner;
        for (GumboNode* child : childList(node))
            (isElement(child) ? inner : kept).push_back(child);
        if (!inner.empty())
            setChildren(node, kept);
        pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
}

void boundDepth(GumboNode* document)
{
    std::vector<std::pair<GumboNode*, int>> pending{{document, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!isElement(node) && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (depth + 1 == Limits::depth) {
            // Its children are at the deepest level: what lies deeper is put beside them.
            std::vector<GumboNode*> children;
            bool deeper = false;
            for (GumboNode* child : childList(node)) {
                if (isElement(child))
                    flattenInto(child, children);
                else
                    children.push_back(child);
                deeper = deeper || children.size() > childrenOf(node).length;
            }
            if (deeper)
                setChildren(node, children);
            continue;
        }
        const GumboVector& children = childrenOf(node);
        for (unsigned index = children.length; index-- > 0;)
            pending.emplace_back(static_cast<GumboNode*>(children.data[index]), depth + 1);
    }
}

bool isTablePart(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return true;
    default:
        return false;
    }
}

// litehtml lays a table's cells out more than once for each table around it, a cost that grows
// exponentially with the nesting: a table inside too many others, with its rows and cells, is
// laid out as blocks.
void boundTableNesting(GumboNode* root)
{
    std::vector<std::pair<GumboNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, tables] = pending.back();
        pending.pop_back();
        if (!isElement(node))
            continue;
        if (node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML && isTablePart(node->v.element.tag)) {
            if (tables >= Limits::tableNesting)
                node->v.element.tag = GUMBO_TAG_DIV;
            else if (node->v.element.tag == GUMBO_TAG_TABLE)
                ++tables;
        }
        const GumboVector& children = childrenOf(node);
        for (unsigned index = 0; index < children.length; ++index)
            pending.emplace_back(static_cast<GumboNode*>(children.data[index]), tables);
    }
}

// Leaves out every node after the bound's last element. What is left out stays in gumbo's tree
// outside the page (after the root, where litehtml does not look), so that it is freed with it.
void boundElements(GumboOutput& output)
{
    std::size_t elements = 0;
    std::vector<GumboNode*> pending{output.root};
    GumboNode* cut = nullptr;
    while (!pending.empty() && !cut) {
        GumboNode* node = pending.back();
        pending.pop_back();
        if (!isElement(node))
            continue;
        if (++elements > Limits::elements) {
            cut = node;
            break;
        }
        const GumboVector& children = childrenOf(node);
        for (unsigned index = children.length; index-- > 0;)
            pending.push_back(static_cast<GumboNode*>(children.data[index]));
    }
    if (!cut)
        return;
    std::vector<GumboNode*> leftOut;
    // The cut node and what follows it in its parent, then what follows each ancestor in its own.
    std::size_t from = cut->index_within_parent;
    for (GumboNode* parent = cut->parent; parent && parent != output.document; parent = parent->parent) {
        std::vector<GumboNode*> children = childList(parent);
        leftOut.insert(leftOut.end(), children.begin() + static_cast<std::ptrdiff_t>(from), children.end());
        children.resize(from);
        setChildren(parent, children);
        from = parent->index_within_parent + 1;
    }
    std::vector<GumboNode*> outside = childList(output.document);
    outside.insert(outside.end(), leftOut.begin(), leftOut.end());
    setChildren(output.document, outside);
}

} // namespace

std::shared_ptr<litehtml::document> buildBoundedDocument(std::string_view html, litehtml::document_container& container,
    litehtml::context& context)
{
    const std::string text = withBoundedNesting(withinByteBound(html));
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
    boundElements(*output);
    boundDepth(output->document);
    boundTableNesting(output->root);
    preparedTree = output;
    auto document = litehtml::document::createFromUTF8(preparedKey, &container, &context);
    if (preparedTree) {
        // litehtml parsed the key itself: the page shows empty.
        gumbo_destroy_output(&kGumboDefaultOptions, std::exchange(preparedTree, nullptr));
    }
    return document;
}

} // namespace ui::internal
