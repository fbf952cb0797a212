#pragma once

namespace ui {

class PickerView;

// Tells a picker how many wheels it has and how many rows each holds.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;

    virtual int numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

} // namespace ui
