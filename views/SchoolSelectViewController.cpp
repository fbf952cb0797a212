/*
 * Shows a list of regions, fetches the universities of the tapped one and shows them in a second
 * view laid over the first. setAreaWith() fills areaList_, the table's only source, and may run
 * before or after the view loads. A tap starts the indicator and the service call, whose result
 * reaches showUniversities(). A choice in the second view comes back through returnSubSchool(),
 * which passes it on and pops the screen.
 */
#include "views/SchoolSelectViewController.h"

#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "views/ChoiceRowCell.h"
#include "service/MiscRequest.h"


namespace {

// A missing key reads as an empty string, so an incomplete record still gives a row.
std::string schoolTextOf(const fnd::Value& row, const char* key)
{
    const fnd::Value* found = fnd::member(row, key);
    return found ? fnd::stringValue(*found) : std::string();
}

} // namespace

std::shared_ptr<SchoolSelectViewController> SchoolSelectViewController::create()
{
    return std::make_shared<SchoolSelectViewController>();
}

SchoolSelectViewController::SchoolSelectViewController() = default;

void SchoolSelectViewController::setAreaWith(const std::string& code)
{
    // Starts from an empty list, so a second call replaces the regions and the tick.
    areaList_ = fnd::Value::array();
    const fnd::Value& provinces = Common::getCityList();
    if (provinces.is_array() && provinces.size() > 1) {
        // The first entry is the whole country, which is no region.
        for (std::size_t at = 1; at < provinces.size(); ++at) {
            const fnd::Value& province = provinces[at];
            const fnd::Value* level = fnd::member(province, "level");
            // An entry without a level is left out, just like one at level 0.
            if (!level || fnd::intValue(*level) <= 0)
                continue;
            const std::string cityCode = schoolTextOf(province, "cityCode");
            areaList_.push_back({ { "cityName", schoolTextOf(province, "cityName") }, { "cityCode", cityCode },
                { "isSelect", cityCode == code ? 1 : 0 } });
        }
    }
    // Before viewDidLoad() there is no table yet; once made, it reads areaList_ through the data
    // source.
    if (tableView_)
        tableView_->reloadData();
}

void SchoolSelectViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    setTitle(std::string("选择学校地区"));

    const auto screen = fnd::Device::current().screenSize();
    // From version 7 on the list starts 64 points down and is 64 shorter, so it still ends at the
    // screen's bottom: a height of 568 leaves 504.
    const gfx::Rect listFrame = fnd::Device::current().systemVersionNumber() >= 7
        ? gfx::Rect { 0, 64, screen.width, screen.height - 64 }
        : gfx::Rect { 0, 0, screen.width, screen.height };
    tableView_ = ui::TableView::create(listFrame, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<SchoolSelectViewController>(sharedController());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(gfx::Color::white());
    root->addSubview(tableView_);
    setTable(tableView_);

    subSchoolView_ = SubSchoolView::initWithFrame(listFrame);
    // Stays hidden until showUniversities() has a list for it.
    subSchoolView_->setHidden(true);
    subSchoolView_->setDetegate(std::static_pointer_cast<selectSubSchoolDelegate>(self));
    root->addSubview(subSchoolView_);

    searchActivityIndicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    searchActivityIndicator_->setColor(gfx::Color::fromRgb255(255, 0, 0));
    searchActivityIndicator_->setFrame(root->bounds());
    searchActivityIndicator_->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235, 0.8));
    searchActivityIndicator_->setHidesWhenStopped(true);
    // Added last so that it lies above both lists while a fetch runs.
    root->addSubview(searchActivityIndicator_);
}

int SchoolSelectViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(areaList_.size());
}

std::shared_ptr<ui::TableViewCell> SchoolSelectViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = ChoiceRowCell::create(std::string(kCellIdentifier), tableView.bounds().width(),
            { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kTickTag,
              .font = gfx::Font::systemFont(16), .markerFrame = { 296, 14, 13, 13.5 }, .markerImage = "ico_slc",
              .highlightedMarkerImage = "ico_slc", .markerHidden = true, .bottomLine = false });
    }
    // A reused cell still carries another row's text and tick, so both are set on every call, not
    // just for a new cell.
    const fnd::Value& row = areaList_.at(static_cast<std::size_t>(indexPath.row));
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        text->setText(schoolTextOf(row, "cityName"));
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        // The label shrinks to its text but never exceeds 220 by 60: a fit of 90 by 20 is used as
        // it is, one of 260 by 20 becomes 220 by 20.
        text->setFrame({ 12, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    if (auto tick = cell->viewWithTag(kTickTag)) {
        // The tick shows the code given to setAreaWith(); tapping a row doesn't move it.
        const fnd::Value* flag = fnd::member(row, "isSelect");
        tick->setHidden(!(flag && fnd::intValue(*flag) == 1));
    }
    return cell;
}

void SchoolSelectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= areaList_.size())
        return;
    std::string code = schoolTextOf(areaList_[static_cast<std::size_t>(indexPath.row)], "cityCode");
    // The code "-1" is sent as an empty string, so the request never carries it.
    if (code == "-1")
        code.clear();
    // This indicator marks the wait, which is why the call below asks for no overlay.
    // showUniversities() stops it.
    searchActivityIndicator_->startAnimating();
    serviceCall_.start(
        *this, "universities", [code = std::move(code)] { return MiscRequest::getUniversityList(code); },
        [](SchoolSelectViewController& self, std::optional<fnd::Value> records) {
            self.showUniversities(std::move(records));
        },
        ServiceCall::Overlay::none());
}

void SchoolSelectViewController::showUniversities(std::optional<fnd::Value> records)
{
    // A failed fetch is shown as an empty list, and the steps below run either way, so the
    // indicator can't be left spinning.
    subSchoolView_->setSubSchoolList(records ? std::move(*records) : fnd::Value::array());
    subSchoolView_->setHidden(false);
    searchActivityIndicator_->stopAnimating();
    subSchoolView_->tableView()->reloadData();
}

void SchoolSelectViewController::returnSubSchool(const fnd::Value& record)
{
    // Without a delegate nothing happens and the list stays open for another tap.
    if (!schoolDelegate_)
        return;
    schoolDelegate_->setselectSchool(record);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
