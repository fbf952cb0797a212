#include "resume/TeachViewController.h"

#include "core/Common.h"
#include "resume/AddTeacViewController.h"

namespace {

fnd::Value cachedEntries()
{
    fnd::Value entries = Common::objectFromUserDefaults(AddTeacViewController::kCacheKey);
    return entries.is_array() ? entries : fnd::Value::array();
}

} // namespace

std::shared_ptr<TeachViewController> TeachViewController::create()
{
    return std::make_shared<TeachViewController>();
}

TeachViewController::TeachViewController() : ResumeRowsScreen("教育经历") { }

std::vector<std::string> TeachViewController::buildRows()
{
    std::vector<std::string> rows { "添加教育经历" };
    for (const auto& entry : cachedEntries()) {
        const fnd::Value* name = fnd::member(entry, "universityName");
        rows.push_back(name ? fnd::stringValue(*name) : std::string());
    }
    return rows;
}

void TeachViewController::didSelectRow(int row)
{
    auto editor = AddTeacViewController::create();
    if (row == 0) {
        editor->loadData();
        editor->setNavTitle("添加");
    } else {
        const fnd::Value entries = cachedEntries();
        if (static_cast<std::size_t>(row) > entries.size())
            return;
        const fnd::Value& entry = entries[static_cast<std::size_t>(row - 1)];
        const fnd::Value* eduId = fnd::member(entry, "eduId");
        editor->setEduItem(entry);
        editor->setEduId(eduId ? fnd::stringValue(*eduId) : std::string());
        editor->loadData();
        editor->setNavTitle("修改");
    }
    pushHidingTabBar(editor);
}
