#include "platform/web/engine/WebViewTree.h"

#include "platform/foundation/LogText.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <unordered_map>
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

namespace web {

namespace {

using Limits = WebViewTreeLimits;

// The bounds that cut a page (the table nesting never does: its tables are kept, as blocks).
struct WebViewTreeBoundsMet {
    bool bytes = false;
    bool elements = false;
    bool words = false;
    bool depth = false;
};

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

// Where the raw text that starts at `at` ends: at its element's end tag, matched without regard
// to case, or at the end of the page.
std::size_t endTagAt(std::string_view html, std::size_t at, const std::string& name)
{
    const std::string end = "</" + name;
    while (at < html.size()) {
        const auto found = html.find("</", at);
        if (found == std::string_view::npos)
            return html.size();
        if (lowerName(html.substr(found, end.size())) == end)
            return found;
        at = found + 2;
    }
    return at;
}

// gumbo's cost grows with the square of the nesting (each tag looks through the open elements),
// so the nesting is bounded in the text already, not only in the tree: an estimate from the tags
// alone that rarely falls below the tree's real depth (an end tag closes only its own element
// and those above it that a browser closes too), closing the innermost element before a new one
// would go past twice the tree's bound. The tree's own bound, exact, follows after the parse.
// What a noscript holds is left out here too (gumbo parses as a browser that runs no scripts).
std::string withBoundedNesting(std::string_view html, WebViewTreeBoundsMet& met)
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
            at = endTagAt(html, at, name);
            continue;
        }
        if (name == "noscript") {
            // A browser that runs scripts reads what a noscript holds as text, and neither shows it
            // nor runs, loads or applies what it names.
            rewritten.append(html.substr(copied, at - copied));
            at = endTagAt(html, at, name);
            copied = at;
            continue;
        }
        if (isVoid(name))
            continue;
        // Those a browser closes when the next of their kind starts.
        if (!open.empty() && open.back() == name && oneOf(name, {"p", "li", "dt", "dd", "option", "tr", "td", "th", "a"}))
            open.pop_back();
        if (open.size() >= textDepth) {
            met.depth = true;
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

void boundDepth(GumboNode* document, WebViewTreeBoundsMet& met)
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
            if (deeper) {
                setChildren(node, children);
                met.depth = true;
            }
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

// Leaves out the node at `index` of `parent`, what follows it there, and what follows each
// ancestor in its own parent. What is left out stays in gumbo's tree outside the page (after the
// root, where litehtml does not look), so that it is freed with it.
void leaveOutFrom(GumboOutput& output, GumboNode* parent, std::size_t index)
{
    std::vector<GumboNode*> leftOut;
    std::size_t from = index;
    for (; parent && parent != output.document; parent = parent->parent) {
        std::vector<GumboNode*> children = childList(parent);
        if (from < children.size()) {
            leftOut.insert(leftOut.end(), children.begin() + static_cast<std::ptrdiff_t>(from), children.end());
            children.resize(from);
            setChildren(parent, children);
        }
        from = parent->index_within_parent + 1;
    }
    if (leftOut.empty())
        return;
    std::vector<GumboNode*> outside = childList(output.document);
    outside.insert(outside.end(), leftOut.begin(), leftOut.end());
    setChildren(output.document, outside);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where the text's white space is shown as written, or read as written (a script, a sheet).
bool keepsWhiteSpace(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
        return true;
    default:
        return false;
    }
}

// litehtml makes an element of every white-space character, and lays a run of them out as one
// space: each run becomes one character, a line feed where it held one (white-space:pre-line,
// which the tree cannot see, still breaks there), else a space. In gumbo's own memory, which
// only shrinks.
void collapseWhiteSpace(GumboNode* node)
{
    char* text = const_cast<char*>(node->v.text.text);
    char* out = text;
    for (const char* in = text; *in;) {
        if (!isSpace(*in)) {
            *out++ = *in++;
            continue;
        }
        bool lineFeed = false;
        for (; *in && isSpace(*in); ++in)
            lineFeed = lineFeed || *in == '\n';
        *out++ = lineFeed ? '\n' : ' ';
    }
    *out = '\0';
}

// At least as many words and spaces as the document container's split_text (WebViewDocument.cpp)
// makes of the text, each an element of litehtml's, without a second run of Pango's line breaking:
// a space each, a run of ASCII letters and digits one (no line may break inside it), and any
// other character one (a line may break beside it; a Chinese word is mostly a character).
std::size_t wordsIn(const char* text)
{
    std::size_t words = 0;
    bool inRun = false;
    for (const char* at = text; *at; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        const bool letterOrDigit = c < 0x80 && std::isalnum(c);
        // One for each character (its first byte), one for each run of letters and digits.
        if ((c & 0xC0) != 0x80 && !(letterOrDigit && inRun))
            ++words;
        inRun = letterOrDigit;
    }
    return words;
}

// Elements a browser lays out as blocks by default, which end the paragraph before them; a page's
// style may say otherwise, which the tree cannot see.
bool isBlock(GumboTag tag)
{
    static constexpr std::array blocks{
        GUMBO_TAG_HTML, GUMBO_TAG_BODY, GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE,
        GUMBO_TAG_CENTER, GUMBO_TAG_DD, GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_DT,
        GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_FORM, GUMBO_TAG_H1,
        GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP,
        GUMBO_TAG_HR, GUMBO_TAG_LEGEND, GUMBO_TAG_LI, GUMBO_TAG_LISTING, GUMBO_TAG_MAIN, GUMBO_TAG_MENU,
        GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_P, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE, GUMBO_TAG_SECTION,
        GUMBO_TAG_SUMMARY, GUMBO_TAG_UL, GUMBO_TAG_XMP};
    return isTablePart(tag) || std::find(blocks.begin(), blocks.end(), tag) != blocks.end();
}

bool endsParagraph(const GumboNode* node)
{
    return isElement(node)
        && (isBlock(node->v.element.tag) || node->v.element.tag == GUMBO_TAG_BR || node->v.element.tag == GUMBO_TAG_HEAD);
}

// The first node of the paragraph the node is in: the run of inline content, in the nearest
// block, between the blocks and line breaks around it.
GumboNode* paragraphStart(GumboNode* node)
{
    while (node->parent && isElement(node->parent) && !isBlock(node->parent->v.element.tag))
        node = node->parent;
    if (!node->parent)
        return node;
    const GumboVector& siblings = childrenOf(node->parent);
    std::size_t at = node->index_within_parent;
    while (at > 0 && !endsParagraph(static_cast<const GumboNode*>(siblings.data[at - 1])))
        --at;
    return static_cast<GumboNode*>(siblings.data[at]);
}

// Keeps the page within the element and word bounds, counted as litehtml will build the tree:
// elements, comments, and the words and spaces of text (white space collapsed first, where it is
// not kept as written). Past the element bound the page is cut before the element; past the word
// bound, before the paragraph that would cross it, so that no paragraph shows in part. Only a first
// paragraph that alone crosses the bound is kept in part: its text up to the bound as the document
// container counts it.
void boundCost(GumboOutput& output, WebViewTreeBoundsMet& met)
{
    struct Pending {
        GumboNode* node;
        bool keepsSpace;
        bool script;
    };
    std::size_t elements = 0;
    std::size_t words = 0;
    std::unordered_map<const GumboNode*, std::size_t> wordsBefore;
    std::vector<Pending> pending{{output.root, false, false}};
    while (!pending.empty()) {
        const auto [node, keepsSpace, script] = pending.back();
        pending.pop_back();
        wordsBefore.emplace(node, words);
        switch (node->type) {
        case GUMBO_NODE_ELEMENT: {
            if (++elements > Limits::elements) {
                met.elements = true;
                leaveOutFrom(output, node->parent, node->index_within_parent);
                return;
            }
            const GumboTag tag = node->v.element.tag;
            const GumboVector& children = childrenOf(node);
            for (unsigned index = children.length; index-- > 0;)
                pending.push_back({static_cast<GumboNode*>(children.data[index]), keepsSpace || keepsWhiteSpace(tag),
                    script || tag == GUMBO_TAG_SCRIPT});
            continue;
        }
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_CDATA:
            if (++elements > Limits::elements) {
                met.elements = true;
                leaveOutFrom(output, node->parent, node->index_within_parent);
                return;
            }
            continue;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
            break;
        default:
            // litehtml builds nothing of a template.
            continue;
        }
        if (!keepsSpace)
            collapseWhiteSpace(node);
        // A script's text is one element, never split; its white space is one element a character.
        const std::size_t count = node->type == GUMBO_NODE_WHITESPACE ? std::strlen(node->v.text.text)
            : script                                                  ? 0
                                                                      : wordsIn(node->v.text.text);
        if (words + count <= Limits::words) {
            words += count;
            continue;
        }
        met.words = true;
        GumboNode* start = paragraphStart(node);
        if (wordsBefore[start] > 0) {
            leaveOutFrom(output, start->parent, start->index_within_parent);
            return;
        }
        if (node->type == GUMBO_NODE_WHITESPACE)
            const_cast<char*>(node->v.text.text)[Limits::words - words] = '\0';
        leaveOutFrom(output, node->parent, node->index_within_parent + 1);
        return;
    }
}

// One line for each bound met.
void logBoundsMet(std::string_view page, const WebViewTreeBoundsMet& met)
{
    const std::string name = page.empty() ? std::string("with no address") : fnd::addressForTheLog(page);
    const auto say = [&](bool cut, const char* what, std::size_t bound) {
        if (cut)
            std::cerr << "jobclient: the page " << name << " was cut at the bound of " << bound << " " << what << "\n";
    };
    say(met.bytes, "bytes", Limits::bytes);
    say(met.elements, "elements", Limits::elements);
    say(met.words, "words", Limits::words);
    say(met.depth, "levels of nesting", static_cast<std::size_t>(Limits::depth));
}

} // namespace

std::shared_ptr<litehtml::document> buildBoundedDocument(std::string_view html, litehtml::document_container& container,
    litehtml::context& context, std::optional<std::string_view> logAs)
{
    WebViewTreeBoundsMet met;
    met.bytes = html.size() > Limits::bytes;
    const std::string text = withBoundedNesting(withinByteBound(html), met);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
    boundCost(*output, met);
    boundDepth(output->document, met);
    boundTableNesting(output->root);
    if (logAs)
        logBoundsMet(*logAs, met);
    preparedTree = output;
    auto document = litehtml::document::createFromUTF8(preparedKey, &container, &context);
    if (preparedTree) {
        // litehtml parsed the key itself: the page shows empty.
        gumbo_destroy_output(&kGumboDefaultOptions, std::exchange(preparedTree, nullptr));
    }
    return document;
}

} // namespace web
