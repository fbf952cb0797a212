#include "views/SelectViewController.h"

#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A row whose own label and tick follow its highlight.
class ChoiceCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    void setSelected(bool selected, bool animated) override
    {
        ui::TableViewCell::setSelected(selected, animated);
        follow();
    }
    void setHighlighted(bool highlighted, bool animated) override
    {
        ui::TableViewCell::setHighlighted(highlighted, animated);
        follow();
    }

private:
    void follow()
    {
        const bool lit = isSelected() || isHighlighted();
        if (auto text = std::dynamic_pointer_cast<ui::Label>(viewWithTag(SelectViewController::kTextTag)))
            text->setHighlighted(lit);
        if (auto tick = std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(SelectViewController::kTickTag)))
            tick->setHighlighted(lit);
    }
};

std::optional<gfx::Image> packageImage(const char* name)
{
    auto image = Common::fileLoadPNGWithName(name);
    return image ? std::optional<gfx::Image>(*image) : std::nullopt;
}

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

fnd::Value& SelectViewController::sortListWith(fnd::Value& list)
{
    if (!list.is_array() || list.size() <= 1)
        return list;
    auto code = [&](std::size_t at) {
        const fnd::Value* found = fnd::member(list[at], "code");
        return found ? fnd::intValue(*found) : 0;
    };
    for (std::size_t position = 0; position + 1 < list.size(); ++position) {
        std::size_t smallest = position;
        for (std::size_t later = position + 1; later < list.size(); ++later) {
            if (code(later) < code(smallest))
                smallest = later;
        }
        if (smallest != position)
            std::swap(list[position], list[smallest]);
    }
    return list;
}

void SelectViewController::setTableViewDataWithPlistValue(const std::string& name, const std::optional<std::string>&)
{
    const fnd::Value entries = Common::getPlistData(name);
    fnd::Value rows = fnd::Value::array();
    if (entries.is_array()) {
        for (const auto& entry : entries) {
            if (!entry.is_object() || entry.empty())
                continue;
            const auto first = entry.begin();
            rows.push_back({ { "code", first.key() }, { "value", first.value() } });
        }
    }
    if (name == "WorkNature" && !rows.empty())
        rows.erase(rows.size() - 1);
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

void SelectViewController::appendRecords(const fnd::Value& records, const std::optional<std::string>& value,
    const std::string& keyName, const std::string& textKey)
{
    if (records.is_array()) {
        for (const auto& record : records) {
            const fnd::Value* code = fnd::member(record, keyName);
            const fnd::Value* text = fnd::member(record, textKey);
            const bool chosen = value && code && fnd::stringValue(*code) == *value;
            menuList_.push_back({ { "code", code ? *code : fnd::Value() },
                { "value", text ? *text : fnd::Value() },
                { "isSelect", chosen ? 1 : 0 } });
        }
    }
    listChanged();
}

void SelectViewController::listChanged()
{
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
        cell = std::make_shared<ChoiceCell>(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
        const gfx::Rect area = { 0, 0, tableView.bounds().width(), ui::TableView::defaultRowHeight };
        cell->setFrame(area);
        auto container = ui::View::create(area);
        container->setBackgroundColor(gfx::Color::clear());
        container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        container->setTag(kContainerTag);
        auto text = ui::Label::create();
        text->setTag(kTextTag);
        text->setBackgroundColor(gfx::Color::clear());
        text->setTextColor(gfx::Color::black());
        text->setFont(gfx::Font::helvetica(15));
        text->setHighlightedTextColor(gfx::Color::white());
        container->addSubview(text);
        auto tick = ui::ImageView::create(gfx::Rect { 296, 14, 13, 13.5 });
        tick->setTag(kTickTag);
        tick->setImage(packageImage("ico_slc"));
        tick->setHighlightedImage(packageImage("ico_slc"));
        tick->setHidden(true);
        container->addSubview(tick);
        cell->contentView()->addSubview(container);
        auto line = ui::View::create({ 6, area.height() - 1, area.width(), 1 });
        line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
        line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
        cell->contentView()->addSubview(line);
    }
    const fnd::Value& row = menuList_.at(static_cast<std::size_t>(indexPath.row));
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        const fnd::Value* shown = fnd::member(row, "value");
        text->setText(shown ? fnd::stringValue(*shown) : std::string());
        const gfx::Size fits = text->sizeThatFits({ 300, 60 });
        text->setFrame({ 10, 12, std::min(fits.width, 300.0), std::min(fits.height, 60.0) });
    }
    if (auto tick = cell->viewWithTag(kTickTag))
        tick->setHidden(!isTicked(row));
    return cell;
}

void SelectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto receiver = touchdelegate();
    if (!receiver || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= menuList_.size())
        return;
    receiver->setSelectDataUserInfo(menuList_[static_cast<std::size_t>(indexPath.row)], userInfo_);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
