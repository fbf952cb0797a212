#pragma once

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "resume/AddPracticeViewController.h"
#include "resume/PracticePictureEditor.h"
#include "resume/PracticeViewController.h"
#include "resume/ResumeFormCell.h"
#include "tests/resume/ResumeFixture.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The practice editors as a person reaches them: over the practice list, through the kind menu
// or on a stored entry, with the album playing the picture source.
class PracticeFixture : public ResumeFixture {
protected:
    // The edit saves; the refetch brings `freshList`.
    void answerSaves(const fnd::Value& freshList)
    {
        service.onPath("/resume/practice/edit", loopback::Reply::success(fnd::Value::object()));
        service.on("/resume/practice/list", loopback::Reply::success({ { "list", freshList } }));
    }

    // The practice list and its kind menu.
    std::shared_ptr<AddPracticeViewController> openMenu()
    {
        practice = open(PracticeViewController::create());
        tapRow(practice->tableView(), 0);
        auto menu = std::dynamic_pointer_cast<AddPracticeViewController>(top());
        EXPECT_TRUE(menu);
        return menu;
    }

    // The editor that the kind menu's row `row` opened.
    template <typename Editor>
    std::shared_ptr<Editor> openFromMenu(int row)
    {
        auto menu = openMenu();
        if (!menu)
            return nullptr;
        tapRow(menu->table(), row);
        settle();
        return std::dynamic_pointer_cast<Editor>(top());
    }

    // A stored picture entry opened from the practice list as the list opens it, its picture
    // cached as `cachedPicture` (or none) and the practice cache holding `cache`.
    template <typename Editor>
    std::shared_ptr<Editor> openStoredPicture(const fnd::Value& record, const std::optional<fnd::Bytes>& cachedPicture,
                                              const fnd::Value& cache, const std::string& title)
    {
        const std::string id = fnd::stringValue(record["practiceId"]);
        Common::setObjectToUserDefaultsWithKey(cachedPicture ? fnd::makeData(*cachedPicture) : fnd::Value(),
                                               "practice_" + id + ".png");
        Common::setObjectToUserDefaultsWithKey(cache, "QoUserExpData");
        practice = open(PracticeViewController::create());
        auto editor = Editor::create();
        editor->setPracticeItem(record);
        editor->setPracticeId(id);
        editor->setIsPicModify(true);
        editor->setNavTitle(title);
        editor->loadData();
        return open(editor);
    }

    // "上传照片", "从相册选择", and `picture` picked in the album (the cropped square offered too).
    static void pickFromAlbum(PracticePictureEditor& editor, const gfx::Image& picture)
    {
        tapRow(editor.tableView(), PracticePictureEditor::PictureRow);
        auto sheet = editor.myActionSheet();
        ASSERT_TRUE(sheet && sheet->isVisible());
        ASSERT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
        ASSERT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex() + 1), "从相册选择");
        sheet->pressButtonAtIndex(sheet->firstOtherButtonIndex() + 1);
        ASSERT_TRUE(waitFor([] { return ui::ImagePickerController::visiblePicker() != nullptr; }, 2));
        auto picker = ui::ImagePickerController::visiblePicker();
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
        EXPECT_TRUE(picker->allowsEditing());
        settle(0.6);
        ASSERT_TRUE(picker->finishPickingImage(picture, gfx::Image::filled(gfx::Color::black(), { 10, 10 })));
        ASSERT_TRUE(waitFor([] { return ui::ImagePickerController::visiblePicker() == nullptr; }, 2));
    }

    // "保存" and the upload it sent, if any.
    std::optional<loopback::ReceivedRequest> upload(PracticePictureEditor& editor)
    {
        service.clearRequests();
        tapRightItem(editor);
        EXPECT_TRUE(waitFor([&] { return !alerts().empty(); }));
        settle();
        for (const auto& request : service.requests()) {
            if (request.path == "/resume/practice/edit")
                return request;
        }
        return std::nullopt;
    }

    // The text parts of a multipart upload, in their order, and its one file part.
    static std::vector<std::pair<std::string, std::string>> textParts(const loopback::ReceivedRequest& sent)
    {
        std::vector<std::pair<std::string, std::string>> texts;
        for (const auto& part : sent.parts) {
            if (!part.fileName)
                texts.emplace_back(part.name, part.content);
        }
        return texts;
    }
    static const loopback::Part* filePart(const loopback::ReceivedRequest& sent)
    {
        for (const auto& part : sent.parts) {
            if (part.fileName)
                return &part;
        }
        return nullptr;
    }

    // The picture row's thumbnail while it shows one in place of the value.
    static std::optional<gfx::Image> thumbnail(PracticePictureEditor& editor)
    {
        auto cell = std::dynamic_pointer_cast<ResumeFormCell>(
            editor.tableView()->cellForRowAtIndexPath({ 0, PracticePictureEditor::PictureRow }));
        if (!cell || cell->thumbnail()->isHidden() || !cell->valueLabel()->isHidden())
            return std::nullopt;
        return cell->thumbnail()->image();
    }

    std::shared_ptr<PracticeViewController> practice;
};
