#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class ScrollView;
}

// Runs the commands of a person at the phone, one a line, on the running application: it
// reads the screen, touches it through real hit testing, plays the outside world and checks
// what shows. Commands print only their own output, to `out`; failures go to `err` and are
// counted. Main thread only; the main run loop runs between commands and during `wait`.
class CommandInterpreter {
public:
    enum class Status { Ran, Failed, UsageError, Quit };

    CommandInterpreter(std::ostream& out, std::ostream& err);

    // Seconds the loop runs after a command that touches the screen or the world, so that
    // animations and the work they start finish before the next command reads the screen.
    void setSettleSeconds(double seconds) { settleSeconds_ = seconds; }
    // Counts the exchanges a service has answered; `wait idle` waits until it stops moving.
    void setExchangeCounter(std::function<std::size_t()> counter) { exchangeCounter_ = std::move(counter); }
    // Turns the program's own service off (every request then fails as a transport failure)
    // or on again; `service off|on` needs it.
    void setServiceSwitch(std::function<void(bool on)> turn) { serviceSwitch_ = std::move(turn); }
    // Bends the program's own service's replies (to one method, when one is named) into a
    // hostile shape by its name ("none" ends it); false for a name it does not know.
    // `service hostile MODE [METHOD]` needs it.
    void setServiceHostility(std::function<bool(std::string_view mode, std::string_view method)> bend)
    {
        serviceHostility_ = std::move(bend);
    }

    // Whether the program is asked to end (a stop signal came): `run` reads no further line, and
    // a command that waits (wait, wait idle, wait-for, the settling after a touch) stops waiting.
    // Looked at on the main thread each time the loop wakes; whoever sets what it reads wakes the
    // loop (a posted task).
    void setStopCheck(std::function<bool()> stopped) { stopCheck_ = std::move(stopped); }

    // One line; blank lines and comments run nothing.
    Status execute(std::string_view line);

    // Every line until the end of input or `quit`. `nextLine` gives nothing at the end. Stops at
    // a usage error when `stopOnUsageError`. Returns the exit status: 0 when every command ran
    // and every expect held, 1 when one failed, 2 after a usage error.
    int run(const std::function<std::optional<std::string>()>& nextLine, bool stopOnUsageError);

    std::size_t failures() const { return failures_; }
    std::size_t usageErrors() const { return usageErrors_; }

    // Every command, one a line: name, arguments, what it does.
    static std::string helpText();

    // `wait idle`: until no exchange is under way and the screen has stopped changing for a
    // moment, at most this long (real seconds, not counting time with work under way).
    static constexpr double kIdleLimitSeconds = 15;
    // The longest `wait idle` waits on work under way, and `wait-for` and `wait-gone` on a
    // text: only a guard, never what a script relies on (real seconds).
    static constexpr double kLastGuardSeconds = 180;

private:
    struct Command {
        const char* name;
        const char* syntax; // empty: takes no argument; in brackets: may be left out
        const char* help;
        std::function<Status(CommandInterpreter&, std::string_view)> run;
    };
    static const std::vector<Command>& commands();

    Status fail(const std::string& message);
    Status usage(const std::string& message);
    void settle();
    void waitIdle();
    bool stopped() const { return stopCheck_ && stopCheck_(); }
    // Runs the loop for `seconds` of the clock's time, or until stopped().
    void runFor(double seconds);

    Status show();
    Status texts();
    Status tap(std::string_view argument);
    Status longPress(std::string_view argument);
    Status swipe(std::string_view direction);
    Status pull(std::string_view direction);
    Status scroll(std::string_view argument);
    // Scrolls until a view showing the text, or a web page's line holding it, is wholly in sight.
    Status scrollUntil(std::string_view text);
    // Turns a wheel of the front picker to the row showing the text.
    Status turn(std::string_view text);
    Status type(std::string_view text);
    Status pressReturn();
    Status deleteCommand(std::string_view argument);
    Status deleteBackward(int count);
    Status back();
    Status tab(std::string_view argument);
    Status alert(std::string_view title);
    Status wait(std::string_view argument);
    Status shot(std::string_view file);
    Status draw();
    Status open(std::string_view url);
    Status link(std::string_view text);
    // A picture file for the shown picture chooser, or "cancel".
    Status pick(std::string_view argument);
    Status push(std::string_view json);
    Status locate(std::string_view argument);
    Status denyLocation();
    Status network(std::string_view argument);
    Status rotate(std::string_view argument);
    Status service(std::string_view argument);
    Status background();
    Status foreground();
    Status expect(std::string_view text, bool present);
    Status waitForText(std::string_view text, bool present);
    // Whether a visible text holds `text`.
    static bool shows(const std::string& text);
    Status echo(std::string_view text);
    Status help();

    std::ostream& out_;
    std::ostream& err_;
    double settleSeconds_ = 0.4;
    std::function<std::size_t()> exchangeCounter_;
    std::function<void(bool)> serviceSwitch_;
    std::function<bool(std::string_view, std::string_view)> serviceHostility_;
    std::function<bool()> stopCheck_;
    // What the list of the last `pull` held just before it: a pull that brought nothing tells
    // that the list has ended.
    struct ListHeld {
        int rows = 0;
        bool hasTables = false;
        double height = 0;
    };
    static ListHeld heldBy(ui::ScrollView& list);
    struct LastPull {
        std::weak_ptr<ui::ScrollView> list;
        ListHeld before;
    };
    std::optional<LastPull> lastPull_;
    std::size_t lineNumber_ = 0;
    std::size_t failures_ = 0;
    std::size_t usageErrors_ = 0;
};
