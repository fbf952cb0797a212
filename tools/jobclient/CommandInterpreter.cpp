#include "tools/jobclient/CommandInterpreter.h"

#include "app/AppDelegate.h"
#include "core/AppConfig.h"
#include "home/OutsideAddress.h"
#include "home/SchemeCommands.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/net/TransferWorker.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/WebView.h"
#include "platform/web/RemotePage.h"
#include "tools/jobclient/OutsideWorld.h"
#include "tools/jobclient/ProgramOptions.h"
#include "tools/jobclient/ScreenReader.h"
#include "tools/sample-service/HostileReplies.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

std::string_view trimmed(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A text argument may be quoted, so that "#3" or "10,20" are read as texts.
std::pair<std::string, bool> textArgument(std::string_view argument)
{
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        return { std::string(argument.substr(1, argument.size() - 2)), true };
    return { std::string(argument), false };
}

std::optional<int> integer(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<gfx::Point> point(std::string_view text)
{
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto x = ProgramOptions::decimal(text.substr(0, comma));
    auto y = ProgramOptions::decimal(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return gfx::Point { *x, *y };
}

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// An address as the log shows it: a page address carries the session ticket in its query.
std::string addressInQuotes(std::string_view address)
{
    return inQuotes(fnd::addressForTheLog(address));
}

// " (…)", naming what leads out of the front screen; nothing when it shows no way.
std::string wayOutHint(bool withBack)
{
    auto way = ScreenReader::wayOut(withBack);
    return way.empty() ? std::string() : " (" + way + ")";
}

// " (…)", naming how a picture alone over the screen or a pop-up over its dimmed screen goes,
// as `back` and `tab` name it there; nothing when neither shows.
std::string overlayHint()
{
    if (ScreenReader::pictureViewer())
        return wayOutHint(false);
    auto popUp = ScreenReader::popUpWayOut();
    return popUp.empty() ? std::string() : " (" + popUp + ")";
}

// "`alert A` or `alert B`".
std::string alertWays(const std::vector<std::string>& titles)
{
    std::string listed;
    for (std::size_t index = 0; index < titles.size(); ++index)
        listed += std::string(index == 0 ? "" : index + 1 == titles.size() ? " or " : ", ") + "`alert " + titles[index] + "`";
    return listed;
}

} // namespace

CommandInterpreter::CommandInterpreter(std::ostream& out, std::ostream& err)
    : out_(out)
    , err_(err)
{
}

namespace {

// The most a failure's line takes: it repeats what a script or a screen gave it, which may be long.
constexpr std::size_t kFailureLineBytes = 4096;

} // namespace

// A failure repeats words of the script and the screen on the log's stream: each stays one line,
// its control characters escaped, so that none moves the terminal's cursor or forges a line.
CommandInterpreter::Status CommandInterpreter::fail(const std::string& message)
{
    ++failures_;
    err_ << "line " << lineNumber_ << ": " << fnd::oneLogLine(message, kFailureLineBytes) << "\n";
    return Status::Failed;
}

CommandInterpreter::Status CommandInterpreter::usage(const std::string& message)
{
    ++usageErrors_;
    err_ << "line " << lineNumber_ << ": " << fnd::oneLogLine(message, kFailureLineBytes) << "\n";
    return Status::UsageError;
}

namespace {

// Nothing under way could change the screen: no worker item, exchange or posted task (looked at
// in the order work moves between them), and no screen a perform will push.
bool nothingUnderWay()
{
    return !web::RemotePage::workUnderWay() && fnd::DispatchQueue::workerItemCount() == 0 && net::TransferWorker::sharedActiveCount() == 0
        && !fnd::RunLoop::main().hasPostedTasks() && !fnd::RunLoop::main().hasScreenChangePending();
}

} // namespace

void CommandInterpreter::settle()
{
    auto& loop = fnd::RunLoop::main();
    const auto& clock = fnd::Clock::current();
    if (settleSeconds_ <= 0) {
        loop.runUntilIdle();
        return;
    }
    if (clock.isVirtual()) {
        loop.runFor(settleSeconds_);
        return;
    }
    // The settling time lets replies and animations finish; once nothing is under way and no
    // timer falls within it, the rest of it would change nothing.
    const double end = clock.monotonic() + settleSeconds_;
    auto settled = [&loop, end] { return nothingUnderWay() && loop.nextFireTime() > end; };
    for (double now = clock.monotonic(); now < end; now = clock.monotonic()) {
        // Looked at as each piece of work lands, not once a slice of the loop has passed: the
        // answer comes as the work ends, not on the next 10 ms.
        loop.runUntil([&] { return settled() || stopped(); }, std::min(0.01, end - now));
        if (stopped())
            return;
        if (settled()) {
            loop.runUntilIdle();
            if (nothingUnderWay())
                return;
        }
    }
}

void CommandInterpreter::runFor(double seconds)
{
    auto& loop = fnd::RunLoop::main();
    const auto& clock = fnd::Clock::current();
    if (clock.isVirtual() || !stopCheck_) {
        loop.runFor(seconds);
        return;
    }
    // Asleep until the loop has work: its own timers, posted tasks (a stop posts one), and this
    // wait's end.
    const double end = clock.monotonic() + seconds;
    auto ends = fnd::Timer::scheduled(std::max(0.0, seconds), false, [](fnd::Timer&) {});
    for (loop.runUntilIdle(); !stopped() && clock.monotonic() < end; loop.runUntilIdle())
        loop.waitForWork();
    ends->invalidate();
}

int CommandInterpreter::run(const std::function<std::optional<std::string>()>& nextLine, bool stopOnUsageError)
{
    while (!stopped()) {
        auto line = nextLine();
        if (!line)
            break;
        auto status = execute(*line);
        if (status == Status::Quit)
            break;
        if (status == Status::UsageError && stopOnUsageError)
            break;
    }
    if (usageErrors_ > 0)
        return 2;
    return failures_ > 0 ? 1 : 0;
}

const std::vector<CommandInterpreter::Command>& CommandInterpreter::commands()
{
    using I = CommandInterpreter;
    using A = std::string_view;
    static const std::vector<Command> table = {
        { "texts", "", "the texts a person reads: the front screen first, top to bottom", [](I& i, A) { return i.texts(); } },
        { "show", "", "the screen as a tree of views (class, frame, tag, text, label, state)", [](I& i, A) { return i.show(); } },
        { "tap", "TEXT|#TAG|X,Y", "a tap on the control showing TEXT (its text, placeholder or label), a tag or a point",
          [](I& i, A a) { return i.tap(a); } },
        { "longpress", "TEXT|X,Y SECONDS", "a finger held there", [](I& i, A a) { return i.longPress(a); } },
        { "swipe", "left|right|up|down", "a finger drawn across the screen's centre", [](I& i, A a) { return i.swipe(a); } },
        { "scroll", "DX,DY|until TEXT",
          "the scroll view under the screen's centre, by DX,DY points, or until a view showing TEXT (its text, "
          "placeholder or label) or a web page's line holding it is wholly in sight",
          [](I& i, A a) { return i.scroll(a); } },
        { "pull", "[down]", "the list's pull-up footer (the next page), or its pull-down header",
          [](I& i, A a) { return i.pull(a); } },
        { "turn", "TEXT", "turns a wheel of the front picker to the row showing TEXT", [](I& i, A a) { return i.turn(a); } },
        { "type", "TEXT", "typing into the field that has the keyboard", [](I& i, A a) { return i.type(a); } },
        { "delete", "[COUNT]", "the keyboard's backspace, once or COUNT times", [](I& i, A a) { return i.deleteCommand(a); } },
        { "return", "", "the keyboard's return key", [](I& i, A) { return i.pressReturn(); } },
        { "back", "", "the navigation bar's back button", [](I& i, A) { return i.back(); } },
        { "tab", "N", "a tap on tab N, from 0", [](I& i, A a) { return i.tab(a); } },
        { "alert", "BUTTON", "a button of the shown alert or action sheet", [](I& i, A a) { return i.alert(a); } },
        { "link", "TEXT", "a tap on the link of that text in the front web page", [](I& i, A a) { return i.link(a); } },
        { "pick", "FILE|cancel", "the shown picture chooser picks the picture or movie file, or is given up",
          [](I& i, A a) { return i.pick(a); } },
        { "wait", "SECONDS|idle",
          "runs the application that long, or until the replies are in (at most 15 s of quiet waiting)",
          [](I& i, A a) { return i.wait(a); } },
        { "shot", "FILE.png", "a screenshot of the whole screen", [](I& i, A a) { return i.shot(a); } },
        { "draw", "", "draws the screen once, as the display does: a program timing what a person sees reads up to it",
          [](I& i, A) { return i.draw(); } },
        { "open", "URL", "the system opens the address in the application", [](I& i, A a) { return i.open(a); } },
        { "push", "JSON", "a push notification with that payload", [](I& i, A a) { return i.push(a); } },
        { "locate", "LAT,LNG", "the device moves there", [](I& i, A a) { return i.locate(a); } },
        { "deny-location", "", "location is refused", [](I& i, A) { return i.denyLocation(); } },
        { "network", "wifi|cellular|none", "the device's network", [](I& i, A a) { return i.network(a); } },
        { "rotate", "left|right|portrait", "the phone is turned on its side (home button left or right) or upright",
          [](I& i, A a) { return i.rotate(a); } },
        { "service", "off|on|hostile MODE [METHOD]",
          "with --demo: the sample service fails every request, answers again, or bends its replies' data "
          "(MODE none ends it)",
          [](I& i, A a) { return i.service(a); } },
        { "background", "", "the application goes to the background", [](I& i, A) { return i.background(); } },
        { "foreground", "", "the application comes back", [](I& i, A) { return i.foreground(); } },
        { "expect", "TEXT", "fails unless a visible text holds TEXT", [](I& i, A a) { return i.expect(a, true); } },
        { "expect-not", "TEXT", "fails if a visible text holds TEXT", [](I& i, A a) { return i.expect(a, false); } },
        { "wait-for", "TEXT",
          "runs the application until a visible text holds TEXT (a toast, a late reply); fails after 180 s",
          [](I& i, A a) { return i.waitForText(a, true); } },
        { "wait-gone", "TEXT", "runs the application until no visible text holds TEXT; fails after 180 s",
          [](I& i, A a) { return i.waitForText(a, false); } },
        { "echo", "[TEXT]", "prints TEXT: a program driving jobclient through a pipe reads up to it",
          [](I& i, A a) { return i.echo(a); } },
        { "help", "", "lists the commands", [](I& i, A) { return i.help(); } },
        { "quit", "", "ends the program", [](I&, A) { return Status::Quit; } },
    };
    return table;
}

// The help of wait-for, wait-gone and wait names these.
static_assert(CommandInterpreter::kLastGuardSeconds == 180 && CommandInterpreter::kIdleLimitSeconds == 15);

CommandInterpreter::Status CommandInterpreter::help()
{
    out_ << helpText();
    out_.flush();
    return Status::Ran;
}

std::string CommandInterpreter::helpText()
{
    std::string text = "Commands (one a line; '#' starts a comment):\n";
    for (const auto& command : commands()) {
        std::string head = "  " + std::string(command.name);
        if (*command.syntax)
            head += " " + std::string(command.syntax);
        head.resize(std::max<std::size_t>(head.size() + 1, 32), ' ');
        text += head + command.help + "\n";
    }
    return text;
}

CommandInterpreter::Status CommandInterpreter::execute(std::string_view line)
{
    ++lineNumber_;
    line = trimmed(line);
    if (line.empty() || line.front() == '#')
        return Status::Ran;
    auto space = line.find_first_of(" \t");
    std::string_view name = line.substr(0, space);
    std::string_view argument = space == std::string_view::npos ? std::string_view() : trimmed(line.substr(space));
    for (const auto& command : commands()) {
        if (name != command.name)
            continue;
        const bool takesArgument = *command.syntax != '\0';
        if (command.syntax[0] != '[') {
            if (takesArgument && argument.empty())
                return usage(std::string(name) + " needs " + command.syntax);
            if (!takesArgument && !argument.empty())
                return usage(std::string(name) + " takes no argument");
        }
        return command.run(*this, argument);
    }
    return usage("unknown command " + inQuotes(name) + " (help lists them)");
}

CommandInterpreter::Status CommandInterpreter::deleteCommand(std::string_view argument)
{
    if (argument.empty())
        return deleteBackward(1);
    auto count = integer(argument);
    if (!count || *count < 1)
        return usage("delete takes a count of characters, 1 or more");
    return deleteBackward(*count);
}

CommandInterpreter::Status CommandInterpreter::show()
{
    ui::Application::shared().layoutWindows();
    out_ << ui::ViewQuery::describeScreen();
    out_.flush();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::texts()
{
    // The guide's words are in its pictures: say what shows and how it is passed.
    if (auto guide = ScreenReader::guide()) {
        out_ << "(the first-run guide shows, page " << guide->page + 1 << " of " << guide->pages << ": ";
        if (guide->page + 1 < guide->pages)
            out_ << "`swipe left` turns to the next page; on the last, `tap 160,300` closes it)\n";
        else
            out_ << "`tap 160,300` closes it)\n";
    }
    // A picture alone over the screen has no words either.
    if (auto viewer = ScreenReader::pictureViewer())
        out_ << "(a picture shows alone over the whole screen: `tap " << std::lround(viewer->x) << ","
             << std::lround(viewer->y) << "` closes it)\n";
    for (const auto& text : ScreenReader::texts())
        out_ << text << "\n";
    out_.flush();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::tap(std::string_view argument)
{
    auto [text, wasQuoted] = textArgument(argument);
    std::optional<gfx::Point> at;
    std::shared_ptr<ui::View> control;
    bool throughText = false;
    std::string what;
    if (!wasQuoted && text.size() > 1 && text.front() == '#' && integer(std::string_view(text).substr(1))) {
        auto shown = ScreenReader::findByTag(*integer(std::string_view(text).substr(1)));
        if (!shown)
            return fail("tap: no visible view has the tag " + text.substr(1));
        control = shown->view;
        what = "the view tagged " + text.substr(1);
    } else if (auto given = wasQuoted ? std::nullopt : point(text)) {
        at = given;
        std::ostringstream described;
        described << "the point " << given->x << "," << given->y;
        what = described.str();
    } else {
        auto found = ScreenReader::findTapTarget(text);
        if (!found.ambiguous.empty()) {
            std::ostringstream listed;
            listed << "tap: " << found.ambiguous.size() << " controls show " << inQuotes(text) << ", tap one by its point:";
            for (const auto& shown : found.ambiguous) {
                auto centre = shown.screenRect.center();
                listed << " " << shown.view->className() << " at " << std::lround(centre.x) << "," << std::lround(centre.y)
                       << ";";
            }
            auto message = listed.str();
            message.pop_back();
            return fail(message);
        }
        if (!found.target) {
            // A page's words are no views: its links are followed by `link`.
            if (auto page = ScreenReader::pageShowing(text)) {
                const auto pageLinks = page->links();
                const bool isLink = std::any_of(pageLinks.begin(), pageLinks.end(),
                                                [&](const ui::WebView::Link& link) { return link.text == text; });
                if (isLink)
                    return fail("tap: " + inQuotes(text) + " is a link of the shown web page: `link " + text + "` follows it");
                const auto links = ScreenReader::pageLinks(6);
                return fail("tap: " + inQuotes(text) + " is text of the shown web page, which takes taps only on its links"
                            + (links.empty() ? std::string(" (it has none)") : " (" + links + ")"));
            }
            const auto note = ScreenReader::buttonlessAlertShows() ? "; " + ScreenReader::modalBox() : std::string();
            return fail("tap: no visible view shows " + inQuotes(text) + " (as its text, placeholder or label)" + note
                        + overlayHint());
        }
        control = found.target->view;
        what = inQuotes(text);
    }
    if (control) {
        // A tap by text or tag lands on that control or does not happen: a finger put on a
        // covered control touches the cover.
        auto landing = ui::Driver::landingOn(*control);
        if (!landing.point && landing.cover && ScreenReader::isCaptionOf(*control, landing.cover))
            landing.point = ui::Driver::screenCenter(*control);
        if (!landing.point) {
            settle();
            if (!landing.cover)
                return fail("tap: nothing on the screen takes a touch at " + what);
            // A note without buttons says nothing of how it goes: it goes by itself.
            const auto cover = ScreenReader::describeCover(*landing.cover, *control);
            // A cover that names how it goes needs no other word on it.
            const auto note = ScreenReader::buttonlessAlertShows() ? " (" + ScreenReader::modalBox() + ")"
                : cover.find("` closes it") != std::string::npos           ? std::string()
                                                                             : overlayHint();
            return fail("tap: " + what + " is covered by " + cover + note + "; nothing was tapped");
        }
        at = landing.point;
        throughText = landing.through;
        // A text or tag names what a person means to work: a plain text or heading there (no
        // control, no row) would take the finger and do nothing.
        if (!ScreenReader::takesTapAt(*at)) {
            settle();
            const auto panel = ScreenReader::panelAt(*at);
            return fail("tap: nothing that takes a touch lies under " + what + " (no control, row or field there)"
                        + (panel.empty() ? std::string() : "; it lies on " + panel) + "; nothing was tapped");
        }
    }
    if (control) {
        const auto before = ui::ViewQuery::describeScreen();
        const auto taker = ScreenReader::describeTaker(*at);
        const auto disabled = ScreenReader::disabledTakerAt(*at);
        auto hit = ui::Driver::tapAt(*at);
        settle();
        if (!hit)
            return fail("tap: nothing on the screen takes a touch at " + what);
        const bool unchanged = ui::ViewQuery::describeScreen() == before;
        // A button that waits for one of the choices beside it (a resume to apply with) does
        // nothing until one is chosen: say so rather than report a tap that changed nothing.
        const auto choices = ScreenReader::unchosenChoices(*control);
        if (unchanged && !disabled.empty() && choices.empty())
            return fail("tap: " + what + " is disabled (a " + disabled + "); the tap did nothing");
        // A text that is no control of its own (a heading over a row) is tapped through to what
        // lies under it; when that does nothing with the tap, the tap did nothing a person meant.
        if (throughText && unchanged)
            return fail("tap: " + what + " takes no touch of its own; the tap went through it to " + taker
                        + ", which did nothing with it");
        if (unchanged && !choices.empty()) {
            std::string listed;
            for (std::size_t index = 0; index < choices.size() && index < 4; ++index)
                listed += std::string(index == 0 ? "" : " or ") + "`tap " + choices[index] + "`";
            const auto heading = ScreenReader::headingBeside(*control);
            return fail("tap: " + what + " did nothing: none of the choices beside it is chosen"
                        + (heading.empty() ? std::string() : " (" + inQuotes(heading) + ")") + "; choose one first: " + listed);
        }
        return Status::Ran;
    }
    // A finger lands on the screen or nowhere.
    if (const auto screen = ui::Screen::main().orientedBounds(); !screen.contains(*at)) {
        return fail("tap: " + what + " lies off the screen, which is " + std::to_string(std::lround(screen.width())) + " × "
                    + std::to_string(std::lround(screen.height())) + " points (x from 0 to "
                    + std::to_string(std::lround(screen.width()) - 1) + ", y from 0 to "
                    + std::to_string(std::lround(screen.height()) - 1) + "); nothing was tapped" + wayOutHint(true));
    }
    // An alert or action sheet takes every touch outside it and does nothing with it.
    if (auto box = ScreenReader::modalBox(); !box.empty() && !ScreenReader::onModalBox(*at))
        return fail("tap: " + box + "; a tap at " + what + " outside it does nothing; nothing was tapped");
    const bool taken = ScreenReader::takesTapAt(*at);
    const auto disabled = ScreenReader::disabledTakerAt(*at);
    const auto before = ui::ViewQuery::describeScreen();
    auto hit = ui::Driver::tapAt(*at);
    settle();
    if (!hit)
        return fail("tap: nothing on the screen takes a touch at " + what + wayOutHint(true));
    if (!disabled.empty() && ui::ViewQuery::describeScreen() == before)
        return fail("tap: " + what + " lies on a disabled " + disabled + "; the tap did nothing");
    // A view that takes touches in its own way (a pop-up's veil that closes it) shows it did.
    if (!taken && ui::ViewQuery::describeScreen() == before) {
        const auto panel = ScreenReader::panelAt(*at);
        return fail("tap: nothing at " + what + " takes a touch (no control, row or field there) and nothing changed"
                    + (panel.empty() ? wayOutHint(true) : "; it lies on " + panel));
    }
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::longPress(std::string_view argument)
{
    auto space = argument.find_last_of(" \t");
    if (space == std::string_view::npos)
        return usage("longpress needs a text and seconds");
    auto seconds = ProgramOptions::seconds(argument.substr(space + 1));
    if (!seconds)
        return usage("longpress needs seconds after the text");
    auto [text, wasQuoted] = textArgument(trimmed(argument.substr(0, space)));
    std::optional<gfx::Point> at = wasQuoted ? std::nullopt : point(text);
    if (!at) {
        auto shown = ScreenReader::findByText(text);
        if (!shown)
            return fail("longpress: no visible view shows " + inQuotes(text));
        at = shown->screenRect.center();
    }
    if (auto box = ScreenReader::modalBox(); !box.empty() && !ScreenReader::onModalBox(*at))
        return fail("longpress: " + box + "; a finger outside it does nothing; nothing was touched");
    auto hit = ui::Driver::longPressAt(*at, *seconds);
    settle();
    if (!hit)
        return fail("longpress: nothing on the screen takes a touch at " + inQuotes(text));
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::swipe(std::string_view direction)
{
    auto screen = ui::Screen::main().orientedBounds();
    gfx::Point centre = screen.center();
    double dx = screen.size.width * 0.35;
    double dy = screen.size.height * 0.3;
    gfx::Point from = centre;
    gfx::Point to = centre;
    if (direction == "left") {
        from.x += dx;
        to.x -= dx;
    } else if (direction == "right") {
        from.x -= dx;
        to.x += dx;
    } else if (direction == "up") {
        from.y += dy;
        to.y -= dy;
    } else if (direction == "down") {
        from.y -= dy;
        to.y += dy;
    } else {
        return usage("swipe needs left, right, up or down");
    }
    if (auto box = ScreenReader::modalBox(); !box.empty())
        return fail("swipe: " + box + "; a swipe over the screen does nothing; nothing was touched");
    auto hit = ui::Driver::drag(from, to, 0.2);
    settle();
    if (!hit)
        return fail("swipe: nothing on the screen takes a touch");
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::pull(std::string_view direction)
{
    if (!direction.empty() && direction != "up" && direction != "down")
        return usage("pull takes up or down (up when left out)");
    if (auto box = ScreenReader::modalBox(); !box.empty())
        return fail("pull: " + box + "; nothing under it can be pulled; nothing was touched");
    std::shared_ptr<ui::ScrollView> list = ScreenReader::frontPullableView(direction != "down");
    if (!list)
        list = ScreenReader::frontTableView();
    if (!list)
        return fail("pull: no list shows");
    if (direction == "down")
        lastPull_.reset();
    else
        lastPull_ = LastPull { list, heldBy(*list) };
    bool pulled = direction == "down" ? ui::ControllerDriver::pullDown(*list) : ui::ControllerDriver::pullUp(*list);
    settle();
    return pulled ? Status::Ran : fail("pull: the list could not be pulled");
}

CommandInterpreter::ListHeld CommandInterpreter::heldBy(ui::ScrollView& list)
{
    ListHeld held { .height = list.contentSize().height };
    const std::function<void(ui::View&)> countRows = [&](ui::View& view) {
        if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
            held.hasTables = true;
            for (int section = 0; section < table->numberOfSections(); ++section)
                held.rows += table->numberOfRowsInSection(section);
        }
        for (const auto& subview : view.subviews())
            countRows(*subview);
    };
    countRows(list);
    return held;
}

CommandInterpreter::Status CommandInterpreter::scroll(std::string_view argument)
{
    if (argument.starts_with("until ") || argument == "until")
        return scrollUntil(trimmed(argument.substr(5)));
    auto delta = point(argument);
    if (!delta)
        return usage("scroll needs DX,DY in points");
    if (auto box = ScreenReader::modalBox(); !box.empty())
        return fail("scroll: " + box + "; nothing under it can be scrolled; nothing was touched");
    auto scrollView = ScreenReader::scrollViewAt(ui::Screen::main().orientedBounds().center(), *delta);
    if (!scrollView)
        return fail("scroll: no scroll view lies under the screen's centre");
    // No further than the content's edge: each stroke takes its time, and strokes past the
    // edge would only pull the content and let it spring back.
    const auto now = scrollView->contentOffset();
    const auto low = scrollView->minimumContentOffset();
    const auto high = scrollView->maximumContentOffset();
    const gfx::Point reach { std::clamp(delta->x, std::min(0.0, low.x - now.x), std::max(0.0, high.x - now.x)),
                             std::clamp(delta->y, std::min(0.0, low.y - now.y), std::max(0.0, high.y - now.y)) };
    if (reach.x == 0 && reach.y == 0) {
        settle();
        return Status::Ran;
    }
    bool scrolled = ui::ControllerDriver::scrollBy(*scrollView, reach);
    settle();
    return scrolled ? Status::Ran : fail("scroll: the view could not be scrolled");
}

CommandInterpreter::Status CommandInterpreter::scrollUntil(std::string_view argument)
{
    const std::string text = textArgument(argument).first;
    if (text.empty())
        return usage("scroll until needs TEXT");
    auto scrollView = ScreenReader::scrollViewAt(ui::Screen::main().orientedBounds().center(), { 0, 1 });
    // In sight means a person sees it: a row of the list under a panel laid over its foot is not.
    const auto coveredInList = [&]() -> std::optional<std::pair<ScreenReader::Shown, ScreenReader::Shown>> {
        auto shown = ScreenReader::findWhole(text);
        if (!scrollView || !shown || !shown->view->isDescendantOfView(scrollView.get()))
            return std::nullopt;
        if (auto cover = ScreenReader::coverOutside(*shown->view, *scrollView))
            return std::make_pair(*shown, *cover);
        return std::nullopt;
    };
    if (ScreenReader::showsWhole(text) && !coveredInList())
        return Status::Ran;
    if (!scrollView)
        return fail("scroll until: no scroll view lies under the screen's centre");
    auto& scroller = *scrollView;
    const auto failure = [&] {
        return fail("scroll until: no view showed " + inQuotes(text) + " whole from one end of the list to the other");
    };
    auto seen = ScreenReader::seenPart(scroller);
    if (!seen || seen->height() < 1)
        return failure();
    const double low = scroller.minimumContentOffset().y;
    auto high = [&] { return std::max(low, scroller.maximumContentOffset().y); };
    auto offsetY = [&] { return scroller.contentOffset().y; };
    // Where the text lies, when the view tree or a page's layout holds it; a list makes its rows
    // only as they come into sight, so the content is looked through a view at a time (without
    // touches or waits: nothing of it is drawn) until a row holds it, towards the end first.
    auto place = ScreenReader::placeInContent(scroller, text);
    for (const double way : { 1.0, -1.0 }) {
        while (!place) {
            const double from = offsetY();
            const double to = std::clamp(from + way * seen->height(), low, high());
            if (std::abs(to - from) < 0.5) {
                // At the end, a list may bring its next page.
                if (way < 0)
                    break;
                const double before = high();
                settle();
                if (high() <= before + 0.5)
                    break;
                continue;
            }
            scroller.setContentOffset({ scroller.contentOffset().x, to });
            ui::Application::shared().layoutWindows();
            place = ScreenReader::placeInContent(scroller, text);
        }
        if (place)
            break;
    }
    if (!place) {
        settle();
        // A list whose next page comes only with a pull ends here without it, unless its footer
        // is gone or the last pull brought nothing.
        auto pullable = ScreenReader::frontPullableView(true);
        if (!pullable || (pullable.get() != &scroller && !scroller.isDescendantOfView(pullable.get())))
            return failure();
        auto footer = ScreenReader::pullStrip(*pullable, true);
        if (!footer || footer->isHidden() || footer->alpha() < 0.01)
            return failure();
        const std::string loaded = "scroll until: no view showed " + inQuotes(text) + " whole in the rows loaded so far";
        if (footer->isRefreshing())
            return fail(loaded + "; a `pull` is still bringing the next page (`wait idle` lets it come)");
        // A list changed in another way since (reloaded, filtered) tells nothing either way.
        if (lastPull_ && lastPull_->list.lock() == pullable) {
            const auto now = heldBy(*pullable);
            const bool same = lastPull_->before.hasTables ? now.rows == lastPull_->before.rows
                                                          : std::abs(now.height - lastPull_->before.height) < 0.5;
            if (same)
                return fail("scroll until: no view showed " + inQuotes(text)
                            + " whole from one end of the list to the other; the last `pull` brought no more rows");
        }
        return fail(loaded + "; the list's pull-up footer shows: a `pull` may bring its next page");
    }
    // The least move that brings it whole into sight, clear of what lies over the list's top or
    // foot; one taller than that shows from its top.
    seen = ScreenReader::clearPart(scroller).value_or(ScreenReader::seenPart(scroller).value_or(*seen));
    double move = 0;
    if (place->height() > seen->height() || place->minY() < seen->minY())
        move = place->minY() - seen->minY();
    else if (place->maxY() > seen->maxY())
        move = place->maxY() - seen->maxY();
    const double target = std::clamp(offsetY() + move, low, high());
    // A long way is crossed at once, as a fling lands; the last stretch is a finger's drag.
    const double stretch = std::min(std::abs(target - offsetY()), seen->height() / 2);
    const double way = target >= offsetY() ? 1 : -1;
    scroller.setContentOffset({ scroller.contentOffset().x, target - way * stretch });
    if (stretch >= 0.5)
        ui::ControllerDriver::scrollBy(scroller, { 0, way * stretch });
    // A drag may stop a point short of where it was meant to.
    if (std::abs(offsetY() - target) >= 0.5)
        scroller.setContentOffset({ scroller.contentOffset().x, target });
    settle();
    if (auto covered = coveredInList())
        return fail("scroll until: " + inQuotes(text) + " lies in sight but under "
                    + ScreenReader::describeCover(*covered->second.view, *covered->first.view)
                    + ", and the list goes no further");
    if (ScreenReader::showsWhole(text))
        return Status::Ran;
    return fail("scroll until: " + inQuotes(text) + " lies in the list but cannot be brought whole into sight");
}

CommandInterpreter::Status CommandInterpreter::turn(std::string_view argument)
{
    const std::string text = textArgument(argument).first;
    auto wheels = ScreenReader::frontPicker();
    if (!wheels)
        return fail("turn: no picker shows");
    // The row showing the text exactly, else the first that starts with it ("2023" for "2023年").
    auto matches = [&](const std::string& title, bool exact) { return exact ? title == text : title.starts_with(text); };
    bool turned = false;
    if (auto* picker = dynamic_cast<ui::PickerView*>(wheels.get())) {
        for (int exact = 1; exact >= 0 && !turned; --exact) {
            for (int component = 0; component < picker->numberOfComponents() && !turned; ++component) {
                for (int row = 0; row < picker->numberOfRowsInComponent(component); ++row) {
                    if (matches(picker->titleForRow(row, component), exact != 0)) {
                        picker->spinToRow(row, component);
                        turned = true;
                        break;
                    }
                }
            }
        }
    } else if (auto* date = dynamic_cast<ui::DatePicker*>(wheels.get())) {
        // Rows nearest the middle first, each way, as far as a century of years.
        constexpr int kReach = 100;
        for (int exact = 1; exact >= 0 && !turned; --exact) {
            for (int wheel = 0; wheel < date->wheelCount() && !turned; ++wheel) {
                for (int distance = 0; distance <= kReach && !turned; ++distance) {
                    for (int offset : { distance, -distance }) {
                        if (matches(date->wheelText(wheel, offset), exact != 0)) {
                            date->turnWheel(wheel, offset);
                            turned = true;
                            break;
                        }
                    }
                }
            }
        }
    }
    settle();
    return turned ? Status::Ran : fail("turn: no wheel of the picker has a row " + inQuotes(text));
}

CommandInterpreter::Status CommandInterpreter::type(std::string_view text)
{
    bool typed = ui::Driver::typeText(textArgument(text).first);
    settle();
    if (typed)
        return Status::Ran;
    // A field takes keys once a tap has given it the keyboard.
    const auto field = ScreenReader::fieldToTap();
    return fail("type: no text input has the keyboard"
                + (field.empty() ? std::string() : "; tap the field first (`tap " + field + "`)"));
}

CommandInterpreter::Status CommandInterpreter::pressReturn()
{
    bool pressed = ui::Driver::pressReturn();
    settle();
    return pressed ? Status::Ran : fail("return: the keyboard is down or its return key is off");
}

CommandInterpreter::Status CommandInterpreter::deleteBackward(int count)
{
    bool deleted = ui::Driver::deleteBackward(count);
    settle();
    return deleted ? Status::Ran : fail("delete: no text input has the keyboard");
}

CommandInterpreter::Status CommandInterpreter::back()
{
    auto navigation = ScreenReader::frontNavigationController();
    // A pop-up over the screen is closed by its own button, whatever lies behind the screen.
    if (auto popUp = ScreenReader::popUpWayOut(); !popUp.empty() && ScreenReader::modalBox().empty())
        return fail("back: " + popUp + "; nothing was tapped");
    // The first screen of a tab leads nowhere back; the tab bar leads to the others.
    if (auto tabs = ScreenReader::tabBarController(); tabs && ui::ViewQuery::isVisibleOnScreen(*tabs->tabBar())
        && ui::ControllerDriver::tabShows(*tabs, tabs->selectedIndex())) {
        auto selected = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
        // A screen the tab shows first (the signed-out 我's sign-in screen), its bar showing no
        // way back, stands as the tab's first.
        if (navigation == selected && selected && selected->viewControllers().size() > 1
            && !ScreenReader::backControl(*selected)) {
            const auto count = tabs->tabBar()->items().size();
            const auto buttons = ScreenReader::wayOut(false);
            return fail("back: this is the first screen of tab " + std::to_string(tabs->selectedIndex())
                        + " as it shows; nothing a person can go back to lies behind it ("
                        + (buttons.empty() ? "" : buttons + "; ") + "`tab 0` to `tab "
                        + std::to_string(count ? count - 1 : 0) + "` switch tabs)");
        }
        if (navigation == selected && (!selected || selected->viewControllers().size() <= 1)) {
            // What leads on from here: the screen's buttons, or the links of the page it shows
            // (which may have gone on to another of its pages, with its own way back).
            const auto count = tabs->tabBar()->items().size();
            auto ways = ScreenReader::wayOut(false);
            if (ways.empty())
                ways = ScreenReader::rowWays();
            return fail("back: this is the first screen of tab " + std::to_string(tabs->selectedIndex())
                        + "; nothing lies behind it (" + (ways.empty() ? "" : ways + "; ") + "`tab 0` to `tab "
                        + std::to_string(count ? count - 1 : 0) + "` switch tabs)");
        }
    }
    if (!navigation || navigation->isNavigationBarHidden() || !ui::ViewQuery::isVisibleOnScreen(*navigation->navigationBar()))
        return fail("back: no navigation bar shows" + wayOutHint(false));
    auto control = ScreenReader::backControl(*navigation);
    // A button a screen put where a back button stands (全选 over a list) is not tapped for one.
    if (!control && !ScreenReader::modalBox().empty())
        return fail("back: the front navigation bar has no back button that a tap reaches" + wayOutHint(false));
    auto top = navigation->topViewController();
    if (!control && top && top->navigationItem().leftBarButtonItem()) {
        std::string listed;
        const auto names = ScreenReader::barButtons(*navigation);
        for (std::size_t index = 0; index < names.size(); ++index)
            listed += std::string(index == 0 ? "" : index + 1 == names.size() ? " or " : ", ") + "`tap " + names[index] + "`";
        if (!listed.empty())
            return fail("back: the navigation bar shows no back button, and `back` taps none of its other buttons: " + listed);
    }
    const bool tapped = control && ui::Driver::tapLanding(*control).point.has_value();
    settle();
    return tapped ? Status::Ran
                  : fail("back: the front navigation bar has no back button that a tap reaches" + wayOutHint(false));
}

CommandInterpreter::Status CommandInterpreter::tab(std::string_view argument)
{
    auto index = integer(argument);
    if (!index || *index < 0)
        return usage("tab needs a tab number from 0");
    auto tabs = ScreenReader::tabBarController();
    if (!tabs || !ui::ViewQuery::isVisibleOnScreen(*tabs->tabBar()))
        return fail("tab: no tab bar shows" + wayOutHint(true));
    const auto count = tabs->tabBar()->items().size();
    if (static_cast<std::size_t>(*index) >= count)
        return fail("tab: there is no tab " + std::string(argument) + " (the bar has " + std::to_string(count) + ", from 0)");
    // Checked before the tap: a finger put where a covered bar lies would touch what covers it.
    if (!ui::ControllerDriver::tabShows(*tabs, static_cast<std::size_t>(*index)))
        return fail("tab: the tab bar is covered" + wayOutHint(true));
    bool tapped = ui::ControllerDriver::tapTab(*tabs, static_cast<std::size_t>(*index));
    settle();
    return tapped ? Status::Ran : fail("tab: tab " + std::string(argument) + " took no touch");
}

CommandInterpreter::Status CommandInterpreter::alert(std::string_view title)
{
    auto text = textArgument(title).first;
    bool pressed = ui::Driver::pressAlertButton(text);
    settle();
    if (pressed)
        return Status::Ran;
    if (ScreenReader::buttonlessAlertShows())
        return fail("alert: no alert shows a button " + inQuotes(text) + "; " + ScreenReader::modalBox());
    const auto titles = ScreenReader::modalButtons();
    if (titles.empty())
        return fail("alert: no alert or action sheet shows" + wayOutHint(true));
    return fail("alert: no alert shows a button " + inQuotes(text) + "; its buttons: " + alertWays(titles));
}

CommandInterpreter::Status CommandInterpreter::wait(std::string_view argument)
{
    if (argument == "idle") {
        waitIdle();
        return Status::Ran;
    }
    auto seconds = ProgramOptions::seconds(argument);
    if (!seconds)
        return usage("wait needs seconds or idle");
    runFor(*seconds);
    return Status::Ran;
}

void CommandInterpreter::waitIdle()
{
    // Replies of blocking requests come from threads the loop cannot see, so idle means: no
    // asynchronous exchange under way, no item on a dispatch queue, the service answered nothing
    // new and the screen stayed the same for a quiet while of real time. Time with work under way
    // does not count against the limit: a loaded machine may take long over it.
    constexpr double kStep = 0.05;
    constexpr double kQuietSeconds = 0.5;
    constexpr double kTimerHorizonSeconds = 1;
    using SteadyClock = std::chrono::steady_clock;
    const auto start = SteadyClock::now();
    auto since = [](SteadyClock::time_point then) { return std::chrono::duration<double>(SteadyClock::now() - then).count(); };
    std::string screen;
    std::size_t exchanges = exchangeCounter_ ? exchangeCounter_() : 0;
    auto quietSince = SteadyClock::now();
    double busySeconds = 0;
    while (since(start) - busySeconds < kIdleLimitSeconds && since(start) < kLastGuardSeconds) {
        const auto stepStart = SteadyClock::now();
        // A stop is seen within a step.
        fnd::RunLoop::main().runFor(kStep);
        if (stopped())
            return;
        ui::Application::shared().layoutWindows();
        auto nowScreen = ui::ViewQuery::describeScreen();
        auto nowExchanges = exchangeCounter_ ? exchangeCounter_() : 0;
        // An alert without buttons goes when the client's timer takes it away.
        bool busy = !nothingUnderWay()
            || (ScreenReader::buttonlessAlertShows() && std::isfinite(fnd::RunLoop::main().nextFireTime()));
        if (busy)
            busySeconds += since(stepStart);
        if (busy || nowScreen != screen || nowExchanges != exchanges) {
            screen = std::move(nowScreen);
            exchanges = nowExchanges;
            quietSince = SteadyClock::now();
            continue;
        }
        if (since(quietSince) >= kQuietSeconds)
            return;
        // No timer is near either, so nothing will move before the quiet while is out.
        if (fnd::RunLoop::main().nextFireTime() > fnd::Clock::current().monotonic() + kTimerHorizonSeconds)
            return;
    }
}

bool CommandInterpreter::shows(const std::string& text)
{
    for (const auto& shown : ScreenReader::texts()) {
        if (shown.find(text) != std::string::npos)
            return true;
    }
    return false;
}

CommandInterpreter::Status CommandInterpreter::waitForText(std::string_view argument, bool present)
{
    // A text that shows for a while (a toast) is caught by looking often, not after a fixed
    // wait; real time ends the wait only as a last guard.
    const std::string text = textArgument(argument).first;
    if (text.empty())
        return usage(present ? "wait-for needs a text" : "wait-gone needs a text");
    auto& loop = fnd::RunLoop::main();
    const auto done = [&] { return shows(text) == present; };
    if (!fnd::Clock::current().isVirtual()) {
        // Looked at as each piece of work lands, so that a program timing the text's arrival
        // reads when it came, not the next look.
        if (loop.runUntil([&] { return done() || stopped(); }, kLastGuardSeconds))
            return stopped() && !done() ? Status::Quit : Status::Ran;
    } else {
        for (double waited = 0; waited < kLastGuardSeconds; waited += 0.02) {
            if (done())
                return Status::Ran;
            loop.runFor(0.02);
        }
    }
    return fail(std::string(present ? "wait-for " : "wait-gone ") + inQuotes(text) + " failed: "
                + (present ? "no visible text showed it" : "a visible text still shows it") + " after "
                + std::to_string(static_cast<int>(kLastGuardSeconds)) + " s");
}

CommandInterpreter::Status CommandInterpreter::shot(std::string_view file)
{
    auto path = textArgument(file).first;
    if (!path.ends_with(".png"))
        return usage("shot needs a file name ending in .png");
    if (!ScreenReader::writeScreenshot(path))
        return fail("shot: cannot write " + inQuotes(path));
    // A page's process is not waited on: its picture came late, and the shot shows its last.
    for (const auto& shown : ScreenReader::shownViews()) {
        if (auto page = std::dynamic_pointer_cast<ui::WebView>(shown.view); page && page->pictureBehind())
            out_ << "shot: the page's new picture did not come within half a second; its last one shows\n";
    }
    return Status::Ran;
}

namespace {

// An address starts with its scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
bool hasScheme(std::string_view address)
{
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address.front())))
        return false;
    return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// The schemes the package says the application opens, as "tovanapp:".
std::string ownSchemes()
{
    std::string listed;
    const auto& types = fnd::Bundle::main().infoDictionary().value("CFBundleURLTypes", fnd::Value::array());
    for (const auto& type : types) {
        if (!type.is_object())
            continue;
        for (const auto& scheme : type.value("CFBundleURLSchemes", fnd::Value::array())) {
            if (scheme.is_string())
                listed += std::string(listed.empty() ? "" : ", ") + scheme.get<std::string>() + ":";
        }
    }
    return listed;
}

// Why an own address of a page command opens no page, or nothing when it opens one: `article`
// takes a page of the client's web host, `videospeech` and `microinterview` a web address.
std::string pageCommandRefusal(std::string_view address)
{
    if (!address.starts_with(AppDelegate::kOwnScheme))
        return {};
    const std::string_view command = address.substr(AppDelegate::kOwnScheme.size());
    const auto separator = command.find(SchemeCommands::kParamSeparator);
    if (separator == std::string_view::npos)
        return {};
    const std::string_view word = command.substr(0, separator);
    const std::string argument(command.substr(separator + std::string_view(SchemeCommands::kParamSeparator).size()));
    // Quoted by the log's rule whatever it is: a text without a scheme may still hold a user part
    // or a ticket.
    const auto named = inQuotes(fnd::argumentForTheLog(argument));
    if (word == "article" && !OutsideAddress::isOnWebHost(argument))
        return "`article` opens only a page of the client's web host (" + fnd::addressForTheLog(AppConfig::webRoot())
            + "/…), and " + named + " is none";
    if ((word == "videospeech" || word == "microinterview") && !OutsideAddress::opensInClient(argument))
        return "`" + std::string(word) + "` opens only a web address (http:// or https:// with a host), and " + named
            + " is none";
    return {};
}

} // namespace

CommandInterpreter::Status CommandInterpreter::open(std::string_view url)
{
    const std::string address = textArgument(url).first;
    if (!hasScheme(address))
        return usage("open needs an address that starts with its scheme, such as tovanapp://jobdetail?param=880101");
    auto& application = ui::Application::shared();
    auto delegate = application.delegate();
    if (!delegate)
        return fail("open: the application has no delegate");
    // The application takes every address of its own scheme and quietly drops a command it does
    // not run: say so rather than report an open that changes nothing.
    if (std::dynamic_pointer_cast<AppDelegate>(delegate) && address.starts_with(AppDelegate::kOwnScheme)) {
        const std::string_view command = std::string_view(address).substr(AppDelegate::kOwnScheme.size());
        const auto separator = command.find(SchemeCommands::kParamSeparator);
        const auto& words = SchemeCommands::commandWords();
        if (separator == std::string_view::npos
            || std::find(words.begin(), words.end(), command.substr(0, separator)) == words.end()) {
            std::string listed;
            for (const auto& word : words)
                listed += std::string(listed.empty() ? "" : ", ") + word;
            // Named by its word alone: what follows is the address's query.
            return fail("open: the application runs no command " + inQuotes(fnd::argumentForTheLog(command.substr(0, command.find_first_of("?#;"))))
                        + " (its own addresses are "
                        + std::string(AppDelegate::kOwnScheme) + "WORD" + SchemeCommands::kParamSeparator
                        + "ARGUMENT, WORD one of " + listed + "); nothing was opened");
        }
    }
    const bool taken = delegate->applicationOpenURL(application, address, "");
    settle();
    if (taken) {
        // The page commands open only a page address; the application drops any other argument
        // quietly (a video or an interview still goes to the home tab first).
        const bool ownClient = std::dynamic_pointer_cast<AppDelegate>(delegate) != nullptr;
        if (auto why = ownClient ? pageCommandRefusal(address) : std::string(); !why.empty())
            return fail("open: the application opened nothing for " + addressInQuotes(address) + ": " + why);
        return Status::Ran;
    }
    const auto schemes = ownSchemes();
    return fail("open: the application does not open " + addressInQuotes(address)
                + (schemes.empty() ? std::string() : " (it opens its own addresses: " + schemes + ")"));
}

CommandInterpreter::Status CommandInterpreter::link(std::string_view argument)
{
    const std::string text = textArgument(argument).first;
    std::shared_ptr<ui::WebView> page;
    for (const auto& shown : ScreenReader::shownViews()) {
        if ((page = std::dynamic_pointer_cast<ui::WebView>(shown.view)))
            break;
    }
    if (!page)
        return fail("link: no web page is shown");
    const auto opened = ui::Application::shared().openedURLCount();
    if (!page->tapLink(text)) {
        const auto links = ScreenReader::pageLinks(6);
        return fail("link: the page has no link " + inQuotes(text) + (links.empty() ? std::string(" (it has none)") : " (" + links + ")"));
    }
    settle();
    // A link the client hands to the system leaves it: say where it went.
    const auto handed = ui::Application::shared().openedURLs();
    const auto left = std::min(ui::Application::shared().openedURLCount() - opened, handed.size());
    for (auto index = handed.size() - left; index < handed.size(); ++index)
        out_ << "link: " << inQuotes(text) << " left the client: the system opened " << fnd::addressForTheLog(handed[index]) << "\n";
    out_.flush();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::pick(std::string_view argument)
{
    const std::string choice = textArgument(argument).first;
    auto picker = ui::ImagePickerController::visiblePicker();
    if (!picker)
        return fail("pick: no picture chooser is shown");
    if (choice == "cancel") {
        picker->cancel();
        settle();
        return Status::Ran;
    }
    const auto extension = fnd::toLower(std::filesystem::path(choice).extension().string());
    if (extension == ".mov" || extension == ".mp4") {
        if (!std::filesystem::is_regular_file(choice))
            return fail("pick: " + inQuotes(choice) + " is no movie file");
        if (!picker->finishPickingMovie(std::filesystem::absolute(choice)))
            return fail("pick: the chooser takes no movies");
        settle();
        return Status::Ran;
    }
    auto picture = gfx::Image::fromFile(choice);
    if (!picture)
        return fail("pick: " + inQuotes(choice) + " is no picture that can be read");
    if (!picker->finishPickingImage(*picture))
        return fail("pick: the chooser takes no pictures");
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::push(std::string_view json)
{
    auto payload = fnd::parseJson(json);
    if (!payload || !payload->is_object())
        return usage("push needs a JSON object");
    auto& application = ui::Application::shared();
    auto delegate = application.delegate();
    if (!delegate)
        return fail("push: the application has no delegate");
    delegate->applicationDidReceiveRemoteNotification(application, *payload);
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::locate(std::string_view argument)
{
    auto location = ProgramOptions::coordinate(argument);
    if (!location)
        return usage("locate needs LATITUDE,LONGITUDE in degrees");
    location->timestamp = fnd::Clock::current().now();
    OutsideWorld::locate(*location);
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::denyLocation()
{
    OutsideWorld::denyLocation();
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::network(std::string_view argument)
{
    auto kind = ProgramOptions::networkNamed(argument);
    if (!kind)
        return usage("network needs wifi, cellular or none");
    OutsideWorld::setNetwork(*kind);
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::rotate(std::string_view argument)
{
    using Orientation = fnd::Device::Orientation;
    std::optional<Orientation> orientation;
    if (argument == "left")
        orientation = Orientation::LandscapeLeft;
    else if (argument == "right")
        orientation = Orientation::LandscapeRight;
    else if (argument == "portrait")
        orientation = Orientation::Portrait;
    if (!orientation)
        return usage("rotate needs left, right or portrait");
    ui::Screen::main().rotate(*orientation);
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::service(std::string_view argument)
{
    if (argument.starts_with("hostile")) {
        auto words = trimmed(argument.substr(7));
        auto space = words.find_first_of(" \t");
        auto mode = words.substr(0, space);
        auto method = space == std::string_view::npos ? std::string_view() : trimmed(words.substr(space));
        if (!serviceHostility_)
            return fail("service: only the sample service of --demo sends hostile replies");
        if (mode.empty() || !serviceHostility_(mode, method))
            return usage("service hostile needs " + std::string(sample::HostileReplies::names()));
        settle();
        return Status::Ran;
    }
    if (argument != "off" && argument != "on")
        return usage("service needs off, on or hostile MODE");
    if (!serviceSwitch_)
        return fail("service: only the sample service of --demo can be turned off and on");
    serviceSwitch_(argument == "on");
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::background()
{
    auto& application = ui::Application::shared();
    if (auto delegate = application.delegate()) {
        delegate->applicationWillResignActive(application);
        delegate->applicationDidEnterBackground(application);
    }
    settle();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::foreground()
{
    auto& application = ui::Application::shared();
    if (auto delegate = application.delegate()) {
        delegate->applicationWillEnterForeground(application);
        delegate->applicationDidBecomeActive(application);
    }
    settle();
    return Status::Ran;
}

// A program that drives jobclient through a pipe sends a mark after a command and reads up to
// it, so it knows the command was handled.
CommandInterpreter::Status CommandInterpreter::draw()
{
    ui::Application::shared().layoutWindows();
    ui::Screen::main().snapshot();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::echo(std::string_view text)
{
    out_ << text << "\n";
    out_.flush();
    return Status::Ran;
}

CommandInterpreter::Status CommandInterpreter::expect(std::string_view argument, bool present)
{
    const std::string text = textArgument(argument).first;
    if (shows(text) == present)
        return Status::Ran;
    return fail(std::string(present ? "expect " : "expect-not ") + inQuotes(text) + " failed: "
                + (present ? "no visible text shows it" : "a visible text shows it"));
}
