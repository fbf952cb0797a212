/*
 * Builds a table row whose picture, text and arrow are fixed, so it can be reused without being
 * filled again.
 */
#include "account/ModifyListCell.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<ModifyListCell> ModifyListCell::create()
{
    auto cell = std::make_shared<ModifyListCell>();
    // Runs once a shared pointer owns the cell; a cell constructed without create() stays blank.
    cell->build();
    return cell;
}

ModifyListCell::ModifyListCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::string(kIdentifier))
{
}

void ModifyListCell::build()
{
    imageView()->setImage(Common::packagePicture("ico_input_code"));
    textLabel()->setText("修改密码");
    textLabel()->setFont(gfx::Font::helvetica(15));
    textLabel()->setTextColor(gfx::Color::black());
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}
