#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// One job of a nearby reply as its row shows it and a tap opens it: each member as text ("" where
// the reply has none or null; a number as its decimal text) and the distance as display text.
// The texts live in a block of the NearbyJobList the job was read into, and last as long as it.
class NearbyJob {
public:
    enum Member { JobId, JobName, EntName, Address, UpdateTime, MaxSalary, MinSalary, Type, Distance, MemberCount };

    std::string_view text(Member member) const
    {
        const std::size_t begin = member == 0 ? 0 : ends_[member - 1];
        return { text_ + begin, ends_[member] - begin };
    }
    std::string_view jobId() const { return text(JobId); }
    std::string_view jobName() const { return text(JobName); }
    std::string_view entName() const { return text(EntName); }
    std::string_view address() const { return text(Address); }
    std::string_view updateTime() const { return text(UpdateTime); }
    std::string_view maxSalary() const { return text(MaxSalary); }
    std::string_view minSalary() const { return text(MinSalary); }
    std::string_view type() const { return text(Type); }
    std::string_view distance() const { return text(Distance); }

    // fnd::intValue of a member's text: its leading integer, 0 for none.
    long long number(Member member) const;
    long long minSalaryNumber() const { return number(MinSalary); }
    long long maxSalaryNumber() const { return number(MaxSalary); }
    long long typeNumber() const { return number(Type); }

private:
    friend class NearbyJobList;

    // The job's texts, one after the other; each member's ends where the next one's starts.
    const char* text_ = nullptr;
    std::array<std::size_t, MemberCount> ends_ {};
};
