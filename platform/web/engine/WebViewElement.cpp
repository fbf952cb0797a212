#include "platform/web/engine/WebViewElement.h"

#include "platform/web/engine/WebViewTree.h"

#include <litehtml/litehtml.h>
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/iterators.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace web {

// Shared by the elements of one document. Whatever matching reads (attributes, classes, pseudo-
// classes, the tree's shape, the displays) changes only with `epoch` moving on: each element's
// memo and sibling indices hold for one epoch.
struct WebViewElements::State {
    const litehtml::document* document = nullptr;
    std::uint64_t epoch = 1;
    // Calls of select() under way: the outermost (a rule tried on an element, once each) is
    // not kept, the compounds to its left that combinators try on other elements are.
    int matching = 0;
    // The element the outermost select() matches: what its own ancestors search finds is asked
    // once, and not kept.
    const litehtml::element* outermost = nullptr;
    // Results kept by the elements' memos in this epoch.
    std::size_t memoEntries = 0;
    // apply_stylesheet calls under way: one pass is one epoch.
    int styling = 0;
    // Passes of a sheet over the whole document: the first is the master sheet's.
    int sheetPasses = 0;
    Counts counts;
    // Grid cells of the tables kept, as their structure bounds them.
    std::size_t gridCellsKept = 0;
    // Of the list items whose number was asked, each child's number, its parent's walked once.
    std::unordered_set<const litehtml::element*> numberedParents;
    std::unordered_map<const litehtml::element*, int> listNumbers;
    // What each selector of the sheet being applied asks of an element's tag, id and classes, as
    // numbers, in the sheet's order; and the same of the element whose rules are being tried, with
    // the selector it tries next. Most tries are turned away by these alone: a page's thousands of
    // selectors are each a few scattered allocations, and reading them cost a cache miss a try.
    struct Keyed {
        const litehtml::css_selector* selector = nullptr;
        std::uint32_t at = 0;
        std::uint32_t count = 0;
    };
    const litehtml::css* keyedSheet = nullptr;
    std::vector<Keyed> keyed;
    std::vector<std::uint64_t> asked;
    const litehtml::element* trying = nullptr;
    std::vector<std::uint64_t> own;
    std::size_t next = 0;

    void changed()
    {
        ++epoch;
        memoEntries = 0;
    }

    // False once the build's matching has taken all the steps it may: the match then fails.
    bool step()
    {
        if (counts.selectorSteps >= WebViewElements::selectorSteps) {
            ++counts.selectorsStopped;
            return false;
        }
        ++counts.selectorSteps;
        return true;
    }
};

// Named, so that the unity build keeps these apart from the other files' helpers.
namespace elementBounds {
namespace {

using State = WebViewElements::State;
using Element = litehtml::element;

bool isIn(litehtml::style_display display, std::initializer_list<litehtml::style_display> displays)
{
    return std::find(displays.begin(), displays.end(), display) != displays.end();
}

// Whether litehtml lays out an element of this display, below a parent of that one, as a table
// of its own (its anonymous boxes make one around a part outside its table).
bool startsTable(litehtml::style_display display, litehtml::style_display parent)
{
    using namespace litehtml;
    switch (display) {
    case display_table:
    case display_inline_table:
        return true;
    case display_table_row_group:
    case display_table_header_group:
    case display_table_footer_group:
        return !isIn(parent, {display_table, display_inline_table});
    case display_table_row:
        return !isIn(parent,
            {display_table, display_inline_table, display_table_row_group, display_table_header_group, display_table_footer_group});
    case display_table_cell:
        return !isIn(parent, {display_table, display_inline_table, display_table_row_group, display_table_header_group,
                                 display_table_footer_group, display_table_row});
    default:
        return false;
    }
}

// HTML's rules for parsing an integer (leading white space, a sign, digits, what follows
// ignored); nothing when it is not one. Saturates rather than overflowing.
std::optional<long long> parsedInteger(const char* text)
{
    const char* at = text;
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\f' || *at == '\r')
        ++at;
    bool negative = false;
    if (*at == '-' || *at == '+')
        negative = *at++ == '-';
    if (*at < '0' || *at > '9')
        return std::nullopt;
    long long value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        value = std::min<long long>(value * 10 + (*at - '0'), 1LL << 40);
    return negative ? -value : value;
}

// The same for a non-negative integer.
std::optional<long long> nonNegativeInteger(const char* text)
{
    const auto value = parsedInteger(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

// The same clamped to an int, as browsers clamp a list's numbers.
std::optional<int> clampedInteger(const char* text)
{
    const auto value = parsedInteger(text);
    if (!value)
        return std::nullopt;
    return static_cast<int>(std::clamp<long long>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Whether litehtml spells `number` in the list style as a browser does; where a browser falls
// back to decimal (roman past 1 to 3,999, letters below 1), so do we, which also keeps the
// marker's text short whatever the number (litehtml writes a roman numeral a thousand at a time).
bool spellsInStyle(litehtml::list_style_type style, int number)
{
    using namespace litehtml;
    switch (style) {
    case list_style_type_lower_roman:
    case list_style_type_upper_roman:
        return number >= 1 && number <= 3999;
    case list_style_type_lower_alpha:
    case list_style_type_lower_latin:
    case list_style_type_upper_alpha:
    case list_style_type_upper_latin:
    case list_style_type_lower_greek:
        return number >= 1;
    default:
        return true;
    }
}

constexpr int maximumColspan = 1000;
constexpr int maximumRowspan = 65534;

// What our elements offer the document-wide walks, which cannot reach litehtml's protected
// members of an element other than their own.
class Hooks {
public:
    virtual void setDisplay(litehtml::style_display display) = 0;
    virtual void unfloat() = 0;
    // rowspan=0 spans to the end of its row group, this many rows.
    virtual void spanRows(int rows) = 0;
    virtual bool spansToGroupEnd() const = 0;

protected:
    ~Hooks() = default;
};

Hooks* hooksOf(const Element* element)
{
    return const_cast<Hooks*>(dynamic_cast<const Hooks*>(element));
}

// litehtml's own tags (the script holder, ::before and ::after) have no hooks but may be given a
// table's display by the page: set through html_tag's member, as a class derived from it may.
struct DisplayOf : litehtml::html_tag {
    static bool set(Element& element, litehtml::style_display display)
    {
        auto* tag = dynamic_cast<litehtml::html_tag*>(&element);
        if (!tag)
            return false;
        tag->*(&DisplayOf::m_display) = display;
        return true;
    }
};

// The font an element asks for, as a browser reads it: its family text (which litehtml keys the
// font by) within its bound, and a weight of 100 to 700 in numbers as that weight (litehtml
// 0.6 takes each of them for 400; 800 and 900 it reads).
void boundFont(litehtml::style& style)
{
    if (const litehtml::tchar_t* family = style.get_property("font-family");
        family && std::strlen(family) > WebViewElements::fontFamilyBytes) {
        std::string kept(family, WebViewElements::fontFamilyBytes);
        if (const auto comma = kept.rfind(','); comma != std::string::npos)
            kept.resize(comma);
        // Important, so that it replaces the page's value whatever that was marked.
        style.add_property("font-family", kept.c_str(), nullptr, true, nullptr);
    }
    if (const litehtml::tchar_t* weight = style.get_property("font-weight");
        weight && weight[0] >= '1' && weight[0] <= '7' && std::strcmp(weight + 1, "00") == 0)
        style.add_property("font-weight", weight[0] >= '6' ? "bold" : "normal", nullptr, true, nullptr);
}

// litehtml's own tags (::before and ::after) ask for their font as ours do, through
// html_tag's member.
struct StyleOf : litehtml::html_tag {
    static void boundFont(Element& element)
    {
        if (auto* tag = dynamic_cast<litehtml::html_tag*>(&element))
            elementBounds::boundFont(tag->*(&StyleOf::m_style));
    }
};

bool setDisplay(Element& element, litehtml::style_display display)
{
    if (Hooks* hooks = hooksOf(&element)) {
        hooks->setDisplay(display);
        return true;
    }
    return DisplayOf::set(element, display);
}

bool isGroup(litehtml::style_display display)
{
    using namespace litehtml;
    return isIn(display, {display_table_row_group, display_table_header_group, display_table_footer_group});
}

bool isTablePart(litehtml::style_display display)
{
    using namespace litehtml;
    return isGroup(display) || display == display_table_row || display == display_table_cell;
}

bool isTable(litehtml::style_display display)
{
    return display == litehtml::display_table || display == litehtml::display_inline_table;
}

// A table's grid as litehtml builds it: each cell placed after the columns that cells of earlier
// rows span into (only the first column of a cell spans rows, as there), the grid as wide as its
// widest row.
class GridCount {
public:
    struct Cell {
        int colspan = 1;
        int rowspan = 1;
        bool toGroupEnd = false;
    };

    void beginGroup() { ++group_; }

    void beginRow()
    {
        rows_.push_back({group_, {}});
    }

    // A cell as litehtml reads its spans; ours give them clamped.
    void add(const Element& cell)
    {
        const litehtml::tchar_t* colspan = cell.get_attr("colspan", "1");
        const litehtml::tchar_t* rowspan = cell.get_attr("rowspan", "1");
        const Hooks* hooks = hooksOf(&cell);
        rows_.back().cells.push_back({std::max(1, std::atoi(colspan)), std::atoi(rowspan), hooks && hooks->spansToGroupEnd()});
    }

    // A cell litehtml makes around what is not one.
    void addAnonymous() { rows_.back().cells.push_back({}); }

    std::size_t rows() const { return rows_.size(); }

    // Columns, rowspan=0 spanning to the end of its row's group.
    std::size_t columns() const
    {
        std::vector<std::size_t> left(rows_.size(), 1);
        for (std::size_t index = rows_.size(); index-- > 0;) {
            if (index + 1 < rows_.size() && rows_[index + 1].group == rows_[index].group)
                left[index] = left[index + 1] + 1;
        }
        // Of each column a rowspanning cell starts in, the row past the last it covers.
        std::unordered_map<std::size_t, std::size_t> covered;
        std::size_t widest = 0;
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            std::size_t width = 0;
            for (const Cell& cell : rows_[row].cells) {
                for (auto at = covered.find(width); at != covered.end() && at->second > row; at = covered.find(width))
                    ++width;
                const std::size_t rowspan = cell.toGroupEnd ? left[row] : static_cast<std::size_t>(std::max(cell.rowspan, 1));
                if (rowspan > 1)
                    covered[width] = std::max(covered[width], row + rowspan);
                width += static_cast<std::size_t>(cell.colspan);
            }
            widest = std::max(widest, width);
        }
        return widest;
    }

    std::size_t cells() const { return rows() * columns(); }

private:
    struct Row {
        std::size_t group = 0;
        std::vector<Cell> cells;
    };
    std::size_t group_ = 0;
    std::vector<Row> rows_;
};

// The cells of a row made of `items`: its cells, and a cell litehtml makes around each run of
// what is not one (starting at what it does not skip).
void countRow(const std::vector<Element::ptr>& items, GridCount& grid)
{
    grid.beginRow();
    bool run = false;
    for (const Element::ptr& item : items) {
        if (item->get_display() == litehtml::display_table_cell) {
            grid.add(*item);
            run = false;
        } else if (!run && !item->is_table_skip()) {
            grid.addAnonymous();
            run = true;
        }
    }
}

std::vector<Element::ptr> childrenOf(const Element& element)
{
    std::vector<Element::ptr> children;
    children.reserve(element.get_children_count());
    for (std::size_t index = 0, count = element.get_children_count(); index < count; ++index)
        children.push_back(element.get_child(static_cast<int>(index)));
    return children;
}

// The rows of a row group made of `items`: its rows, and a row litehtml makes around each run of
// what is not one.
void countGroup(const std::vector<Element::ptr>& items, GridCount& grid)
{
    grid.beginGroup();
    std::vector<Element::ptr> run;
    const auto flush = [&] {
        if (!run.empty())
            countRow(run, grid);
        run.clear();
    };
    for (const Element::ptr& item : items) {
        if (item->get_display() == litehtml::display_table_row) {
            flush();
            countRow(childrenOf(*item), grid);
        } else if (!run.empty() || !item->is_table_skip()) {
            run.push_back(item);
        }
    }
    flush();
}

// The grid of a table whose children are `items`, as litehtml will build it once it has made the
// anonymous boxes: row groups, and a group around each run of what is not one (captions aside).
// A run of table parts outside any table is counted as one table, which bounds the anonymous
// tables litehtml may split it into.
std::size_t gridCells(const std::vector<Element::ptr>& items)
{
    GridCount grid;
    std::vector<Element::ptr> run;
    const auto flush = [&] {
        if (!run.empty())
            countGroup(run, grid);
        run.clear();
    };
    for (const Element::ptr& item : items) {
        const litehtml::style_display display = item->get_display();
        if (isGroup(display)) {
            flush();
            if (item->get_children_count() > 0)
                countGroup(childrenOf(*item), grid);
        } else if (display != litehtml::display_table_caption && (!run.empty() || !item->is_table_skip())) {
            run.push_back(item);
        }
    }
    flush();
    return grid.cells();
}

// A table part and the parts of its own table within it laid out as blocks.
void demoteParts(Element& element, State& state)
{
    const litehtml::style_display display = element.get_display();
    if (!setDisplay(element, litehtml::display_block))
        return;
    for (const Element::ptr& child : childrenOf(element)) {
        const litehtml::style_display part = child->get_display();
        if ((isTablePart(part) && !startsTable(part, display)) || (isTable(display) && part == litehtml::display_table_caption))
            demoteParts(*child, state);
    }
}

// Whether a grid of `cells` passes the table's or (with those kept before it) the page's bound;
// if not, it is kept.
bool tooLarge(std::size_t cells, State& state)
{
    if (cells > WebViewElements::gridCells || state.gridCellsKept + cells > WebViewElements::gridCellsPerPage)
        return true;
    state.gridCellsKept += cells;
    return false;
}

// A table whose grid would pass its bounds laid out as blocks, as are the runs of table parts
// among `element`'s children that would make an anonymous table whose grid would.
void boundGrids(Element& element, State& state)
{
    const litehtml::style_display display = element.get_display();
    if (isTable(display) && tooLarge(gridCells(childrenOf(element)), state)) {
        demoteParts(element, state);
        if (display == litehtml::display_inline_table)
            setDisplay(element, litehtml::display_inline_block);
        ++state.counts.tablesDemoted;
        ++state.counts.gridsTooLarge;
    }
    const litehtml::style_display now = element.get_display();
    std::vector<Element::ptr> run;
    const auto flush = [&] {
        if (!run.empty() && tooLarge(gridCells(run), state)) {
            for (const Element::ptr& part : run) {
                if (isTablePart(part->get_display()))
                    demoteParts(*part, state);
            }
            ++state.counts.tablesDemoted;
            ++state.counts.gridsTooLarge;
        }
        run.clear();
    };
    for (const Element::ptr& child : childrenOf(element)) {
        const litehtml::style_display part = child->get_display();
        if (isTablePart(part) && startsTable(part, now))
            run.push_back(child);
        else if (run.empty() || !child->is_table_skip())
            flush();
    }
    flush();
}

// The page's tables nested by computed display (a table part whose parent is not one of its
// table makes an anonymous table) past the bound, and those whose grid would pass its bound, laid
// out as blocks; and the floats of each formatting context past their bound laid out as not
// floating. Runs after the styles are computed and before litehtml makes a table's anonymous
// boxes, which read the displays; top-down, so that each element is seen with the display it
// will be laid out with.
void boundLayout(const Element::ptr& root, State& state)
{
    struct Pending {
        Element::ptr element;
        int tables;
        const Element* holder;
    };
    std::unordered_map<const Element*, std::size_t> floats;
    state.gridCellsKept = 0;
    std::vector<Pending> pending{{root, 0, root.get()}};
    while (!pending.empty()) {
        auto [element, tables, holder] = std::move(pending.back());
        pending.pop_back();
        const litehtml::style_display display = element->get_display();
        const Element::ptr parent = element->parent();
        if (startsTable(display, parent ? parent->get_display() : litehtml::display_block)) {
            if (tables >= WebViewTreeLimits::tableNesting
                && setDisplay(*element, display == litehtml::display_inline_table ? litehtml::display_inline_block : litehtml::display_block)) {
                ++state.counts.tablesDemoted;
            } else {
                ++tables;
            }
        }
        boundGrids(*element, state);
        if (element->get_float() != litehtml::float_none) {
            if (Hooks* hooks = hooksOf(element.get()); ++floats[holder] > WebViewElements::floatsPerContext && hooks) {
                hooks->unfloat();
                ++state.counts.floatsUnfloated;
            } else {
                ++state.counts.floatsKept;
            }
        }
        if (element->is_floats_holder())
            holder = element.get();
        for (std::size_t index = element->get_children_count(); index-- > 0;)
            pending.push_back({element->get_child(static_cast<int>(index)), tables, holder});
    }
}

// The rows of a table as its grid takes them, rowspan=0 resolved to the end of each row's group,
// and the cells of the grid litehtml is about to build counted.
void prepareGrid(const Element::ptr& table, State& state)
{
    litehtml::go_inside_table inside;
    litehtml::table_rows_selector rowSelector;
    litehtml::table_cells_selector cellSelector;
    std::vector<Element::ptr> rows;
    std::vector<std::vector<Element::ptr>> cells;
    litehtml::elements_iterator rowWalk(table, &inside, &rowSelector);
    for (Element::ptr row = rowWalk.next(false); row; row = rowWalk.next(false)) {
        rows.push_back(row);
        cells.emplace_back();
        litehtml::elements_iterator cellWalk(row, &inside, &cellSelector);
        for (Element::ptr cell = cellWalk.next(); cell; cell = cellWalk.next(false))
            cells.back().push_back(cell);
    }
    // Rows left in each row's group, itself included.
    std::vector<int> left(rows.size(), 1);
    for (std::size_t index = rows.size(); index-- > 0;) {
        if (index + 1 < rows.size() && rows[index + 1]->parent() == rows[index]->parent())
            left[index] = left[index + 1] + 1;
    }
    GridCount grid;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        grid.beginRow();
        for (const Element::ptr& cell : cells[index]) {
            if (Hooks* hooks = hooksOf(cell.get()); hooks && hooks->spansToGroupEnd())
                hooks->spanRows(left[index]);
            grid.add(*cell);
        }
    }
    const std::size_t built = grid.cells();
    state.counts.gridCellsBuilt += built;
    state.counts.largestGrid = std::max(state.counts.largestGrid, built);
}

// The anonymous tables litehtml made below `element` and before the next of ours, whose grids
// are built as they are initialized (from the element's own init).
void prepareAnonymousGrids(const Element& element, State& state)
{
    for (const Element::ptr& child : childrenOf(element)) {
        if (hooksOf(child.get()))
            continue;
        if (isTable(child->get_display()))
            prepareGrid(child, state);
        prepareAnonymousGrids(*child, state);
    }
}

std::string lowerASCII(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isClassSelector(const litehtml::css_attribute_selector& attribute)
{
    return attribute.condition == litehtml::select_equal && attribute.attribute == "class";
}

bool isIdSelector(const litehtml::css_attribute_selector& attribute)
{
    return attribute.condition == litehtml::select_equal && attribute.attribute == "id";
}

// A tag (kind 't'), id ('i') or class ('c') as a number: parts that litehtml takes for equal (the
// tag exactly, ids and classes without ASCII case) are equal numbers.
std::uint64_t partKey(char kind, const std::string& text, bool folded)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](int c) { hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull; };
    mix(kind);
    for (const char c : text)
        mix(folded ? litehtml::t_tolower(static_cast<unsigned char>(c)) : c);
    return hash;
}

void keySheet(const litehtml::css& sheet, State& state)
{
    state.keyedSheet = &sheet;
    state.keyed.clear();
    state.asked.clear();
    for (const litehtml::css_selector::ptr& selector : sheet.selectors()) {
        const litehtml::css_element_selector& compound = selector->m_right;
        const std::size_t at = state.asked.size();
        if (!compound.m_tag.empty() && compound.m_tag != "*")
            state.asked.push_back(partKey('t', compound.m_tag, false));
        for (const litehtml::css_attribute_selector& attribute : compound.m_attrs) {
            if (isIdSelector(attribute))
                state.asked.push_back(partKey('i', attribute.val, true));
            else if (isClassSelector(attribute)) {
                for (const litehtml::tstring& name : attribute.class_val)
                    state.asked.push_back(partKey('c', name, true));
            }
        }
        state.keyed.push_back({selector.get(), static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(state.asked.size() - at)});
    }
}

// How many of the elements a sheet is applied to have each tag, id and class (the latter two
// ASCII lower-cased, as litehtml compares them without case).
struct ElementCensus {
    std::size_t elements = 0;
    std::unordered_map<std::string, std::size_t> tags;
    std::unordered_map<std::string, std::size_t> ids;
    std::unordered_map<std::string, std::size_t> classes;

    explicit ElementCensus(const Element::ptr& root)
    {
        // As apply_stylesheet walks: every element but inline text.
        std::vector<Element::ptr> pending{root};
        while (!pending.empty()) {
            const Element::ptr element = std::move(pending.back());
            pending.pop_back();
            ++elements;
            if (const litehtml::tchar_t* tag = element->get_tagName())
                ++tags[tag];
            if (const litehtml::tchar_t* id = element->get_attr("id"))
                ++ids[lowerASCII(id)];
            if (const litehtml::tchar_t* names = element->get_attr("class")) {
                std::unordered_set<std::string> seen;
                std::string name;
                for (const char* at = names;; ++at) {
                    if (*at && *at != ' ') {
                        name += *at;
                        continue;
                    }
                    if (!name.empty() && seen.insert(lowerASCII(name)).second)
                        ++classes[lowerASCII(name)];
                    name.clear();
                    if (!*at)
                        break;
                }
            }
            for (std::size_t index = element->get_children_count(); index-- > 0;) {
                Element::ptr child = element->get_child(static_cast<int>(index));
                if (child && child->get_display() != litehtml::display_inline_text)
                    pending.push_back(std::move(child));
            }
        }
    }

    // At least as many elements as the selector's rightmost compound can match by its tag, id
    // and classes: those that pass the rejection and go on to litehtml's own matching.
    std::size_t candidates(const litehtml::css_element_selector& compound) const
    {
        std::size_t most = elements;
        const auto within = [&most](const std::unordered_map<std::string, std::size_t>& counts, const std::string& key) {
            const auto found = counts.find(key);
            most = std::min(most, found == counts.end() ? 0 : found->second);
        };
        if (!compound.m_tag.empty() && compound.m_tag != "*")
            within(tags, compound.m_tag);
        for (const litehtml::css_attribute_selector& attribute : compound.m_attrs) {
            if (isIdSelector(attribute))
                within(ids, lowerASCII(attribute.val));
            else if (isClassSelector(attribute)) {
                for (const litehtml::tstring& name : attribute.class_val)
                    within(classes, lowerASCII(name));
            }
        }
        return most;
    }
};

// litehtml matches a selector with pseudo-classes twice on an element its other parts match:
// without them, then with them.
bool hasPseudoClass(const litehtml::css_selector& selector)
{
    for (const litehtml::css_selector* compound = &selector; compound; compound = compound->m_left.get()) {
        for (const litehtml::css_attribute_selector& attribute : compound->m_right.m_attrs) {
            if (attribute.condition == litehtml::select_pseudo_class)
                return true;
        }
    }
    return false;
}

// The page's sheet (all its rules, the master sheet's aside) applied to the document below
// `root` within the bounds on the selectors tried. Past them, the sheets as the page orders them
// (runs of selectors from one address; the page's own inline sheets have none) each keep their
// first selectors within what is left, less what the sheets after them take (up to half of what
// is left): the page's own rules after a framework are kept, the framework's last ones left out.
// The same for every element.
void boundSheet(const Element::ptr& root, const litehtml::css& sheet, State& state)
{
    // The sheet is the document's own (its context's master sheet is applied first and never
    // here), made for this document alone: what is left out of it is left out of this page only.
    auto& selectors = const_cast<litehtml::css_selector::vector&>(sheet.selectors());
    if (selectors.empty())
        return;
    const ElementCensus census(root);
    struct Cost {
        int order = 0;
        const litehtml::tstring* from = nullptr;
        std::size_t matches = 0;
    };
    std::vector<Cost> inOrder;
    inOrder.reserve(selectors.size());
    for (const litehtml::css_selector::ptr& selector : selectors)
        inOrder.push_back({selector->m_order, &selector->m_baseurl,
            census.candidates(selector->m_right) * (hasPseudoClass(*selector) ? 2 : 1)});
    std::sort(inOrder.begin(), inOrder.end(), [](const Cost& a, const Cost& b) { return a.order < b.order; });
    // Each selector is tried on every element.
    const std::size_t tries = census.elements;
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t tries = 0;
        std::size_t matches = 0;
    };
    std::vector<Run> runs;
    for (std::size_t index = 0; index < inOrder.size(); ++index) {
        if (runs.empty() || *inOrder[index].from != *inOrder[runs.back().begin].from)
            runs.push_back({index, index, 0, 0});
        Run& run = runs.back();
        run.end = index + 1;
        run.tries += tries;
        run.matches += inOrder[index].matches;
    }
    std::size_t allTries = 0;
    std::size_t allMatches = 0;
    for (const Run& run : runs) {
        allTries += run.tries;
        allMatches += run.matches;
    }
    if (allTries <= WebViewElements::selectorTries && allMatches <= WebViewElements::selectorMatches)
        return;
    std::vector<bool> leftOut(inOrder.back().order + 1, false);
    std::size_t triesLeft = WebViewElements::selectorTries;
    std::size_t matchesLeft = WebViewElements::selectorMatches;
    std::size_t triesAfter = allTries;
    std::size_t matchesAfter = allMatches;
    for (const Run& run : runs) {
        triesAfter -= run.tries;
        matchesAfter -= run.matches;
        const std::size_t triesAllowed = triesLeft - std::min(triesAfter, triesLeft / 2);
        const std::size_t matchesAllowed = matchesLeft - std::min(matchesAfter, matchesLeft / 2);
        std::size_t triesUsed = 0;
        std::size_t matchesUsed = 0;
        for (std::size_t index = run.begin; index < run.end; ++index) {
            const bool fits = triesUsed + tries <= triesAllowed && matchesUsed + inOrder[index].matches <= matchesAllowed;
            if (!fits) {
                // The rest of the sheet is left out, so that it keeps its first rules whole.
                for (std::size_t rest = index; rest < run.end; ++rest)
                    leftOut[static_cast<std::size_t>(inOrder[rest].order)] = true;
                break;
            }
            triesUsed += tries;
            matchesUsed += inOrder[index].matches;
        }
        triesLeft -= triesUsed;
        matchesLeft -= matchesUsed;
    }
    const auto kept = std::remove_if(selectors.begin(), selectors.end(),
        [&](const litehtml::css_selector::ptr& selector) { return leftOut[static_cast<std::size_t>(selector->m_order)]; });
    state.counts.selectorsLeftOut += static_cast<std::size_t>(selectors.end() - kept);
    selectors.erase(kept, selectors.end());
}

std::uintptr_t memoKey(const void* selector, unsigned kind)
{
    return reinterpret_cast<std::uintptr_t>(selector) | kind;
}

enum MemoKind : unsigned { selectKind = 0, ancestorKind = 2 };

// litehtml's element `Base` (as document::create_element would make it for the tag), its results
// the same, its costs bounded.
template <class Base>
class WebViewElement final : public Base, public Hooks {
public:
    WebViewElement(const std::shared_ptr<litehtml::document>& document, std::shared_ptr<State> state, bool listItem)
        : Base(document), state_(std::move(state)), listItem_(listItem)
    {
    }

    using Base::select;

    void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override
    {
        state_->changed();
        Base::set_attr(name, value);
        if (!name || !value)
            return;
        if (litehtml::t_strcasecmp(name, "id") == 0)
            id_ = value;
        else if (litehtml::t_strcasecmp(name, "class") == 0)
            hasClass_ = true;
        if (litehtml::t_strcasecmp(name, "colspan") == 0) {
            const auto parsed = nonNegativeInteger(value);
            colspan_ = parsed && *parsed > 0 ? static_cast<int>(std::min<long long>(*parsed, maximumColspan)) : 1;
            colspanText_ = std::to_string(colspan_);
            countClamped(value, colspan_);
        } else if (litehtml::t_strcasecmp(name, "rowspan") == 0) {
            const auto parsed = nonNegativeInteger(value);
            toGroupEnd_ = parsed && *parsed == 0;
            rowspan_ = !parsed || toGroupEnd_ ? 1 : static_cast<int>(std::min<long long>(*parsed, maximumRowspan));
            rowspanText_ = std::to_string(rowspan_);
            if (!toGroupEnd_)
                countClamped(value, rowspan_);
        }
    }

    const litehtml::tchar_t* get_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* fallback = nullptr) const override
    {
        if (name && (name[0] == 'c' || name[0] == 'r')) {
            if (!colspanText_.empty() && std::strcmp(name, "colspan") == 0)
                return colspanText_.c_str();
            if (!rowspanText_.empty() && std::strcmp(name, "rowspan") == 0)
                return rowspanText_.c_str();
        }
        return Base::get_attr(name, fallback);
    }

    bool set_pseudo_class(const litehtml::tchar_t* name, bool add) override
    {
        state_->changed();
        return Base::set_pseudo_class(name, add);
    }

    bool set_class(const litehtml::tchar_t* name, bool add) override
    {
        state_->changed();
        return Base::set_class(name, add);
    }

    bool appendChild(const Element::ptr& child) override
    {
        state_->changed();
        return Base::appendChild(child);
    }

    bool removeChild(const Element::ptr& child) override
    {
        state_->changed();
        return Base::removeChild(child);
    }

    void clearRecursive() override
    {
        state_->changed();
        Base::clearRecursive();
    }

    void apply_stylesheet(const litehtml::css& stylesheet) override
    {
        // A pass changes nothing matching reads except the ::before and ::after each element
        // gives itself, before any of its children is matched.
        State& state = *state_;
        if (state.styling++ == 0) {
            state.changed();
            if (!this->parent() && state.sheetPasses++ > 0)
                boundSheet(this->shared_from_this(), stylesheet, state);
            keySheet(stylesheet, state);
        }
        if (&stylesheet == state.keyedSheet) {
            // litehtml tries this element's rules before its children's.
            state.trying = this;
            state.next = 0;
            state.own.clear();
            state.own.push_back(partKey('t', this->m_tag, false));
            if (id_)
                state.own.push_back(partKey('i', *id_, true));
            for (const litehtml::tstring& name : this->m_class_values)
                state.own.push_back(partKey('c', name, true));
        }
        Base::apply_stylesheet(stylesheet);
        if (--state.styling == 0) {
            state.changed();
            state.keyedSheet = nullptr;
            state.trying = nullptr;
            state.keyed = {};
            state.asked = {};
        }
    }

    void refresh_styles() override
    {
        state_->changed();
        Base::refresh_styles();
    }

    void parse_styles(bool reparse = false) override
    {
        state_->changed();
        for (const Element::ptr& child : this->m_children) {
            if (!hooksOf(child.get()))
                StyleOf::boundFont(*child);
        }
        Base::parse_styles(reparse);
        state_->changed();
        if (!reparse && !this->parent())
            boundLayout(this->shared_from_this(), *state_);
    }

    void init_font() override
    {
        // After the element's own style attribute is read, before its font is asked for.
        boundFont(this->m_style);
        Base::init_font();
    }

    void init() override
    {
        state_->changed();
        if (isTable(this->m_display))
            prepareGrid(this->shared_from_this(), *state_);
        prepareAnonymousGrids(*this, *state_);
        Base::init();
    }

    int render(int x, int y, int maxWidth, bool secondPass = false) override
    {
        if (listItem_ && this->m_list_style_type >= litehtml::list_style_type_armenian) {
            if (!numbered_) {
                numbered_ = true;
                if (const Element::ptr parent = this->parent())
                    listIndex_ = listNumber(*parent);
                this->set_attr("list_index", std::to_string(listIndex_).c_str());
            }
            // Again at each layout: a style parsed again brings the page's list style back.
            if (!spellsInStyle(this->m_list_style_type, listIndex_))
                this->m_list_style_type = litehtml::list_style_type_decimal;
        }
        return Base::render(x, y, maxWidth, secondPass);
    }

    int select(const litehtml::css_selector& selector, bool applyPseudo = true) override
    {
        State& state = *state_;
        if (state.matching == 0) {
            ++state.counts.selectorsTried;
            if (turnedAway(selector, state))
                return litehtml::select_no_match;
        }
        if (cannotMatch(selector.m_right))
            return litehtml::select_no_match;
        if (state.matching == 0) {
            if (!state.step())
                return litehtml::select_no_match;
            ++state.counts.selectorsMatched;
            ++state.matching;
            state.outermost = this;
            const int result = Base::select(selector, applyPseudo);
            state.outermost = nullptr;
            --state.matching;
            return result;
        }
        const std::uintptr_t key = memoKey(&selector, selectKind | (applyPseudo ? 1u : 0u));
        if (const Memo* memo = memoed(key))
            return memo->result;
        if (!state.step())
            return litehtml::select_no_match;
        ++state.matching;
        const int result = Base::select(selector, applyPseudo);
        --state.matching;
        keep(key, {result, nullptr, false});
        return result;
    }

    Element::ptr find_ancestor(const litehtml::css_selector& selector, bool applyPseudo = true, bool* isPseudo = nullptr) override
    {
        const std::uintptr_t key = memoKey(&selector, ancestorKind | (applyPseudo ? 1u : 0u));
        const Memo* memo = memoed(key);
        Memo found;
        if (memo) {
            found = *memo;
        } else {
            if (!state_->step())
                return nullptr;
            bool pseudo = false;
            const Element::ptr ancestor = Base::find_ancestor(selector, applyPseudo, &pseudo);
            found = {0, ancestor.get(), pseudo};
            if (state_->outermost != this)
                keep(key, found);
        }
        if (!found.found)
            return nullptr;
        if (isPseudo)
            *isPseudo = found.pseudo;
        return found.found->shared_from_this();
    }

    Element::ptr find_sibling(const Element::ptr& element, const litehtml::css_selector& selector, bool applyPseudo = true,
        bool* isPseudo = nullptr) override
    {
        // The first sibling before `element` that matches, found by one scan for all the siblings.
        const Indices& indices = childIndices();
        const auto slot = indices.slots.find(element.get());
        if (slot == indices.slots.end() || indices.children[slot->second].text)
            return nullptr;
        // Past the bound on kept results a scan starts afresh each time, its steps still bounded.
        const std::uintptr_t key = memoKey(&selector, applyPseudo ? 1u : 0u);
        Scan fresh;
        auto kept = scans_.find(key);
        if (kept == scans_.end() && state_->memoEntries < WebViewElements::memoEntries) {
            kept = scans_.emplace(key, Scan{}).first;
            ++state_->memoEntries;
        }
        Scan& scan = kept == scans_.end() ? fresh : kept->second;
        const auto& children = this->m_children;
        while (scan.match < 0 && scan.next < slot->second) {
            const int at = scan.next++;
            if (indices.children[at].text)
                continue;
            if (!state_->step())
                return nullptr;
            const int result = children[at]->select(selector, applyPseudo);
            if (result != litehtml::select_no_match) {
                scan.match = at;
                scan.pseudo = (result & litehtml::select_match_pseudo_class) != 0;
            }
        }
        if (scan.match < 0 || scan.match >= slot->second)
            return nullptr;
        if (isPseudo)
            *isPseudo = scan.pseudo;
        return children[scan.match];
    }

    Element::ptr find_adjacent_sibling(const Element::ptr& element, const litehtml::css_selector& selector,
        bool applyPseudo = true, bool* isPseudo = nullptr) override
    {
        const Indices& indices = childIndices();
        const auto slot = indices.slots.find(element.get());
        if (slot == indices.slots.end() || indices.children[slot->second].text)
            return nullptr;
        const int previous = indices.children[slot->second].previous;
        if (previous < 0)
            return nullptr;
        if (!state_->step())
            return nullptr;
        const Element::ptr sibling = this->m_children[previous];
        const int result = sibling->select(selector, applyPseudo);
        if (result == litehtml::select_no_match)
            return nullptr;
        if (isPseudo)
            *isPseudo = (result & litehtml::select_match_pseudo_class) != 0;
        return sibling;
    }

    bool is_nth_child(const Element::ptr& element, int num, int off, bool ofType) const override
    {
        const Child* child = indexedChild(element.get());
        return child && nth(ofType ? child->ofType : child->position, num, off);
    }

    bool is_nth_last_child(const Element::ptr& element, int num, int off, bool ofType) const override
    {
        const Child* child = indexedChild(element.get());
        return child && nth(ofType ? child->ofTypeFromEnd : child->fromEnd, num, off);
    }

    bool is_only_child(const Element::ptr& element, bool ofType) const override
    {
        const Indices& indices = childIndices();
        if (!ofType)
            return indices.elements <= 1;
        const auto count = indices.perTag.find(tagOf(*element));
        return count == indices.perTag.end() || count->second <= 1;
    }

    // Hooks
    void setDisplay(litehtml::style_display display) override { this->m_display = display; }
    void unfloat() override { this->m_float = litehtml::float_none; }
    void spanRows(int rows) override
    {
        rowspan_ = std::clamp(rows, 1, maximumRowspan);
        rowspanText_ = std::to_string(rowspan_);
    }
    bool spansToGroupEnd() const override { return toGroupEnd_; }

private:
    struct Memo {
        int result = 0;
        Element* found = nullptr;
        bool pseudo = false;
    };
    struct Scan {
        int next = 0;
        int match = -1;
        bool pseudo = false;
    };
    // A child as litehtml's structural pseudo-classes count it: among the children that are
    // not inline text, 1-based, from either end, among all or those of its tag.
    struct Child {
        bool text = false;
        int position = 0;
        int ofType = 0;
        int fromEnd = 0;
        int ofTypeFromEnd = 0;
        // The slot of the nearest earlier child that is not inline text, or -1.
        int previous = -1;
    };
    struct Indices {
        std::vector<Child> children;
        std::unordered_map<const Element*, int> slots;
        std::unordered_map<std::string, int> perTag;
        int elements = 0;
    };

    // Whether `selector`, the next of the keyed sheet's for this element, asks for a tag, id or
    // class it lacks (some that cannotMatch turns away pass here, none the other way).
    bool turnedAway(const litehtml::css_selector& selector, State& state) const
    {
        if (state.trying != this || state.next >= state.keyed.size() || state.keyed[state.next].selector != &selector)
            return false;
        const State::Keyed& key = state.keyed[state.next++];
        const auto asked = state.asked.begin() + key.at;
        return std::any_of(asked, asked + key.count,
            [&state](std::uint64_t part) { return std::find(state.own.begin(), state.own.end(), part) == state.own.end(); });
    }

    // Whether litehtml's match of `compound` fails on this element by its tag, id or classes
    // alone, read as litehtml reads them: any part failing fails the compound, whatever the
    // others.
    bool cannotMatch(const litehtml::css_element_selector& compound) const
    {
        if (!compound.m_tag.empty() && compound.m_tag != this->m_tag && compound.m_tag != "*")
            return true;
        for (const litehtml::css_attribute_selector& attribute : compound.m_attrs) {
            if (isIdSelector(attribute)) {
                if (!id_ || litehtml::t_strcasecmp(attribute.val.c_str(), id_->c_str()) != 0)
                    return true;
            } else if (isClassSelector(attribute)) {
                if (!hasClass_)
                    return true;
                for (const litehtml::tstring& name : attribute.class_val) {
                    const auto& mine = this->m_class_values;
                    if (std::none_of(mine.begin(), mine.end(),
                            [&name](const litehtml::tstring& own) { return litehtml::t_strcasecmp(name.c_str(), own.c_str()) == 0; }))
                        return true;
                }
            }
        }
        return false;
    }

    static std::string tagOf(const Element& element)
    {
        const litehtml::tchar_t* tag = element.get_tagName();
        return tag ? tag : "";
    }

    static bool nth(int index, int num, int off)
    {
        if (num != 0)
            return index - off >= 0 && (index - off) % num == 0;
        return index == off;
    }

    void refresh() const
    {
        if (epoch_ == state_->epoch)
            return;
        epoch_ = state_->epoch;
        memo_.clear();
        scans_.clear();
        indices_.reset();
    }

    const Memo* memoed(std::uintptr_t key) const
    {
        refresh();
        const auto found = memo_.find(key);
        return found == memo_.end() ? nullptr : &found->second;
    }

    void keep(std::uintptr_t key, const Memo& memo)
    {
        refresh();
        State& state = *state_;
        if (state.memoEntries >= WebViewElements::memoEntries)
            return;
        if (memo_.emplace(key, memo).second) {
            ++state.memoEntries;
            state.counts.memoEntriesKept = std::max(state.counts.memoEntriesKept, state.memoEntries);
        }
    }

    const Indices& childIndices() const
    {
        refresh();
        if (indices_)
            return *indices_;
        indices_ = std::make_unique<Indices>();
        Indices& indices = *indices_;
        const auto& children = this->m_children;
        state_->counts.selectorSteps += children.size();
        indices.children.resize(children.size());
        std::vector<std::string> tags(children.size());
        int previous = -1;
        for (std::size_t slot = 0; slot < children.size(); ++slot) {
            Child& child = indices.children[slot];
            indices.slots.emplace(children[slot].get(), static_cast<int>(slot));
            child.text = children[slot]->get_display() == litehtml::display_inline_text;
            if (child.text)
                continue;
            tags[slot] = tagOf(*children[slot]);
            child.position = ++indices.elements;
            child.ofType = ++indices.perTag[tags[slot]];
            child.previous = previous;
            previous = static_cast<int>(slot);
        }
        for (std::size_t slot = 0; slot < children.size(); ++slot) {
            Child& child = indices.children[slot];
            if (child.text)
                continue;
            child.fromEnd = indices.elements - child.position + 1;
            child.ofTypeFromEnd = indices.perTag[tags[slot]] - child.ofType + 1;
        }
        return indices;
    }

    const Child* indexedChild(const Element* element) const
    {
        const Indices& indices = childIndices();
        const auto slot = indices.slots.find(element);
        if (slot == indices.slots.end() || indices.children[slot->second].text)
            return nullptr;
        return &indices.children[slot->second];
    }

    // The number litehtml gives a list item: its parent's start, counting the list items
    // before it; every child of the parent numbered by one walk.
    int listNumber(const Element& parent)
    {
        State& state = *state_;
        if (state.numberedParents.insert(&parent).second) {
            const litehtml::tchar_t* start = parent.get_attr("start");
            int number = start ? clampedInteger(start).value_or(1) : 1;
            for (std::size_t index = 0, count = parent.get_children_count(); index < count; ++index) {
                const Element::ptr child = parent.get_child(static_cast<int>(index));
                state.listNumbers[child.get()] = number;
                const litehtml::tchar_t* tag = child->get_tagName();
                if (tag && std::strcmp(tag, "li") == 0 && number < std::numeric_limits<int>::max())
                    ++number;
            }
        }
        const auto found = state.listNumbers.find(this);
        return found == state.listNumbers.end() ? 1 : found->second;
    }

    void countClamped(const char* value, int read)
    {
        if (std::atoi(value) != read)
            ++state_->counts.spansClamped;
    }

    std::shared_ptr<State> state_;
    bool listItem_ = false;
    bool numbered_ = false;
    int listIndex_ = 1;
    // Empty while the page gave no such attribute.
    std::string colspanText_;
    std::string rowspanText_;
    int colspan_ = 1;
    int rowspan_ = 1;
    bool toGroupEnd_ = false;
    // The id and whether there is a class attribute, as set (read by every selector tried).
    std::optional<std::string> id_;
    bool hasClass_ = false;
    mutable std::uint64_t epoch_ = 0;
    mutable std::unordered_map<std::uintptr_t, Memo> memo_;
    mutable std::unordered_map<std::uintptr_t, Scan> scans_;
    mutable std::unique_ptr<Indices> indices_;
};

template <class Base>
std::shared_ptr<Element> make(const std::shared_ptr<litehtml::document>& document, const std::shared_ptr<State>& state,
    bool listItem = false)
{
    return std::make_shared<WebViewElement<Base>>(document, state, listItem);
}

} // namespace
} // namespace elementBounds

