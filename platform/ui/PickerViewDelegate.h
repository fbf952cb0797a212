#pragma once

#include <string>

namespace ui {

class PickerView;

// Gives a picker's rows their titles and sizes and hears of a person's choices. Every
// method is optional.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;

    virtual std::string pickerViewTitleForRow(PickerView&, int /*row*/, int /*component*/) { return {}; }
    // A person turned a wheel to the row.
    virtual void pickerViewDidSelectRow(PickerView&, int /*row*/, int /*component*/) { }
    // 0 shares the width equally.
    virtual double pickerViewWidthForComponent(PickerView&, int /*component*/) { return 0; }
    // 0 is the platform's row height.
    virtual double pickerViewRowHeightForComponent(PickerView&, int /*component*/) { return 0; }
};

} // namespace ui
