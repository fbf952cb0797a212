/*
 * Checks how PellamUserObject turns the fields a subclass lists in archivedFields into an archive
 * and back. The same list serves both directions: it names what is written, and on restoring it
 * decides which member receives which value. Small subclasses declared here supply the lists. A
 * dictionary with missing or unsuitable entries empties the fields concerned, while bytes that
 * hold no dictionary at all change nothing.
 */
#include "kit/PellamUserObject.h"
#include "platform/foundation/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class Person : public PellamUserObject {
public:
    std::string school = "复旦大学";

protected:
    // Each field pairs a name in the archive with a member of this object, so restoring can write
    // straight into that member.
    std::vector<ArchivedField> archivedFields() override { return {field("school", school)}; }
};

class Applicant : public Person {
public:
    std::string name;
    fnd::Value skills;
    std::optional<std::string> phone;
    long long applied = 0;
    bool verified = false;

protected:
    // The list replaces the one in Person and does not call it, so school is neither written nor
    // restored through an Applicant.
    std::vector<ArchivedField> archivedFields() override
    {
        return {field("name", name), field("skills", skills), field("phone", phone), field("applied", applied),
            field("verified", verified)};
    }
};

TEST(PellamUserObjectTest, ASubclassKeepsItsOwnFieldsButNotThoseOfItsBase)
{
    Applicant original;
    original.name = "王小明";
    original.skills = {"C++", "日语"};
    original.phone = "13800138000";
    original.applied = 12;
    original.verified = true;
    // Differs from the member's initial value, so a restored object that shows the initial value
    // proves the field was left out.
    original.school = "南京大学";

    const auto data = original.archivedData();
    auto coded = fnd::KeyedArchiver::unarchive(data);
    ASSERT_TRUE(coded);
    EXPECT_FALSE(coded->contains("school"));
    EXPECT_EQ(coded->at("name"), "王小明");

    auto restored = PellamUserObject::unarchivedObject<Applicant>(data);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->name, "王小明");
    EXPECT_EQ(restored->skills, (fnd::Value{"C++", "日语"}));
    EXPECT_EQ(restored->phone, "13800138000");
    EXPECT_EQ(restored->applied, 12);
    EXPECT_TRUE(restored->verified);
    EXPECT_EQ(restored->school, "复旦大学");
}

TEST(PellamUserObjectTest, MissingOrMistypedNamesRestoreAsEmptyValues)
{
    // The fields start with values of their own, so the checks show that restoring overwrites them
    // and does not merely skip a bad entry. A missing phone ends as nullopt, and the text \"7\" is
    // not read as the number 7.
    Applicant target;
    target.name = "旧名字";
    target.phone = "1";
    target.applied = 5;
    target.verified = true;
    target.initWithCoder({{"name", 42}, {"applied", "7"}, {"verified", "yes"}});
    EXPECT_EQ(target.name, "");
    EXPECT_TRUE(target.skills.is_null());
    EXPECT_EQ(target.phone, std::nullopt);
    EXPECT_EQ(target.applied, 0);
    EXPECT_FALSE(target.verified);
}

// A fuzzer found a flag in a number field ending the program, and a real beyond an integer
// field's range read without a defined value.
TEST(PellamUserObjectTest, NumbersAFieldCannotHoldRestoreAsEmptyValues)
{
    class Counts : public PellamUserObject {
    public:
        // The initial 3 appears in no expected result, so a field that restoring left untouched
        // would be noticed.
        int count = 3;
        long long total = 3;
        double ratio = 3;

    protected:
        std::vector<ArchivedField> archivedFields() override
        {
            return {field("count", count), field("total", total), field("ratio", ratio)};
        }
    };
    // A flag counts as 1 in a number field. A real loses its fraction in an integer field, 2.75
    // giving 2, and gives 0 when the field's type cannot hold it: 1e300 empties count and total
    // but fits ratio. The bound is that of the field, so 1e12 is kept in the long long total.
    const struct {
        fnd::Value coder;
        int count;
        long long total;
        double ratio;
    } cases[] = {
        {{{"count", true}, {"total", true}, {"ratio", true}}, 1, 1, 1.0},
        {{{"count", 1e300}, {"total", -1e300}, {"ratio", 1e300}}, 0, 0, 1e300},
        {{{"count", 2.75}, {"total", 1e12}, {"ratio", -0.5}}, 2, 1000000000000LL, -0.5},
    };
    for (const auto& c : cases) {
        Counts restored;
        restored.initWithCoder(c.coder);
        EXPECT_EQ(restored.count, c.count) << c.coder.dump();
        EXPECT_EQ(restored.total, c.total) << c.coder.dump();
        EXPECT_EQ(restored.ratio, c.ratio) << c.coder.dump();
    }
}

TEST(PellamUserObjectTest, BytesThatAreNoArchiveOfFieldsLeaveTheObjectAlone)
{
    Applicant target;
    target.name = "留下";
    // The first input is no archive; the second is a sound archive, but of an array where a
    // dictionary of fields is needed. Both have to be turned down before any field is written.
    for (const auto& data : {fnd::Bytes{'x', 'y'}, fnd::KeyedArchiver::archivedData(fnd::Value{"a", "b"})}) {
        EXPECT_FALSE(target.unarchiveFrom(data));
        EXPECT_EQ(target.name, "留下");
    }
    EXPECT_FALSE(PellamUserObject::unarchivedObject<Applicant>({'x'}));
}

} // namespace
