/*
 * Shows one input in a one-row table and hands its text to a delegate. The opener sets the type,
 * length and starting text before the view loads; viewDidLoad sets up the bar and the table, and
 * the table's request for its row creates the field or the box. Starting to edit fills in the
 * opener's text, each change is cut to the limit and switches the save item, and save reports the
 * text before closing. usesTextView picks the input throughout, so the type must not change once
 * the row exists.
 */
#include "views/CommonInputViewController.h"

#include "core/Common.h"
#include "core/Skin.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "views/InputViewController.h"

namespace {

gfx::Color screenBackground()
{
    return gfx::Color::fromRgb255(248, 248, 248);
}

double commonInputScreenWidth()
{
    return fnd::Device::current().screenSize().width;
}

} // namespace

// The screen passes shared pointers to itself as delegate and data source, so it has to be owned
// by a shared_ptr, as it is here.
std::shared_ptr<CommonInputViewController> CommonInputViewController::initWithTitle(std::string title)
{
    return std::make_shared<CommonInputViewController>(std::move(title));
}

CommonInputViewController::CommonInputViewController(std::string title)
    : title_(std::move(title))
{
}

void CommonInputViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(title_);
    view()->setBackgroundColor(screenBackground());

    initRightNavBtm();
    setRightNavBtmTitle("保存");
    // The screen keeps this item in cancelItem_. A strong pointer in its callback would form a
    // cycle, and the screen would never be freed.
    std::weak_ptr<CommonInputViewController> weakSelf
        = std::static_pointer_cast<CommonInputViewController>(sharedController());
    cancelItem_ = ui::BarButtonItem::create(std::string("取消"), ui::BarButtonItemStyle::Plain, weakSelf,
        [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock())
                self->leftNavItemClicked();
        });
    const bool white = Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
    cancelItem_->setTitleTextAttributes({ white ? gfx::Color::white() : gfx::Color::black(), gfx::Font::helvetica(16) });
    navigationItem().setLeftBarButtonItem(cancelItem_);
    styleNavigationBar();

    // The bar is translucent: from system 7 on the content starts below it.
    gfx::Rect listFrame = view()->bounds();
    // A view of 320 by 480 gives a list 416 high that starts at 64.
    if (fnd::Device::current().systemVersionNumber() >= 7)
        listFrame = { 0, 64, listFrame.width(), listFrame.height() - 64 };
    auto list = ui::TableView::create(listFrame, ui::TableViewStyle::Grouped);
    list->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto self = sharedBase();
    list->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    list->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    list->setBackgroundColor(screenBackground());
    list->setTableFooterView(ui::View::create());
    view()->addSubview(list);
    setTable(list);
    // Until editing begins, as after it: saving needs text.
    updateSaveItem();
}

// Runs at load and at each appearance. Without a navigation controller it does nothing, so a call
// at load may have no effect. The status bar belongs to the whole application and is touched only
// when the palette's bar text is not white.
void CommonInputViewController::styleNavigationBar()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto skin = Skin::storedSkin();
    const SkinPalette& palette = skin ? Skin::palette(*skin) : Skin::defaultPalette();
    Skin::styleNavigationBar(*navigation->navigationBar(), palette);
    if (!palette.barTextIsWhite)
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
}

void CommonInputViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    styleNavigationBar();
}

void CommonInputViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The keyboard opens with the screen, also when the row was made before the window had it.
    if (usesTextView() ? textView_ && !textView_->isFirstResponder() : textField_ && !textField_->isFirstResponder()) {
        if (usesTextView())
            textView_->becomeFirstResponder();
        else
            textField_->becomeFirstResponder();
    }
}

int CommonInputViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 1;
}

int CommonInputViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

// The same constants give the input its height, so the input fills its row.
double CommonInputViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return usesTextView() ? kBoxRowHeight : kFieldRowHeight;
}

double CommonInputViewController::tableViewHeightForHeaderInSection(ui::TableView&, int)
{
    return kHeaderHeight;
}

std::shared_ptr<ui::TableViewCell> CommonInputViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
    const ui::IndexPath&)
{
    // The one cell is kept for the screen's life. Building another on a reload would replace the
    // input and lose the typed text.
    if (cell_)
        return cell_;
    cell_ = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string("CommonInputCell"));
    cell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The input starts at 10, so on a screen 320 wide it is 305 wide and ends 5 short of the right
    // edge.
    const double inputWidth = commonInputScreenWidth() - 15;
    if (usesTextView()) {
        textView_ = ui::TextView::create({ 10, 0, inputWidth, kBoxRowHeight });
        textView_->setBackgroundColor(gfx::Color::white());
        textView_->setFont(gfx::Font::helvetica(16));
        textView_->setScrollEnabled(false);
        textView_->setDelegate(std::static_pointer_cast<CommonInputViewController>(sharedController()));
        cell_->contentView()->addSubview(textView_);
        // Comes after setDelegate, because the start of editing is reported to the delegate and
        // that is where the opener's text is filled in.
        textView_->becomeFirstResponder();
    } else {
        textField_ = ui::TextField::create({ 10, 0, inputWidth, kFieldRowHeight });
        textField_->setBackgroundColor(gfx::Color::clear());
        textField_->setBorderStyle(ui::TextBorderStyle::None);
        textField_->setFont(gfx::Font::helvetica(16));
        textField_->setReturnKeyType(ui::ReturnKeyType::Done);
        // The return key is off while the field is empty, in line with save, which ignores an
        // empty text.
        textField_->setEnablesReturnKeyAutomatically(true);
        textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        textField_->setDelegate(std::static_pointer_cast<CommonInputViewController>(sharedController()));
        // The field belongs to the screen and holds this callback, so the callback keeps only a
        // weak pointer. The box needs no target: its changes arrive through textViewDidChange.
        std::weak_ptr<CommonInputViewController> weakSelf
            = std::static_pointer_cast<CommonInputViewController>(sharedController());
        textField_->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->eventEditingChange();
        }, ui::ControlEvent::EditingChanged);
        cell_->contentView()->addSubview(textField_);
        textField_->becomeFirstResponder();
    }
    return cell_;
}

