/*
 * Offers a list of code and text rows and hands the tapped one to a delegate. Three loaders take
 * their rows from a packaged list or from given records, append them to menuList_ and finish in
 * listChanged(), which sorts by code and refreshes the table if there is one. They can therefore
 * run before the view loads. A tap passes the row on together with userInfo_, then pops the
 * screen.
 */
#include "views/SelectViewController.h"

#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "views/ChoiceRowCell.h"

#include <vector>

namespace {

// A row without "isSelect" counts as not ticked.
bool isTicked(const fnd::Value& row)
{
    const fnd::Value* flag = fnd::member(row, "isSelect");
    return flag && fnd::intValue(*flag) == 1;
}

} // namespace

std::shared_ptr<SelectViewController> SelectViewController::create()
{
    return std::make_shared<SelectViewController>();
}

SelectViewController::SelectViewController() = default;

// A selection sort in place, ascending by code; the result is the same list that came in. Codes 3,
// 1, 2 become 1, 3, 2 after the first pass and 1, 2, 3 after the second. Rows with equal codes may
// change their order: 2a, 2b, 1 ends as 1, 2b, 2a.
fnd::Value& SelectViewController::sortListWith(fnd::Value& list)
{
    if (!list.is_array() || list.size() <= 1)
        return list;
    // The codes are read once: reading them inside the quadratic loop made a list of a
    // thousand majors take tens of milliseconds.
    std::vector<long long> codes;
    codes.reserve(list.size());
    for (const auto& row : list) {
        const fnd::Value* found = fnd::member(row, "code");
        // A row without a code counts as 0 and so sorts before the positive codes.
        codes.push_back(found ? fnd::intValue(*found) : 0);
    }
    for (std::size_t position = 0; position + 1 < list.size(); ++position) {
        std::size_t smallest = position;
        for (std::size_t later = position + 1; later < list.size(); ++later) {
            if (codes[later] < codes[smallest])
                smallest = later;
        }
        if (smallest != position) {
            std::swap(list[position], list[smallest]);
            // The codes move with their rows; otherwise later passes would compare codes that
            // belong to other rows.
            std::swap(codes[position], codes[smallest]);
        }
    }
    return list;
}

// Each entry is an object whose first key is the code and whose value under it is the text. The
// second argument is unused and no "isSelect" is written, so these rows show no tick.
void SelectViewController::setTableViewDataWithPlistValue(const std::string& name, const std::optional<std::string>&)
{
    const fnd::Value& entries = Common::getPlistData(name);
    fnd::Value rows = fnd::Value::array();
    if (entries.is_array()) {
        for (const auto& entry : entries) {
            if (!entry.is_object() || entry.empty())
                continue;
            const auto first = entry.begin();
            rows.push_back({ { "code", first.key() }, { "value", first.value() } });
        }
    }
    // Drops the last "WorkNature" entry in file order, before sorting. It is done on the local
    // rows, so rows loaded earlier are not touched.
    if (name == "WorkNature" && !rows.empty())
        rows.erase(rows.size() - 1);
    // Appends, so calling several loaders, or one twice, adds up their rows.
    for (auto& row : rows)
        menuList_.push_back(std::move(row));
    listChanged();
}

void SelectViewController::setTableViewDataWithPlistArrayValueWithKeyName(const std::string& name,
    const std::optional<std::string>& value, const std::string& keyName)
{
    appendRecords(Common::getPlistData(name), value, keyName, "value");
}

void SelectViewController::settableViewDataValueWithKeyName(const fnd::Value& records,
    const std::optional<std::string>& value, const std::string& keyName)
{
    appendRecords(records, value, keyName, "majorName");
}

// Brings records with differing key names into the one row shape the table reads. The two callers
// differ only in where the text is found: "value" or "majorName".
void SelectViewController::appendRecords(const fnd::Value& records, const std::optional<std::string>& value,
    const std::string& keyName, const std::string& textKey)
{
    if (records.is_array()) {
        for (const auto& record : records) {
            const fnd::Value* code = fnd::member(record, keyName);
            const fnd::Value* text = fnd::member(record, textKey);
            // Codes are compared as text, so a numeric code can match too. Without a value no row
            // is ticked.
            const bool chosen = value && code && fnd::stringValue(*code) == *value;
            // A record lacking its code or text still gets a row, with an empty value in that
            // place.
            menuList_.push_back({ { "code", code ? *code : fnd::Value() },
                { "value", text ? *text : fnd::Value() },
                { "isSelect", chosen ? 1 : 0 } });
        }
    }
    listChanged();
}

void SelectViewController::listChanged()
{
    // Sorts the whole list, including rows from earlier loads, so the order doesn't depend on
    // which loader ran first.
    sortListWith(menuList_);
    if (tableView_)
        tableView_->reloadData();
}

void SelectViewController::initNavBarWithTitle(const std::string& title)
{
    setTitle(title);
}

void SelectViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    gfx::Rect frame = root->frame();
    // Before version 7 the list is 44 points shorter and starts at the top: a height of 480
    // becomes 436.
    if (fnd::Device::current().systemVersionNumber() < 7)
        frame = { 0, 0, frame.width(), frame.height() - 44 };
    tableView_ = ui::TableView::create(frame, ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto self = std::static_pointer_cast<SelectViewController>(sharedController());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    root->addSubview(tableView_);
}

int SelectViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(menuList_.size());
}

std::shared_ptr<ui::TableViewCell> SelectViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = ChoiceRowCell::create(std::string(kCellIdentifier), tableView.bounds().width(),
            { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kTickTag,
              .font = gfx::Font::helvetica(15), .markerFrame = { 296, 14, 13, 13.5 }, .markerImage = "ico_slc",
              .highlightedMarkerImage = "ico_slc", .markerHidden = true });
    }
    // Text and tick are written for new and reused cells alike, or a reused one would show its
    // former row.
    const fnd::Value& row = menuList_.at(static_cast<std::size_t>(indexPath.row));
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        const fnd::Value* shown = fnd::member(row, "value");
        text->setText(shown ? fnd::stringValue(*shown) : std::string());
        const gfx::Size fits = text->sizeThatFits({ 300, 60 });
        // The label takes the size of its text, up to 300 by 60.
        text->setFrame({ 10, 12, std::min(fits.width, 300.0), std::min(fits.height, 60.0) });
    }
    if (auto tick = cell->viewWithTag(kTickTag))
        tick->setHidden(!isTicked(row));
    return cell;
}

void SelectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto receiver = touchdelegate();
    // With no receiver the tap does nothing at all, and the screen stays. The row is checked
    // against the list before it is used as an index.
    if (!receiver || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= menuList_.size())
        return;
    // The receiver gets the whole row, not just the code, and userInfo_ lets it tell which request
    // the answer belongs to. It is called before the pop begins.
    receiver->setSelectDataUserInfo(menuList_[static_cast<std::size_t>(indexPath.row)], userInfo_);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
