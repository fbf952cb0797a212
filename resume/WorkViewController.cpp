/*
 * Adapts the shared entry list to work history: it names the cached list to read, turns an entry
 * into its two lines and opens the work editor for a tapped row.
 */
#include "resume/WorkViewController.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "resume/AddWorkViewController.h"

std::shared_ptr<WorkViewController> WorkViewController::create()
{
    return std::make_shared<WorkViewController>();
}

WorkViewController::WorkViewController() : ResumeEntryListScreen("添加工作经历", 200)
{
    // cachedEntries is virtual, so the read has to start in this constructor; during the base
    // constructor the override here would not yet be reached.
    getWorkList();
}

void WorkViewController::viewDidLoad()
{
    ResumeEntryListScreen::viewDidLoad();
    setTitle(std::string("工作经历"));
}

std::shared_ptr<const fnd::Value> WorkViewController::cachedEntries() const
{
    return UserDataManager::sharedUserDataManager()->storedList(UserDataManager::kWorkDataKey);
}

ResumeEntryListScreen::Lines WorkViewController::linesOf(const fnd::Value& entry) const
{
    // A date that cannot be read becomes empty text, and the dash stays: an entry with only a
    // start date ends in "-".
    const auto shown = [&](const char* key) { return Common::readResumeDate(member(entry, key)).value_or(""); };
    return { member(entry, "entName") + "/" + member(entry, "position") + "/"
                 + Common::getItemByCodeWithType(member(entry, "industryCode"), "IndustryCode"),
             shown("startDate") + "-" + shown("endDate") };
}

void WorkViewController::didSelectRow(int row)
{
    auto editor = AddWorkViewController::create();
    if (row == 0) {
        pushHidingTabBar(editor);
        editor->setNavTitle("添加");
        return;
    }
    const fnd::Value& entry = entryList()[static_cast<std::size_t>(row)];
    // The entry, its id and the title are set before loadData, and the push comes last.
    editor->setWorkItem(entry);
    editor->setWorkId(member(entry, "workId"));
    editor->setNavTitle("修改");
    editor->loadData();
    pushHidingTabBar(editor);
}
