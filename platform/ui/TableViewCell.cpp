/*
 * Builds a row's subviews on demand, lays them out by style, paints the grey selection, the
 * accessory glyphs and the separator, and passes touches on to the table. Setters store their
 * value and mostly just ask for layout; layoutSubviews then attaches what could not be attached
 * during construction and computes the frames. Both highlight flags meet in applyHighlight, which
 * layout also runs at its end. While a delete button exists, its frame width is the shift that
 * layout and drawing both apply, so the two must stay in step. A touch is tracked from began to
 * ended or cancelled, and the table is told how it finished.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Used for the inset at both ends of the row, the gap after an image and the space right of an
// accessory.
constexpr double cellMargin = 15;
const gfx::Color selectionGrey = gfx::Color::fromRgb255(217, 217, 217);
const gfx::Color detailGrey = gfx::Color::fromRgb255(142, 142, 147);
const gfx::Color accessoryGrey = gfx::Color::fromRgb255(199, 199, 204);
const gfx::Color deleteRed = gfx::Color::fromRgb255(255, 59, 48);

} // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
{
    // Shared ownership is needed, not just convenient: the subviews are attached only once
    // weak_from_this() gives a live object.
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : View({0, 0, 320, TableView::defaultRowHeight}), style_(style), reuseIdentifier_(std::move(reuseIdentifier))
{
    setUp();
}

// An empty frame gets the default size. This path leaves the style at Default and the reuse
// identifier unset.
TableViewCell::TableViewCell(const gfx::Rect& frame)
    : View(frame.isEmpty() ? gfx::Rect{0, 0, 320, TableView::defaultRowHeight} : frame)
{
    setUp();
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setUp()
{
    setBackgroundColor(gfx::Color::white());
    // Made now, put into the cell once the cell is a shared object (at its first layout or
    // use), so that subclasses may fill it in their constructors.
    contentView_ = View::create(bounds());
}

const std::shared_ptr<View>& TableViewCell::contentView()
{
    // During construction weak_from_this() is still expired, so the bare view is returned and a
    // later call attaches it. It goes in at index 1 above an attached background view, otherwise
    // at 0, which keeps it behind an accessory or delete button that was added earlier.
    if (!weak_from_this().expired() && contentView_->superview().get() != this) {
        std::size_t index = 0;
        if (backgroundView_ && backgroundView_->superview().get() == this)
            ++index;
        insertSubview(contentView_, index);
    }
    return contentView_;
}

const std::shared_ptr<Label>& TableViewCell::textLabel()
{
    if (!textLabel_) {
        textLabel_ = Label::create();
        textLabel_->setFont(gfx::Font::systemFont(18));
        textLabel_->setBackgroundColor(std::nullopt);
        // Going through contentView() rather than the field also attaches the content view if that
        // is still to be done.
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    if (style_ == TableViewCellStyle::Default)
        return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = Label::create();
        // A subtitle keeps the label's own text colour in a smaller font; the two value styles get
        // the larger grey text.
        if (style_ == TableViewCellStyle::Subtitle) {
            detailTextLabel_->setFont(gfx::Font::systemFont(12));
        } else {
            detailTextLabel_->setFont(gfx::Font::systemFont(17));
            detailTextLabel_->setTextColor(detailGrey);
        }
        contentView()->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView()
{
    if (!imageView_) {
        imageView_ = ImageView::create();
        // Index 0 keeps the image behind the labels, whichever of them was asked for first.
        contentView()->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    accessoryType_ = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    // The old view is removed only while it is still in this cell; if it has since been moved to
    // another parent, it stays there.
    if (accessoryView_ && accessoryView_->superview().get() == this)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    // A view set from a subclass constructor is only stored here, and layoutSubviews adds it
    // later.
    if (accessoryView_ && !weak_from_this().expired())
        addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (backgroundView_ && backgroundView_->superview().get() == this)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_ && !weak_from_this().expired())
        insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    // No layout request is needed: if the cell is selected or highlighted now, applyHighlight
    // sizes the new view and inserts it at once.
    applyHighlight();
}

// The animated flag is ignored, here and in setHighlighted; the new look applies at once.
void TableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    applyHighlight();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    applyHighlight();
}

void TableViewCell::applyHighlight()
{
    // Either flag is enough, so ending a highlight on a selected row leaves its selected look in
    // place. Selection style None suppresses the look but not the flags themselves.
    const bool shows = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (textLabel_)
        textLabel_->setHighlighted(shows);
    if (detailTextLabel_)
        detailTextLabel_->setHighlighted(shows);
    // The labels have been updated by now. Without a selected background view there is nothing to
    // insert, and drawRect fills the grey instead.
    if (!selectedBackgroundView_ || weak_from_this().expired())
        return;
    if (shows) {
        selectedBackgroundView_->setFrame(bounds());
        // Above the ordinary background if that is attached, and below the content view in both
        // cases.
        std::size_t index = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
        insertSubview(selectedBackgroundView_, index);
    } else if (selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
}

// Clears only the selection, the highlight and the delete button. Text, image and accessory keep
// the values of the previous row, so the code that fills a reused cell must set or clear them each
// time. The two setters are virtual, so a subclass's overrides run here too.
void TableViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
    hideDeleteConfirmation();
}

// The cell holds its table weakly, so this is null for a cell without a table or one that outlived
// it; callers test the result.
std::shared_ptr<TableView> TableViewCell::tableView() const
{
    return table_.lock();
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onDelete)
{
    // Removes any earlier button first, so a cell has at most one.
    hideDeleteConfirmation();
    deleteButton_ = Button::create(ButtonType::Custom);
    deleteButton_->setTitle(title);
    deleteButton_->setTitleColor(gfx::Color::white());
    deleteButton_->setBackgroundColor(deleteRed);
    deleteButton_->addAction([onDelete = std::move(onDelete)](Control&) {
        if (onDelete)
            onDelete();
    }, ControlEvent::TouchUpInside);
    // The title's width plus 30 points, but at least 82: a 40-point title gives 82 and a 60-point
    // one gives 90.
    const double width = std::max(82.0, deleteButton_->sizeThatFits({0, 0}).width + 30);
    // The frame must be set before the layout below, which reads its width to know how far to move
    // the content.
    deleteButton_->setFrame({bounds().width() - width, 0, width, bounds().height()});
    addSubview(deleteButton_);
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation()
{
    if (!deleteButton_)
        return;
    deleteButton_->removeFromSuperview();
    // Once the pointer is null the shift is 0, so the requested layout moves the content and
    // accessory back.
    deleteButton_.reset();
    setNeedsLayout();
}

// Width taken from the right of the content view. The fixed numbers belong to the glyphs in
// drawRect: a chevron is 7 points wide and ends 15 from the edge, which uses 22 of the 33 and
// leaves 11 clear. Change the two together.
double TableViewCell::accessoryWidth() const
{
    if (accessoryView_)
        return accessoryView_->frame().width() + cellMargin;
    switch (accessoryType_) {
    case TableViewCellAccessoryType::None:
        return 0;
    case TableViewCellAccessoryType::DisclosureIndicator:
        return 33;
    case TableViewCellAccessoryType::Checkmark:
        return 38;
    case TableViewCellAccessoryType::DetailButton:
        return 48;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        return 67;
    }
    return 0;
}

void TableViewCell::layoutSubviews()
{
    // Called for its effect of attaching the content view. This and the next two checks catch up
    // on views stored during construction; the background comes last, at index 0, and so ends up
    // behind the others.
    contentView();
    if (accessoryView_ && accessoryView_->superview().get() != this)
        addSubview(accessoryView_);
    if (backgroundView_ && backgroundView_->superview().get() != this)
        insertSubview(backgroundView_, 0);
    const gfx::Rect area = bounds();
    // The content slides left by the button's width and keeps its size. In a 320-point row with a
    // disclosure indicator and an 82-point button it is 287 wide at x -82, so it ends at 205, and
    // the button starts at 238.
    const double shift = deleteButton_ ? deleteButton_->frame().width() : 0;
    const double contentWidth = std::max(0.0, area.width() - accessoryWidth());
    contentView_->setFrame({-shift, 0, contentWidth, area.height()});
    if (backgroundView_)
        backgroundView_->setFrame(area);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(area);
    if (accessoryView_) {
        const gfx::Size size = accessoryView_->frame().size;
        accessoryView_->setFrame({area.width() - cellMargin - size.width - shift, (area.height() - size.height) / 2, size.width, size.height});
    }
    if (deleteButton_) {
        const double width = deleteButton_->frame().width();
        // Placed again from the current bounds, since the row may have been resized while the
        // button shows, and brought above views added after it.
        deleteButton_->setFrame({area.width() - width, 0, width, area.height()});
        bringSubviewToFront(deleteButton_.get());
    }

    const double height = area.height();
    double left = cellMargin;
    // An image view without an image takes no room, so the text starts at the margin.
    if (imageView_ && imageView_->image()) {
        gfx::Size size = imageView_->image()->size();
        // Only images taller than the row are scaled, keeping their proportions: 60 by 88 in a
        // 44-point row becomes 30 by 44, and the text then starts at 15 + 30 + 15 = 60.
        if (size.height > height) {
            size = {size.width * height / size.height, height};
        }
        imageView_->setFrame({cellMargin, (height - size.height) / 2, size.width, size.height});
        left = cellMargin + size.width + cellMargin;
    }
    // Measured inside the content view, which has already moved, so the shift must not be
    // subtracted again.
    const double right = contentWidth - cellMargin;
    const bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_)
            textLabel_->setFrame({left, 0, std::max(0.0, right - left), height});
        break;
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2: {
        double textRight = right;
        if (hasDetail) {
            // The detail takes its full width first and the title gets what is left, less a
            // 5-point gap. With left 15, right 305 and a 100-point detail, the detail starts at
            // 205 and the title is 185 wide.
            const double width = std::min(detailTextLabel_->sizeThatFits({0, 0}).width, std::max(0.0, right - left));
            detailTextLabel_->setFrame({right - width, 0, width, height});
            detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
            textRight = right - width - 5;
        }
        if (textLabel_)
            textLabel_->setFrame({left, 0, std::max(0.0, textRight - left), height});
        break;
    }
    case TableViewCellStyle::Subtitle: {
        const double textHeight = textLabel_ ? textLabel_->sizeThatFits({0, 0}).height : 0;
        const double detailHeight = hasDetail ? detailTextLabel_->sizeThatFits({0, 0}).height : 0;
        // Both lines are centred as one block: heights of 22 and 14 in a 44-point row put the
        // title at 4 and the detail at 26. An empty detail counts as 0, which centres the title
        // alone.
        const double top = (height - textHeight - detailHeight) / 2;
        if (textLabel_)
            textLabel_->setFrame({left, top, std::max(0.0, right - left), textHeight});
        if (detailTextLabel_)
            detailTextLabel_->setFrame({left, top + textHeight, std::max(0.0, right - left), detailHeight});
        break;
    }
    }
    // Labels made while the row was already selected get their highlight here, and a selected
    // background stored during construction is inserted.
    applyHighlight();
}

void TableViewCell::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    const gfx::Rect area = bounds();
    const bool shows = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (shows && !selectedBackgroundView_) {
        painter.setFillColor(selectionGrey);
        painter.fillRect(area);
    }
    if (accessoryView_ || accessoryType_ == TableViewCellAccessoryType::None)
        return;
    const double shift = deleteButton_ ? deleteButton_->frame().width() : 0;
    const double midY = area.height() / 2;
    const double right = area.width() - cellMargin - shift;
    // Keeps the round caps, colours and line widths set for the glyph from reaching later drawing.
    painter.save();
    painter.setLineCap(gfx::LineCap::Round);
    painter.setLineJoin(gfx::LineJoin::Round);
    if (accessoryType_ == TableViewCellAccessoryType::Checkmark) {
        painter.setStrokeColor(tintColor());
        painter.setLineWidth(2);
        painter.beginPath();
        // The mark is 14 points wide and ends at the margin: in a 320-point row it runs from 291
        // to 305, with its low point at 296.
        painter.moveTo({right - 14, midY});
        painter.addLineTo({right - 9, midY + 5});
        painter.addLineTo({right, midY - 6});
        painter.strokePath();
    } else {
        double chevronRight = right;
        if (accessoryType_ != TableViewCellAccessoryType::DisclosureIndicator) {
            painter.setStrokeColor(tintColor());
            painter.setLineWidth(1);
            // With a chevron as well, the circle moves 19 points left, which leaves 12 between it
            // and the 7-point chevron.
            const double circleRight = accessoryType_ == TableViewCellAccessoryType::DetailButton ? right : right - 19;
            painter.strokeEllipse({circleRight - 22, midY - 11, 22, 22});
            painter.setFillColor(tintColor());
            // The stem and the dot of the "i" share the circle's centre line, 11 points in from
            // its right edge.
            painter.fillRect({circleRight - 12, midY - 3, 2, 9});
            painter.fillEllipse({circleRight - 12.5, midY - 7.5, 3, 3});
        }
        if (accessoryType_ != TableViewCellAccessoryType::DetailButton) {
            painter.setStrokeColor(accessoryGrey);
            painter.setLineWidth(2);
            painter.beginPath();
            painter.moveTo({chevronRight - 7, midY - 6.5});
            painter.addLineTo({chevronRight, midY});
            painter.addLineTo({chevronRight - 7, midY + 6.5});
            painter.strokePath();
        }
    }
    painter.restore();
}

void TableViewCell::drawBorder(gfx::Painter& painter)
{
    View::drawBorder(painter);
    if (!separator_.shown)
        return;
    const gfx::Rect area = bounds();
    painter.setFillColor(separator_.color);
    // A half-point line along the bottom edge; insets wider than the row give a zero width, not a
    // negative one.
    painter.fillRect({area.x() + separator_.left, area.maxY() - 0.5,
        std::max(0.0, area.width() - separator_.left - separator_.right), 0.5});
}

void TableViewCell::touchesBegan(const TouchSet& touches, const Event&)
{
    // Keeps the cell alive through the call, as the table's handler may let go of it.
    auto self = sharedView();
    tracking_ = true;
    dragged_ = false;
    if (!touches.empty())
        touchStart_ = (*touches.begin())->locationInView(nullptr);
    if (auto table = tableView())
        table->cellTouchBegan(*this);
}

void TableViewCell::touchesMoved(const TouchSet& touches, const Event&)
{
    if (!tracking_)
        return;
    for (const auto& touch : touches) {
        const auto at = touch->locationInView(nullptr);
        // Once set, this stays set until the next touch begins, so moving back to the start does
        // not make the touch a tap again. Window points are used so that the distance does not
        // change when the cell itself moves.
        dragged_ = dragged_ || std::hypot(at.x - touchStart_.x, at.y - touchStart_.y) >= PanGestureRecognizer::hysteresis;
        // Leaving the row ends the highlight without marking a drag, and coming back does not
        // restore it here.
        if (dragged_ || !bounds().contains(touch->locationInView(this)))
            setHighlighted(false);
    }
}

void TableViewCell::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!tracking_)
        return;
    auto self = sharedView();
    tracking_ = false;
    // The end point is tested as well as the earlier moves, and every lifted touch must pass for
    // the table to hear of a tap inside.
    bool inside = !dragged_;
    for (const auto& touch : touches) {
        const auto at = touch->locationInView(nullptr);
        inside = inside && bounds().contains(touch->locationInView(this))
            && std::hypot(at.x - touchStart_.x, at.y - touchStart_.y) < PanGestureRecognizer::hysteresis;
    }
    if (auto table = tableView())
        table->cellTouchEnded(*this, inside);
}

void TableViewCell::touchesCancelled(const TouchSet&, const Event&)
{
    auto self = sharedView();
    tracking_ = false;
    // Reported as not inside, so a cancelled touch does not count as a tap.
    if (auto table = tableView())
        table->cellTouchEnded(*this, false);
}

std::vector<std::string> TableViewCell::describedState() const
{
    auto state = View::describedState();
    if (selected_)
        state.push_back("selected");
    if (highlighted_)
        state.push_back("highlighted");
    if (deleteButton_)
        state.push_back("delete-confirmation");
    return state;
}

} // namespace ui
