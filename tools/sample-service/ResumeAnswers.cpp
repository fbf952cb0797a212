// Resume entries kept per account: education, work and in-school practice, each added,
// changed and deleted through its editor and shown in its list.
#include "tools/sample-service/CatalogueContext.h"

#include <algorithm>
#include <array>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// One kind of entry: where the account keeps it, its id, the fields an edit sets, and whether
// its list comes inside {"list": ...}.
struct Section {
    // The member of the kept state that holds this kind's array. List, edit and remove all go
    // through it, so they work on the same entries.
    std::string_view key;
    // Names the id both inside a stored entry and in the request of an edit.
    std::string_view idKey;
    // Names the request parameter only. Remove still compares its value with the stored idKey, so
    // a practice delete sending "eduId" 3 drops the entry whose "practiceId" is 3.
    std::string_view deleteIdParameter;
    // Only these parameters are copied into an entry. Any other parameter of an edit never reaches
    // the kept state.
    std::vector<std::string_view> fields;
    bool wrapped;
};

const Section kEducation { "education", "eduId", "eduId",
                           { "universityId", "majorId", "graduateId", "enrolDate", "graduateDate", "isDefault", "viewScope" },
                           false };
const Section kWork { "work", "workId", "workId",
                      { "entName", "position", "industryCode", "startDate", "endDate", "workDesc", "viewScope" }, false };
// The service takes a practice entry's id under "eduId" when deleting.
const Section kPractice { "practice", "practiceId", "eduId",
                          { "type", "name", "duty", "startTime", "endTime", "workContent", "viewScope", "imageUrl" }, true };

// The package's "Degree" table, as the editor offers it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kDegrees { {
    { "1", "高中" }, { "2", "中专" }, { "3", "大专" }, { "4", "本科" }, { "5", "硕士" }, { "6", "博士" }, { "7", "其他" } } };

// The names an education entry shows beside its codes.
void nameEducation(CatalogueContext& context, fnd::Value& entry)
{
    // The names are looked up when the entry is edited and stored with it, because the list copies
    // entries out as they are kept. A later change in the catalogue's names shows only after the
    // next edit.
    entry["universityName"] = textOf(context.find("universities", "universityId", textOf(entry, "universityId")), "universityName");
    entry["majorName"] = textOf(context.find("majors", "majorId", textOf(entry, "majorId")), "majorName");
    // Set before the search so that an unlisted code leaves an empty name instead of a missing
    // key. Code "4" ends up as "本科", code "9" as "".
    entry["graduateName"] = "";
    for (const auto& [id, name] : kDegrees) {
        if (textOf(entry, "graduateId") == id)
            entry["graduateName"] = name;
    }
}

// The returned function keeps a reference to the section, not a copy, so the section must outlive
// it. The constants above do. The same holds for edit and remove.
AnswerFunction list(const Section& section)
{
    return [&section](CatalogueContext& context) {
        fnd::Value entries = fnd::Value::array();
        const auto type = context.param("type");
        context.withState([&](const fnd::Value& state) {
            // An account with nothing kept yet gets an empty list, not a refusal.
            const fnd::Value* kept = fnd::member(state, section.key);
            if (!kept || !kept->is_array())
                return;
            // The "type" filter applies only to a wrapped section, and an empty type lets every
            // entry through. Work and education ignore the parameter.
            for (const auto& entry : *kept) {
                if (section.wrapped && !type.empty() && textOf(entry, "type") != type)
                    continue;
                entries.push_back(entry);
            }
        });
        if (section.wrapped)
            return CatalogueContext::ok({ { "list", std::move(entries) } });
        return CatalogueContext::ok(std::move(entries));
    };
}

