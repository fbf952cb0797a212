#pragma once

#include "model/WXBaseModel.h"
#include "platform/foundation/KeyedArchiver.h"

#include <iterator>
#include <memory>
#include <span>
#include <string_view>

// The common part of every record class. A record class lists its properties once, as rows
// P(name, Name) of a list macro in declaration order (Name is the name with its first character
// upper-cased, as in the setter), and expands WX_RECORD in its body:
//
//   #define SEARCH_JOB_PROPERTIES(P) P(entId, EntId) P(jobId, JobId) ...
//   class SearchJob final : public WXRecord<SearchJob> {
//   public:
//       WX_RECORD(SearchJob, SEARCH_JOB_PROPERTIES);
//   };
//
// That gives the class name, the name list and, per property, `const fnd::Value& entId() const`
// (null when nil) and `void setEntId(fnd::Value)`. A class with more state (a database handle)
// writes its own `explicit T(Token)` constructor instead of the inherited one.
template <class Derived>
class WXRecord : public WXBaseModel {
protected:
    // Only create() can make one, so every record is owned by a std::shared_ptr.
    struct Token {
        explicit Token() = default;
    };

public:
    explicit WXRecord(Token)
        : WXBaseModel(std::size(Derived::kPropertyNames))
    {
    }

    static std::shared_ptr<Derived> create() { return std::make_shared<Derived>(Token{}); }
    // The reply-dictionary initialiser: a new record filled by setAttributes().
    static std::shared_ptr<Derived> create(const fnd::Value& dataDic)
    {
        auto record = create();
        record->setAttributes(dataDic);
        return record;
    }
    // The initialiser, then the properties `again` set once more at once on the calling thread
    // (see setAttributesSettingAgain).
    static std::shared_ptr<Derived> create(const fnd::Value& dataDic, std::initializer_list<std::string_view> again)
    {
        auto record = create();
        record->setAttributesSettingAgain(dataDic, again);
        return record;
    }
    // A new record read from a coder dictionary.
    static std::shared_ptr<Derived> initWithCoder(const fnd::Value& coder)
    {
        auto record = create();
        record->decodeWithCoder(coder);
        return record;
    }
    // The record of getArchivedData(); nullptr when `data` is no keyed archive of a dictionary.
    static std::shared_ptr<Derived> unarchive(const fnd::Bytes& data)
    {
        auto coder = fnd::KeyedArchiver::unarchive(data);
        if (!coder || !coder->is_object())
            return nullptr;
        return initWithCoder(*coder);
    }

    std::string_view className() const override { return Derived::kClassName; }
    std::span<const std::string_view> propertyNames() const override { return Derived::kPropertyNames; }
};

#define WX_RECORD_PROPERTY_INDEX(name, Name) name,
#define WX_RECORD_PROPERTY_NAME(name, Name) #name,
#define WX_RECORD_ACCESSORS(name, Name)                                                            \
    const fnd::Value& name() const { return valueAt(static_cast<std::size_t>(Property::name)); }  \
    void set##Name(fnd::Value value) { setValueAt(static_cast<std::size_t>(Property::name), std::move(value)); }

#define WX_RECORD(ClassName, PROPERTIES)                                                           \
    enum class Property : std::size_t { PROPERTIES(WX_RECORD_PROPERTY_INDEX) };                   \
    static constexpr std::string_view kClassName = #ClassName;                                    \
    static constexpr std::string_view kPropertyNames[] = { PROPERTIES(WX_RECORD_PROPERTY_NAME) }; \
    using WXRecord<ClassName>::WXRecord;                                                           \
    PROPERTIES(WX_RECORD_ACCESSORS)                                                                \
    static_assert(true)
