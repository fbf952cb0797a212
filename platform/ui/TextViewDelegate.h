#pragma once

#include "platform/ui/TextInput.h"

#include <string>

namespace ui {

class TextView;

// Asked and told about a text view's editing. Every method is optional.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) { }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) { }
    // Before a key press replaces `range` (UTF-16 units) of the text with `replacement`
    // (a line break for the return key).
    virtual bool textViewShouldChangeTextInRange(TextView&, TextRange /*range*/, const std::string& /*replacement*/)
    {
        return true;
    }
    // After every change a person made (composition included); not for text set from code.
    virtual void textViewDidChange(TextView&) { }
};

} // namespace ui
