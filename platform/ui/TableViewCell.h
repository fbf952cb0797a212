#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;
class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

// One row of a table: a content view holding a text label, a detail label (for the value
// and subtitle styles) and an image view, laid out by the style, an accessory at the right,
// and the backgrounds shown while selected. Cells are reused: a table hands a cell that left
// the screen back to its data source through dequeue, after prepareForReuse. Main thread only.
class TableViewCell : public View {
public:
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
        std::optional<std::string> reuseIdentifier = std::nullopt);
    TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    explicit TableViewCell(const gfx::Rect& frame = {});
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }

    // Made on first use, inside the content view.
    const std::shared_ptr<Label>& textLabel();
    // Nothing for the default style.
    std::shared_ptr<Label> detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();
    // Where a cell's own subviews go; it narrows for the accessory and the delete button.
    const std::shared_ptr<View>& contentView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown in place of the accessory type.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    // Behind the content; the selected one replaces it while the cell is selected or
    // highlighted. Without a selected background a grey one shows (unless the selection
    // style is None).
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    // True while a swipe shows the delete button.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The delete button while it shows.
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

    void layoutSubviews() override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    std::vector<std::string> describedState() const override;

protected:
    void drawBorder(gfx::Painter& painter) override;

private:
    friend class TableView;

    struct Separator {
        bool shown = false;
        gfx::Color color;
        double left = 0;
        double right = 0;
    };

    void setUp();
    std::shared_ptr<TableView> tableView() const;
    void showDeleteConfirmation(const std::string& title, std::function<void()> onDelete);
    void hideDeleteConfirmation();
    void applyHighlight();
    double accessoryWidth() const;

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    // Where the touch came down, in window points; a touch moved past the tap slop from there is
    // a drag, never a tap on the row.
    gfx::Point touchStart_;
    bool dragged_ = false;
    std::shared_ptr<Button> deleteButton_;
    Separator separator_;
    std::weak_ptr<TableView> table_;
};

} // namespace ui