// Gives an empty text until the table has asked for its row, so the save item starts out disabled.
std::string CommonInputViewController::activeText() const
{
    if (usesTextView())
        return textView_ ? textView_->text() : std::string();
    return textField_ ? textField_->text() : std::string();
}

// Has to run after each change of the text, including those made here with setText, so that the
// item never depends on setText reporting a change.
void CommonInputViewController::updateSaveItem()
{
    if (const auto& item = rightNavItem())
        item->setEnabled(!activeText().empty());
}

void CommonInputViewController::beganEditing()
{
    // The opener's text goes in once; editing again later keeps what the user typed.
    if (!filled_ && !inputText_.empty()) {
        // A negative length counts as 0; cast directly to size_t it would become a huge number and
        // lift the limit. The length is 0 until the opener sets it, which leaves no room for text,
        // so a positive one is needed.
        const std::string initial = InputViewController::cutToWholeCharacters(inputText_,
            static_cast<std::size_t>(std::max(0L, inputTextLength_)));
        if (usesTextView())
            textView_->setText(initial);
        else
            textField_->setText(initial);
    }
    // Set even when there was nothing to fill in, so an inputText given after the first editing
    // does not replace what the user typed.
    filled_ = true;
    updateSaveItem();
}

void CommonInputViewController::textFieldDidBeginEditing(ui::TextField&)
{
    beganEditing();
}

void CommonInputViewController::textViewDidBeginEditing(ui::TextView&)
{
    beganEditing();
}

void CommonInputViewController::eventEditingChange()
{
    const auto limit = static_cast<std::size_t>(std::max(0L, inputTextLength_));
    // Marked text is still being composed by an input method, and cutting it would disturb the
    // composition. Length is counted in UTF-16 units: four letters and one emoji of two units make
    // 6, over a limit of 5.
    if (!textField_->markedTextRange() && fnd::utf16Length(textField_->text()) > limit)
        textField_->setText(InputViewController::cutToWholeCharacters(textField_->text(), limit));
    updateSaveItem();
}

// Refusing a lone line break makes the Return key do nothing in the box. A longer pasted text with
// breaks in it passes here and is joined in textViewDidChange.
bool CommonInputViewController::textViewShouldChangeTextInRange(ui::TextView&, ui::TextRange,
    const std::string& replacement)
{
    return replacement != "\n";
}

void CommonInputViewController::textViewDidChange(ui::TextView& textView)
{
    // While text is being composed only the save item is updated; joining and cutting wait for a
    // change that arrives with no marked text.
    if (textView.markedTextRange()) {
        updateSaveItem();
        return;
    }
    std::string text = textView.text();
    // A pasted text keeps to one paragraph too.
    const bool hadBreaks = text.find_first_of("\r\n") != std::string::npos;
    // Breaks are removed without a space in their place: "ab\r\ncd" becomes "abcd".
    if (hadBreaks)
        text = fnd::replaceAll(fnd::replaceAll(text, "\r", ""), "\n", "");
    // Measured after the breaks are gone, so they use up none of the limit: with a limit of 4,
    // "ab\r\ncd" keeps all four letters.
    const auto limit = static_cast<std::size_t>(std::max(0L, inputTextLength_));
    // A text that had breaks is written back even when it is short enough, since the box still
    // shows them. Otherwise a text within the limit is left alone.
    if (hadBreaks || fnd::utf16Length(text) > limit)
        textView.setText(InputViewController::cutToWholeCharacters(text, limit));
    updateSaveItem();
}

// With an empty field save returns at once and the screen stays open.
bool CommonInputViewController::textFieldShouldReturn(ui::TextField&)
{
    save();
    return true;
}

void CommonInputViewController::rightNavItemClicked()
{
    save();
}

void CommonInputViewController::save()
{
    const std::string text = activeText();
    if (text.empty())
        return;
    // The delegate is held weakly. If the opener is gone the text is dropped and the screen still
    // closes; otherwise the receiver is called while the screen is still up.
    if (auto receiver = delegate())
        receiver->getInputTextWithIndex(text, itemIndex_);
    closeScreen();
}

void CommonInputViewController::leftNavItemClicked()
{
    closeScreen();
}

// Shared by saving and cancelling. At most one input exists, and neither does before the row is
// built, hence both checks. Giving up first responder puts the keyboard away before the dismissal
// starts.
void CommonInputViewController::closeScreen()
{
    if (textView_)
        textView_->resignFirstResponder();
    if (textField_)
        textField_->resignFirstResponder();
    dismissViewController(true);
}
