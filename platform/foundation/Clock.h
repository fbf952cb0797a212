#pragma once

#include <memory>

namespace fnd {

// The one source of time. The program uses the system clock; tests install a virtual clock
// that moves only when the test advances it.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since 1970.
    virtual double now() const = 0;
    // Seconds on a clock that never goes back; timers are kept on it.
    virtual double monotonic() const = 0;
    // Blocks the calling thread for `seconds`. On the virtual clock, sleeping advances the clock.
    virtual void sleepFor(double seconds) = 0;
    virtual bool isVirtual() const { return false; }

    static Clock& current();
    // Installs a clock for the whole process; nullptr restores the system clock. The clock
    // replaced is kept, never destroyed, for the threads that may still read it.
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    double now() const override;
    double monotonic() const override;
    void sleepFor(double seconds) override;
};

// Thread-safe; starts at `startSeconds` since 1970.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double startSeconds = 1700000000.0);
    ~VirtualClock() override;

    double now() const override;
    double monotonic() const override;
    void sleepFor(double seconds) override;
    bool isVirtual() const override { return true; }

    void advance(double seconds);
    void setNow(double secondsSince1970);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fnd
