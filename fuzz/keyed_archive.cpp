// Keyed archives from user defaults: the archiver's reader, a value archived again unarchives
// equal, and the kit's two restricted readers (the session cache and an object's fields).
#include "fuzz/FuzzEnvironment.h"
#include "kit/PellamCache.h"
#include "kit/PellamUserObject.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// One field of every kind an archived object may declare.
class KeyedArchiveFuzzObject : public PellamUserObject {
public:
    std::string name;
    std::optional<std::string> nickname;
    bool flag = false;
    int count = 0;
    long long total = 0;
    double ratio = 0;
    fnd::Bytes picture;
    fnd::Value extra;

protected:
    std::vector<ArchivedField> archivedFields() override
    {
        return {field("name", name), field("nickname", nickname), field("flag", flag), field("count", count),
                field("total", total), field("ratio", ratio), field("picture", picture), field("extra", extra)};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    fnd::Bytes bytes(data, data + size);
    if (auto value = fnd::KeyedArchiver::unarchive(bytes)) {
        auto again = fnd::KeyedArchiver::unarchive(fnd::KeyedArchiver::archivedData(*value));
        fuzzing::require(again.has_value(), "an archived value unarchives");
        fuzzing::requireEqual(*again, *value, "a value archived and unarchived is equal");
    }
    if (auto object = PellamUserObject::unarchivedObject<KeyedArchiveFuzzObject>(bytes)) {
        auto restored = PellamUserObject::unarchivedObject<KeyedArchiveFuzzObject>(object->archivedData());
        fuzzing::require(restored && restored->encodeWithCoder() == object->encodeWithCoder(),
                         "an object's archived fields restore equal");
    }
    fnd::UserDefaults::standard().setData(PellamCache::userSessionKey, bytes);
    if (auto session = PellamCache::getSessionValues())
        fuzzing::require(PellamCache::isArchivable(*session), "the session cache gives only archivable values");
    return 0;
}
