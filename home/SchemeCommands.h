#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

// The own-scheme commands ("tovanapp://" addresses opened from outside). The application
// delegate keeps {"param": command} under "SchemaURLOpen" and posts a notification of that name
// whose user information is that dictionary. A command is "<word>?param=<argument>":
//   videospeech, microinterview  go home, then push the in-app web page of the argument;
//   article                      keep the command for the career-guidance tab and select it;
//   jobdetail, careertalk        go home, then 2.0 s later push the posting or the career talk.
// Each delayed command keeps its own argument. A web argument opens only when it is an http or
// https address.
//
// The home screen owns one, made with itself, and calls viewDidLoad() from its own viewDidLoad:
// that starts observing the notification and handles a command stored before the screen loaded.
//
// Threads: the main thread only.
class SchemeCommands : public std::enable_shared_from_this<SchemeCommands> {
public:
    static constexpr const char* kSchemaURLOpen = "SchemaURLOpen";
    static constexpr const char* kParamSeparator = "?param=";
    static constexpr double kDetailDelaySeconds = 2.0;

    // The words of the commands it runs, as an address names them ("jobdetail").
    static const std::vector<std::string>& commandWords();

    // `homeScreen` gives the navigation stack and the tab frame (it is tab 0).
    static std::shared_ptr<SchemeCommands> create(std::weak_ptr<ui::ViewController> homeScreen);
    ~SchemeCommands();

    void viewDidLoad();
    // Handles one command dictionary {"param": text}; anything else only removes the stored entry.
    void receivedSchemaURLOpenNSNotification(const fnd::Value& command);

    // Selects tab 0 when another tab shows, and pops the home stack to its root.
    void gotoHomeView();
    // Keeps `command` for the career-guidance page, selects tab 1, pops the home stack (deferred
    // to the main queue).
    void gotoSecondView(const fnd::Value& command);

    // The last command split at "?param=".
    const std::vector<std::string>& arrParama() const { return arrParama_; }

    explicit SchemeCommands(std::weak_ptr<ui::ViewController> homeScreen);

private:
    void openWebPage(const std::string& address);
    void partTime(const std::string& jobId);
    void careerTalk(const std::string& careerTalkId);
    void push(std::shared_ptr<ui::ViewController> screen);

    std::weak_ptr<ui::ViewController> homeScreen_;
    std::vector<std::string> arrParama_;
    bool observing_ = false;
};
