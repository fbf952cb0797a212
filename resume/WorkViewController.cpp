#include "resume/WorkViewController.h"

#include "core/Common.h"
#include "resume/AddWorkViewController.h"

namespace {

fnd::Value workCachedEntries()
{
    fnd::Value entries = Common::objectFromUserDefaults(AddWorkViewController::kCacheKey);
    return entries.is_array() ? entries : fnd::Value::array();
}

} // namespace

std::shared_ptr<WorkViewController> WorkViewController::create()
{
    return std::make_shared<WorkViewController>();
}

WorkViewController::WorkViewController() : ResumeRowsScreen("工作经历") { }

std::vector<std::string> WorkViewController::buildRows()
{
    std::vector<std::string> rows { "添加工作经历" };
    for (const auto& entry : workCachedEntries()) {
        const fnd::Value* name = fnd::member(entry, "entName");
        rows.push_back(name ? fnd::stringValue(*name) : std::string());
    }
    return rows;
}

void WorkViewController::didSelectRow(int row)
{
    auto editor = AddWorkViewController::create();
    if (row == 0) {
        editor->setNavTitle("添加");
    } else {
        const fnd::Value entries = workCachedEntries();
        if (static_cast<std::size_t>(row) > entries.size())
            return;
        const fnd::Value& entry = entries[static_cast<std::size_t>(row - 1)];
        const fnd::Value* workId = fnd::member(entry, "workId");
        editor->setWorkItem(entry);
        editor->setWorkId(workId ? fnd::stringValue(*workId) : std::string());
        editor->setNavTitle("修改");
        editor->loadData();
    }
    pushHidingTabBar(editor);
}