// Builds the complete new entry from the request first, then either appends it or puts it in the
// place of the one with the same id.
AnswerFunction edit(const Section& section)
{
    return [&section](CatalogueContext& context) {
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        // Any value but "modify" adds an entry, a missing one included, and the id of the request
        // is then ignored.
        const bool adding = context.param("actionType") != "modify";
        const auto id = context.param(section.idKey);
        fnd::Value entry = fnd::Value::object();
        for (auto field : section.fields)
            entry[std::string(field)] = context.param(field);
        // Compares addresses, so this step runs only for the kEducation object itself. A copy of
        // that section would lose the names and the dates.
        if (&section == &kEducation) {
            nameEducation(context, entry);
            // The editor picks years; the service keeps the terms' days, as its own entries show.
            for (const auto& [key, day] : { std::pair { "enrolDate", "-09-01" }, { "graduateDate", "-07-01" } }) {
                // Only a text of four characters is completed: "2020" becomes "2020-09-01" as an
                // enrolment and "2024" becomes "2024-07-01" as a graduation. A full date sent back
                // by the editor has ten characters and stays as it is.
                if (const auto year = textOf(entry, key); year.size() == 4)
                    entry[key] = year + day;
            }
        }
        return context.withState([&](fnd::Value& state) {
            auto& entries = keptList(state, section.key);
            if (adding) {
                // The new id is one above the highest kept id: ids 1 and 3 give 4, and an empty
                // list gives 1. Gaps are not filled.
                long long next = 1;
                for (const auto& kept : entries)
                    next = std::max(next, fnd::intValue(kept[std::string(section.idKey)]) + 1);
                // Stored as text, since edit and remove find an entry by comparing texts.
                entry[std::string(section.idKey)] = std::to_string(next);
                entries.push_back(std::move(entry));
                return CatalogueContext::ok();
            }
            for (auto& kept : entries) {
                if (textOf(kept, section.idKey) == id) {
                    // The entry was built from the section's fields, which do not include the id.
                    // Without this line the changed entry could not be found again.
                    entry[std::string(section.idKey)] = id;
                    // A practice entry changed without a new picture keeps its picture.
                    if (entry.contains("imageUrl") && textOf(entry, "imageUrl").empty())
                        entry["imageUrl"] = textOf(kept, "imageUrl");
                    // Replaces the whole entry, so this must come after the old picture has been
                    // read from it.
                    kept = std::move(entry);
                    return CatalogueContext::ok();
                }
            }
            return CatalogueContext::notFound("简历条目", id);
        });
    };
}

AnswerFunction remove(const Section& section)
{
    return [&section](CatalogueContext& context) {
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        const auto id = context.param(section.deleteIdParameter);
        return context.withState([&](fnd::Value& state) {
            // Copies the entries that stay into a new array. An unchanged size means that no entry
            // had the id, and the kept list is then left untouched.
            auto& entries = keptList(state, section.key);
            fnd::Value kept = fnd::Value::array();
            for (const auto& entry : entries) {
                if (textOf(entry, section.idKey) != id)
                    kept.push_back(entry);
            }
            if (kept.size() == entries.size())
                return CatalogueContext::notFound("简历条目", id);
            entries = std::move(kept);
            return CatalogueContext::ok();
        });
    };
}

// The school picker asks for one province's schools.
Reply universities(CatalogueContext& context)
{
    // The reply is a bare array in the catalogue's order, empty when no school's region fits.
    const auto province = context.param("provCode");
    fnd::Value list = fnd::Value::array();
    for (const auto& university : context.items("universities")) {
        if (inRegion(textOf(university, "regionCode"), province))
            list.push_back(university);
    }
    return CatalogueContext::ok(std::move(list));
}

} // namespace

AnswerRows resumeAnswerRows()
{
    // Each section has the same three rows, built from one Section constant, so a new kind of
    // entry needs a constant and its rows here. Edit and delete refuse a caller who is not signed
    // in, while list makes no such check.
    return {
        { "/dict/university/list", "universities", universities },
        { "/resume/edu/list", "accounts", list(kEducation) },
        { "/resume/edu/edit", "accounts", edit(kEducation) },
        { "/resume/edu/delete", "accounts", remove(kEducation) },
        { "/resume/work/list", "accounts", list(kWork) },
        { "/resume/work/edit", "accounts", edit(kWork) },
        { "/resume/work/delete", "accounts", remove(kWork) },
        { "/resume/practice/list", "accounts", list(kPractice) },
        { "/resume/practice/edit", "accounts", edit(kPractice) },
        { "/resume/practice/delete", "accounts", remove(kPractice) },
    };
}

} // namespace sample
