/*
 * Lists the education entries held in the user's stored data and opens the editor to add or change
 * one. The base list asks this class for the entries, for the two lines of each and for what a tap
 * does.
 */
#include "resume/TeachViewController.h"

#include "core/UserDataManager.h"
#include "resume/AddTeacViewController.h"

std::shared_ptr<TeachViewController> TeachViewController::create()
{
    return std::make_shared<TeachViewController>();
}

TeachViewController::TeachViewController() : ResumeEntryListScreen("添加教育经历", 280)
{
    setTitle(std::string("教育经历"));
    getTeachList();
}

std::shared_ptr<const fnd::Value> TeachViewController::cachedEntries() const
{
    return UserDataManager::sharedUserDataManager()->storedList(UserDataManager::kEduDataKey);
}

ResumeEntryListScreen::Lines TeachViewController::linesOf(const fnd::Value& entry) const
{
    // Universities, degrees and majors "A", "B" and "C" give "A/B/C"; the second line joins the
    // two dates with "-".
    return { member(entry, "universityName") + "/" + member(entry, "graduateName") + "/" + member(entry, "majorName"),
             member(entry, "enrolDate") + "-" + member(entry, "graduateDate") };
}

void TeachViewController::didSelectRow(int row)
{
    auto editor = AddTeacViewController::create();
    if (row == 0) {
        editor->loadData();
        editor->setNavTitle("添加");
        pushHidingTabBar(editor);
        return;
    }
    // The table row indexes entryList() directly, with no shift for the add row at 0.
    const fnd::Value& entry = entryList()[static_cast<std::size_t>(row)];
    // The entry and its id go in before loadData(); for a new entry it runs with neither set.
    editor->setEduItem(entry);
    editor->setEduId(member(entry, "eduId"));
    editor->loadData();
    pushHidingTabBar(editor);
    editor->setNavTitle("修改");
}
