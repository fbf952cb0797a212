#pragma once

#include "platform/services/SharePost.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {

class Button;

// The composer the social-sharing component presents for a direct post: the platform, the text,
// the picture and the link, with "发送" (the post goes out, code 200) and "取消" (it does not).
// Either button ends the component's waiting post. Main thread only.
class ShareComposerController : public ViewController {
public:
    static std::shared_ptr<ShareComposerController> create(svc::SharePost post);
    explicit ShareComposerController(svc::SharePost post);

    const svc::SharePost& post() const { return post_; }
    void loadView() override;

    // Makes the component present this composer for its posts (done once by the application).
    static void install();
    // The composer on the screen now; nothing when none shows.
    static std::shared_ptr<ShareComposerController> visibleComposer();

private:
    svc::SharePost post_;
};

} // namespace ui
