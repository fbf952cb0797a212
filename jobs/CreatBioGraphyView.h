#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}

class CreatBioGraphyDeleget;

// The no-resume pop-up: the title "提示", a message and two buttons, cancel (dismisses the
// pop-up window) and confirm (tells the delegate). Its height follows the message.
// Main thread only.
class CreatBioGraphyView : public ui::View {
public:
    static constexpr double kWidth = 240;
    static constexpr const char* kNoResumeText = "你还未创建简历,请创建简历后在投递";

    static std::shared_ptr<CreatBioGraphyView> create();
    CreatBioGraphyView();

    const std::shared_ptr<ui::Label>& lableTitle() const { return lableTitle_; }
    const std::shared_ptr<ui::Button>& btnCancel() const { return btnCancel_; }
    const std::shared_ptr<ui::Button>& btnEnter() const { return btnEnter_; }
    std::shared_ptr<CreatBioGraphyDeleget> creatBioDeleget() const { return creatBioDeleget_.lock(); }
    void setCreatBioDeleget(std::weak_ptr<CreatBioGraphyDeleget> delegate) { creatBioDeleget_ = std::move(delegate); }

    // The message and the titles of the two buttons.
    void setTitleLableCanCelStrEnter(const std::string& message, const std::string& cancel, const std::string& enter);

    virtual void cancel();
    virtual void btnEnterClicked();

    std::string className() const override { return "CreatBioGraphyView"; }

protected:
    // Builds the content; called once, right after construction.
    void build();

private:
    void layOut();

    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> lableTitle_;
    std::shared_ptr<ui::Button> btnCancel_;
    std::shared_ptr<ui::Button> btnEnter_;
    std::weak_ptr<CreatBioGraphyDeleget> creatBioDeleget_;
};
