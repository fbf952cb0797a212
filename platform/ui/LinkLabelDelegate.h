#pragma once

#include <string>

namespace ui {

class LinkLabel;

// Told which link of a link label a person tapped.
class LinkLabelDelegate {
public:
    virtual ~LinkLabelDelegate() = default;

    virtual void linkLabelDidSelectLink(LinkLabel&, const std::string& /*address*/) { }
};

} // namespace ui