WebViewElements::WebViewElements() : state_(std::make_shared<State>()) { }

WebViewElements::~WebViewElements() = default;

std::shared_ptr<litehtml::element> WebViewElements::create(const char* tag, const std::shared_ptr<litehtml::document>& document)
{
    if (!tag || !document)
        return nullptr;
    if (state_->document != document.get()) {
        // The elements of an earlier document keep the state they were made with.
        state_ = std::make_shared<State>();
        state_->document = document.get();
    }
    const auto is = [tag](const char* name) { return std::strcmp(tag, name) == 0; };
    // As litehtml's document::create_element chooses, by the tag's exact (lower-case) name.
    if (is("br"))
        return elementBounds::make<litehtml::el_break>(document, state_);
    if (is("p"))
        return elementBounds::make<litehtml::el_para>(document, state_);
    if (is("img"))
        return elementBounds::make<litehtml::el_image>(document, state_);
    if (is("table"))
        return elementBounds::make<litehtml::el_table>(document, state_);
    if (is("td") || is("th"))
        return elementBounds::make<litehtml::el_td>(document, state_);
    if (is("link"))
        return elementBounds::make<litehtml::el_link>(document, state_);
    if (is("title"))
        return elementBounds::make<litehtml::el_title>(document, state_);
    if (is("a"))
        return elementBounds::make<litehtml::el_anchor>(document, state_);
    if (is("tr"))
        return elementBounds::make<litehtml::el_tr>(document, state_);
    if (is("base"))
        return elementBounds::make<litehtml::el_base>(document, state_);
    if (is("body"))
        return elementBounds::make<litehtml::el_body>(document, state_);
    if (is("div"))
        return elementBounds::make<litehtml::el_div>(document, state_);
    if (is("font"))
        return elementBounds::make<litehtml::el_font>(document, state_);
    // litehtml's own, which are not html_tags: never laid out, never matched past themselves.
    if (is("script") || is("style"))
        return nullptr;
    // litehtml's own list item (not in the installed headers) only numbers itself, as ours does.
    return elementBounds::make<litehtml::html_tag>(document, state_, is("li"));
}

const WebViewElements::Counts& WebViewElements::counts() const
{
    return state_->counts;
}

} // namespace web
