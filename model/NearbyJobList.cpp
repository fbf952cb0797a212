#include "model/NearbyJobList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

int memberOf(std::string_view key)
{
    switch (key.size()) {
    case 4:
        return key == "type" ? NearbyJob::Type : -1;
    case 5:
        return key == "jobId" ? NearbyJob::JobId : -1;
    case 7:
        return key == "jobName" ? NearbyJob::JobName
            : key == "entName"  ? NearbyJob::EntName
            : key == "address"  ? NearbyJob::Address
                                : -1;
    case 8:
        return key == "distance" ? NearbyJob::Distance : -1;
    case 9:
        return key == "maxSalary" ? NearbyJob::MaxSalary : key == "minSalary" ? NearbyJob::MinSalary : -1;
    case 10:
        return key == "updateTime" ? NearbyJob::UpdateTime : -1;
    default:
        return -1;
    }
}

// Longest text writeDistance() writes: a clamped kilometre count and "千米".
constexpr std::size_t kDistanceTextSize = 32;

std::size_t writeDistance(const fnd::Value& distance, char (&text)[kDistanceTextSize])
{
    float kilometres = static_cast<float>(fnd::doubleValue(distance));
    // Keeps the conversions below defined for nonsense values.
    kilometres = std::isfinite(kilometres) ? std::clamp(kilometres, -1e9f, 1e9f) : 0.0f;
    // std::to_chars writes what printf's "%ld" and "%.2f" write, without printf's cost.
    constexpr std::string_view metres = "米";
    constexpr std::string_view kilometresUnit = "千米";
    char* const end = text + kDistanceTextSize - kilometresUnit.size();
    std::to_chars_result written;
    std::string_view unit = kilometresUnit;
    if (kilometres < 1.0f) {
        written = std::to_chars(text, end, static_cast<long>(std::trunc(kilometres * 1000.0f)));
        unit = metres;
    } else if (kilometres < 2.0f) {
        written = std::to_chars(text, end, static_cast<double>(kilometres), std::chars_format::fixed, 2);
    } else {
        written = std::to_chars(text, end, static_cast<long>(std::trunc(kilometres)));
    }
    std::memcpy(written.ptr, unit.data(), unit.size());
    return static_cast<std::size_t>(written.ptr - text) + unit.size();
}

// The texts of one reply's jobs, one after the other; never zero-filled.
class TextBlock {
public:
    explicit TextBlock(std::size_t capacity)
        : data_(new char[capacity])
        , capacity_(capacity)
    {
    }

    std::size_t size() const { return size_; }
    std::unique_ptr<char[]> take() { return std::move(data_); }

    void append(std::string_view text)
    {
        if (text.size() > capacity_ - size_)
            grow(text.size());
        std::memcpy(data_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }

    // A member as the record's text: a text as it is, a number as its decimal text, "" for null.
    void appendMember(const fnd::Value* value)
    {
        if (!value || value->is_null())
            return;
        if (value->is_string())
            append(value->get_ref<const std::string&>());
        else
            append(fnd::stringValue(*value));
    }

private:
    void grow(std::size_t needed)
    {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + needed);
        std::unique_ptr<char[]> data(new char[capacity]);
        std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

// Room for the texts of a typical job, so that a page's block rarely grows while it is read.
constexpr std::size_t kTypicalJobTextSize = 160;
constexpr std::size_t kLargestFirstBlock = std::size_t(1) << 20;

} // namespace

std::string NearbyJobList::distanceText(const fnd::Value& distance)
{
    char text[kDistanceTextSize];
    return std::string(text, writeDistance(distance, text));
}

// Walks the list and each job's members once, rather than looking each one up among them. An
// object's first member of a name is the one read, as a look-up finds.
// A reply handed over is taken apart as it is read: the JSON library frees an object by moving
// its members onto a stack of its own first, slow on a reply not in the cache; cleared here,
// each job's members are freed directly while its read has them in the cache. Its texts are
// copied into the page's block, so the jobs cost two allocations a page, not a dozen a job.
template <class Reply>
NearbyJobList NearbyJobList::readJobs(Reply& data, std::size_t limit)
{
    constexpr bool kept = std::is_const_v<Reply>;
    using Item = std::conditional_t<kept, const fnd::Value, fnd::Value>;
    using Object = std::conditional_t<kept, const fnd::Value::object_t, fnd::Value::object_t>;
    NearbyJobList jobs;
    auto* list = const_cast<Reply*>(fnd::member(data, "jobList"));
    if (!list || !list->is_array())
        return jobs;
    const std::size_t count = std::min(limit, list->size());
    if (count == 0)
        return jobs;
    jobs.jobs_.resize(count);
    // Capped, so that a reply of a great many tiny items asks for no more than it needs.
    TextBlock block(std::min(count * kTypicalJobTextSize, kLargestFirstBlock));
    std::size_t read = 0;
    for (auto& item : *list) {
        if (read == count)
            break;
        Item* found[NearbyJob::MemberCount] = {};
        if (item.is_object()) {
            for (auto& member : item.template get_ref<Object&>()) {
                const int slot = memberOf(member.first);
                if (slot >= 0 && !found[slot])
                    found[slot] = &member.second;
            }
        }
        NearbyJob& job = jobs.jobs_[read];
        const std::size_t start = block.size();
        for (int member = 0; member < NearbyJob::Distance; ++member) {
            block.appendMember(found[member]);
            job.ends_[member] = block.size() - start;
        }
        char distance[kDistanceTextSize];
        block.append({ distance, writeDistance(found[NearbyJob::Distance] ? *found[NearbyJob::Distance] : fnd::Value(), distance) });
        job.ends_[NearbyJob::Distance] = block.size() - start;
        if constexpr (!kept) {
            if (item.is_object())
                item.template get_ref<Object&>().clear();
            item = nullptr;
        }
        ++read;
    }
    if constexpr (!kept) {
        auto& items = list->template get_ref<fnd::Value::array_t&>();
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // The block has its final place now; each job's texts start where the last one's end.
    auto texts = block.take();
    const char* text = texts.get();
    for (auto& job : jobs.jobs_) {
        job.text_ = text;
        text += job.ends_[NearbyJob::Distance];
    }
    jobs.blocks_.push_back(std::move(texts));
    return jobs;
}

NearbyJobList NearbyJobList::read(const fnd::Value& data, std::size_t limit)
{
    return readJobs(data, limit);
}

NearbyJobList NearbyJobList::read(fnd::Value&& data, std::size_t limit)
{
    return readJobs(data, limit);
}

void NearbyJobList::append(NearbyJobList&& more)
{
    if (jobs_.empty()) {
        *this = std::move(more);
        return;
    }
    jobs_.insert(jobs_.end(), more.jobs_.begin(), more.jobs_.end());
    blocks_.insert(blocks_.end(), std::make_move_iterator(more.blocks_.begin()), std::make_move_iterator(more.blocks_.end()));
    more.clear();
}

void NearbyJobList::clear()
{
    jobs_.clear();
    blocks_.clear();
}
