/*
 * Tests the certificate editor, which sends its fields and a picture in one upload and keeps the
 * picture pending until then. The pending copy exists as a temporary file and under a user
 * defaults key, and much of the checking is about its life: written on picking or when a stored
 * entry with a cached picture is opened, kept after a failed save, and gone after a good save,
 * after leaving by back and after sign-out. Dates are held as full days and shown as months. The
 * fixture supplies the menu path, the upload and the service replies.
 */
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextField.h"
#include "resume/CCertificateViewController.h"
#include "tests/resume/PracticeFixture.h"
#include "views/InputViewController.h"

#include <cmath>

namespace {

using loopback::Reply;
using Row = PracticePictureEditor::Row;

// Told apart from kCertificateOldCache by its id, so a cache comparison shows whether the list was
// fetched after a save.
const fnd::Value kCertificateFreshList = fnd::Value::array({ { { "practiceId", "900" }, { "type", "4" } } });
const fnd::Value kCertificateOldCache = fnd::Value::array({ { { "practiceId", "1" }, { "type", "1" } } });
// The viewScope is a number here, yet it must show as visible to companies only and go out as the
// text "0".
const fnd::Value kStoredCertificate = { { "practiceId", "804" }, { "type", "4" }, { "name", "大学英语六级证书" },
                                        { "startTime", "2014-06-15" }, { "viewScope", 0 } };

gfx::Image certificatePicture(gfx::Size size, gfx::Color colour = gfx::Color::fromRgb255(40, 120, 200))
{
    return gfx::Image::filled(colour, size);
}

class CertificateEditorTest : public PracticeFixture {
protected:
    void SetUp() override
    {
        PracticeFixture::SetUp();
        answerSaves(kCertificateFreshList);
    }

    // Row 3 of the kind menu leads to the editor that sends type "4".
    std::shared_ptr<CCertificateViewController> openNew() { return openFromMenu<CCertificateViewController>(3); }

    // The record can be replaced to open an entry with another id, as the test of another entry's
    // pending picture does.
    std::shared_ptr<CCertificateViewController> openStored(const std::optional<fnd::Bytes>& cachedPicture,
        const fnd::Value& record = kStoredCertificate)
    {
        return openStoredPicture<CCertificateViewController>(record, cachedPicture, kCertificateOldCache, "证书");
    }

    // Names the certificate through the one-line input, confirmed with "确定".
    void nameIt(CCertificateViewController& editor, const std::string& name)
    {
        tapRow(editor.tableView(), Row::NameRow);
        auto input = std::dynamic_pointer_cast<InputViewController>(top());
        // A fatal failure here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(input);
        EXPECT_EQ(input->title(), "证书名称");
        // The text is set in the field and confirmed by the bar item, so it comes back to the
        // editor through the input screen itself.
        input->inputField()->setText(name);
        tapRightItem(*input);
        settle();
    }

    std::optional<loopback::ReceivedRequest> save(CCertificateViewController& editor) { return upload(editor); }

    // True if either copy exists, so expecting false demands that both the user defaults entry and
    // the file are gone.
    static bool pendingLeft()
    {
        return !Common::objectFromUserDefaults("cert_temp.png").is_null()
            || fnd::FileManager::defaultManager().fileExists(CCertificateViewController::GetTempPath());
    }

    // Tests compare the whole alert list, so alerts already checked must be closed before the next
    // save adds its own.
    static void dismissAlerts()
    {
        for (const auto& alert : ui::Application::shared().alerts())
            alert->pressButtonAtIndex(0);
        settle(0.1);
    }

};

// With neither name nor picture only the name alert appears; the picture is asked for once the
// name is there. The stale file written first must be removed by opening the editor, not offered
// as a picture.
TEST_F(CertificateEditorTest, TheNameIsCheckedBeforeThePictureAndNothingIsSent)
{
    // A pending file left by an earlier editor is not this certificate's picture.
    fnd::FileManager::defaultManager().writeAtomically(CCertificateViewController::GetTempPath(), { 1, 2, 3 });
    auto editor = openNew();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "证书");
    EXPECT_FALSE(pendingLeft());
    EXPECT_EQ(shownValue(editor->tableView(), Row::DateRow), "2014年06月");
    EXPECT_EQ(shownValue(editor->tableView(), Row::VisibilityRow), "所有人可见");
    EXPECT_FALSE(thumbnail(*editor));
    // Drops whatever was requested on the way to the editor, so the zero at the end speaks only
    // for the two refused saves.
    service.clearRequests();
    tapRightItem(*editor);
    settle(0.1);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 证书名称不能为空" });
    dismissAlerts();
    nameIt(*editor, "大学英语六级证书");
    EXPECT_EQ(shownValue(editor->tableView(), Row::NameRow), "大学英语六级证书");
    tapRightItem(*editor);
    settle(0.1);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请上传证书照片" });
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(top(), editor);
}

// Covers the whole way of a new certificate: name, album, upload, refreshed list, return to the
// practice screen and removal of the pending copy.
TEST_F(CertificateEditorTest, APickedPictureGoesUpWithTheFieldsAndIsGoneAfterTheSave)
{
    auto editor = openNew();
    ASSERT_TRUE(editor);
    nameIt(*editor, "计算机二级证书");
    pickFromAlbum(*editor, certificatePicture({ 200, 100 }));
    ASSERT_TRUE(thumbnail(*editor));
    EXPECT_EQ(thumbnail(*editor)->size(), (gfx::Size { 200, 100 }));
    // The other rows of reused cells show their texts, no picture.
    for (int row : { Row::NameRow, Row::DateRow, Row::VisibilityRow }) {
        auto cell = std::dynamic_pointer_cast<ResumeFormCell>(editor->tableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->thumbnail()->isHidden()) << row;
        EXPECT_FALSE(cell->valueLabel()->isHidden()) << row;
    }
    // Read before the save, because a good save deletes both copies. An unreadable file gives
    // empty bytes here, which the decoding of the upload further down would expose.
    const fnd::Bytes pending = fnd::FileManager::defaultManager().contents(CCertificateViewController::GetTempPath()).value_or(fnd::Bytes {});
    EXPECT_EQ(CCertificateViewController::GetTempPath(), fnd::Sandbox::tmp() / "cert_temp.png");
    EXPECT_EQ(fnd::dataBytes(Common::objectFromUserDefaults("cert_temp.png")), pending);

    const auto sent = save(*editor);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->envelope);
    const auto texts = textParts(*sent);
    const loopback::Part* file = filePart(*sent);
    // Order counts in this comparison. The default month appears as the first of June 2014, and
    // the practiceId is empty because the entry is new.
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "userId", "7" }, { "actionType", "add" },          { "practiceId", "" },   { "type", "4" },
        { "name", "计算机二级证书" }, { "startTime", "2014-06-01" }, { "viewScope", "1" }
    };
    EXPECT_EQ(texts, expected);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "file");
    EXPECT_EQ(file->fileName, "cert_temp.png");
    EXPECT_EQ(file->contentType, "image/png");
    // The part must equal the pending file byte for byte, so the upload does not encode the
    // picture anew.
    EXPECT_EQ(file->content, std::string(pending.begin(), pending.end()));
    const auto uploaded = gfx::Image::decode(fnd::Bytes(file->content.begin(), file->content.end()));
    ASSERT_TRUE(uploaded) << "the file part holds no PNG";
    EXPECT_EQ(uploaded->size(), (gfx::Size { 200, 100 }));

    EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
    EXPECT_EQ(lastParameter("/resume/practice/list"), fnd::Value({ { "userId", "7" }, { "type", "" } }));
    EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), kCertificateFreshList);
    EXPECT_TRUE(waitFor([&] { return top() == practice; }));
    // Checked only after the practice list is back on top, when the save has run its course.
    EXPECT_FALSE(pendingLeft());
}

TEST_F(CertificateEditorTest, PicturesLargerThanTheViewAreScaledDownKeepingTheirShape)
{
    struct Case {
        gfx::Size picked;
        gfx::Size kept;
    };
    // The smaller side ratio applies to both sides, and nothing is enlarged. 1000x1000 in 320x568
    // has the ratios 0.32 and 0.568, so it becomes 320x320; 640x1136 is exactly halved.
    for (const Case& c : { Case { { 200, 100 }, { 200, 100 } }, Case { { 1000, 500 }, { 320, 160 } },
                           Case { { 640, 1136 }, { 320, 568 } }, Case { { 1000, 1000 }, { 320, 320 } } }) {
        SCOPED_TRACE(testing::Message() << c.picked.width << "x" << c.picked.height);
        EXPECT_EQ(CCertificateViewController::fittedPicture(certificatePicture(c.picked), { 320, 568 }).size(), c.kept);
    }
    // Through the album the pending picture fits the editor's own view.
    auto editor = openNew();
    ASSERT_TRUE(editor);
    pickFromAlbum(*editor, certificatePicture({ 1000, 1000 }));
    const auto bounds = editor->view()->bounds().size;
    const auto kept = gfx::Image::fromFile(CCertificateViewController::GetTempPath());
    ASSERT_TRUE(kept);
    // A square picture is limited by the shorter side of the view, whichever that is.
    const double side = std::min(bounds.width, bounds.height);
    EXPECT_EQ(kept->size(), (gfx::Size { side, side }));
    // The album offers pictures only; cancelling changes nothing.
    tapRow(editor->tableView(), Row::PictureRow);
    // The first other button is the camera, so the album is the one after it.
    editor->myActionSheet()->pressButtonAtIndex(editor->myActionSheet()->firstOtherButtonIndex() + 1);
    ASSERT_TRUE(waitFor([] { return ui::ImagePickerController::visiblePicker() != nullptr; }, 2));
    // The picker is already visible at this point; the pause lets it finish appearing before it is
    // used.
    settle(0.6);
    auto picker = ui::ImagePickerController::visiblePicker();
    EXPECT_EQ(picker->mediaTypes(), std::vector<std::string> { "public.image" });
    // A movie must be turned down, which leaves the picker up to be cancelled next.
    EXPECT_FALSE(picker->finishPickingMovie(fnd::Sandbox::tmp() / "clip.mov"));
    picker->cancel();
    ASSERT_TRUE(waitFor([] { return ui::ImagePickerController::visiblePicker() == nullptr; }, 2));
    EXPECT_EQ(gfx::Image::fromFile(CCertificateViewController::GetTempPath())->size(), kept->size());
}

// Checks the panel from opening to upload: the chosen day is stored and sent in full, while the
// row shows only its month.
TEST_F(CertificateEditorTest, TheDatePanelPicksADayThatIsSentAsItIsAndShownAsItsMonth)
{
    auto editor = openStored(fnd::Bytes { 1 });
    EXPECT_EQ(shownValue(editor->tableView(), Row::DateRow), "2014年06月");
    auto panel = editor->mydatePicker();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame().y(), 960);

    tapRow(editor->tableView(), Row::DateRow);
    settle(0.7);
    EXPECT_EQ(panel->frame().y(), 320);
    // The panel opens on the stored day itself, not just on its month.
    EXPECT_EQ(fnd::DateFormatter("yyyy-MM-dd").stringFromDate(panel->myDatePicker()->date()), "2014-06-15");
    // The date row is in the list too: a second tap on it while the panel is up must change
    // nothing.
    for (int row : { Row::NameRow, Row::PictureRow, Row::DateRow, Row::VisibilityRow }) {
        tapRow(editor->tableView(), row);
        EXPECT_EQ(top(), editor) << row;
    }
    EXPECT_FALSE(editor->myActionSheet());
    // The day differs from both the stored one and the first of the month, so a lost or replaced
    // day would show in the checks below.
    panel->myDatePicker()->spinToDate(*fnd::DateFormatter("yyyy-MM-dd").dateFromString("2015-03-08"));
    ui::Driver::tap(*panel->confirmBtn());
    // Taps come back only once the panel is out.
    EXPECT_FALSE(editor->isTouchTableView());
    // Must outlast the panel's way out, since the checks before and after it expect opposite
    // states.
    settle(0.8);
    EXPECT_TRUE(editor->isTouchTableView());
    EXPECT_EQ(panel->frame().y(), 960);
    EXPECT_EQ(editor->startTime(), "2015-03-08");
    EXPECT_EQ(shownValue(editor->tableView(), Row::DateRow), "2015年03月");

    const auto sent = save(*editor);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->part("startTime"));
    EXPECT_EQ(sent->part("startTime")->content, "2015-03-08");
}

// Works on the editor alone, without opening it on screen: loadData turns the record into the kept
// date, the row text and the entry to save.
TEST_F(CertificateEditorTest, StoredDatesInAnyKnownFormBecomeADay)
{
    struct Case {
        fnd::Value stored;
        std::string kept;
        std::string shown;
    };
    // Parts left out of a date become 01, so "2013年" is kept as 2013-01-01 and shown as 2013年01月.
    // Text that is no date, and a record without one, both give an empty date and an empty row.
    for (const Case& c : { Case { "2013-11-20", "2013-11-20", "2013年11月" }, Case { "2013-11", "2013-11-01", "2013年11月" },
                           Case { "2013年11月", "2013-11-01", "2013年11月" }, Case { "2013年", "2013-01-01", "2013年01月" },
                           Case { "去年", "", "" }, Case { nullptr, "", "" } }) {
        SCOPED_TRACE(c.stored.dump());
        auto editor = CCertificateViewController::create();
        fnd::Value record = { { "practiceId", "804" }, { "name", "证" } };
        // A null case leaves the key out altogether, so it stands for a record that has no date
        // field.
        if (!c.stored.is_null())
            record["startTime"] = c.stored;
        editor->setPracticeItem(record);
        editor->setPracticeId(std::string("804"));
        editor->loadData();
        EXPECT_EQ(editor->startTime(), c.kept);
        EXPECT_EQ(fnd::stringValue(editor->infoList()[Row::DateRow]["value"]), c.shown);
        EXPECT_EQ(fnd::stringValue(editor->saveEntry()["startTime"]), c.kept);
    }
}

// Three situations in turn: a stored entry with its own cached picture, a new one abandoned by
// back, and a stored one without a picture opened while another's was pending.
TEST_F(CertificateEditorTest, AStoredCertificateSendsItsOwnCachedPictureOrNone)
{
    // The encoded bytes are kept for comparison, as the cached picture must be uploaded unchanged.
    const fnd::Bytes cached = *certificatePicture({ 30, 20 }).pngData();
    auto editor = openStored(cached);
    EXPECT_EQ(editor->actionType(), "modify");
    EXPECT_EQ(shownValue(editor->tableView(), Row::NameRow), "大学英语六级证书");
    EXPECT_EQ(shownValue(editor->tableView(), Row::VisibilityRow), "仅企业可见");
    ASSERT_TRUE(thumbnail(*editor));
    EXPECT_EQ(thumbnail(*editor)->size(), (gfx::Size { 30, 20 }));
    const auto sent = save(*editor);
    ASSERT_TRUE(sent);
    for (const auto& [name, value] : { std::pair { "actionType", "modify" }, { "practiceId", "804" },
                                       { "startTime", "2014-06-15" }, { "viewScope", "0" } }) {
        ASSERT_TRUE(sent->part(name)) << name;
        EXPECT_EQ(sent->part(name)->content, value) << name;
    }
    ASSERT_TRUE(sent->part("file"));
    EXPECT_EQ(sent->part("file")->content, std::string(cached.begin(), cached.end()));
    EXPECT_TRUE(waitFor([&] { return top() == practice; }));
    EXPECT_FALSE(pendingLeft());
    dismissAlerts();

    // A picture picked for a new certificate and left by back stays with nobody...
    restart();
    editor = openNew();
    ASSERT_TRUE(editor);
    pickFromAlbum(*editor, certificatePicture({ 50, 50 }));
    ASSERT_TRUE(pendingLeft());
    // Leaving by back has to discard the pending picture, or the next editor could pick it up.
    ui::ControllerDriver::tapBack(*navigation);
    settle();
    EXPECT_FALSE(pendingLeft());

    // ...and an entry without a cached picture is refused, even with another's picture pending.
    restart();
    auto other = openNew();
    ASSERT_TRUE(other);
    // Nobody taps back here, so this picture is not discarded by leaving the editor as in the step
    // before.
    pickFromAlbum(*other, certificatePicture({ 60, 60 }));
    restart();
    // This entry has an id of its own and no cached picture, so neither a thumbnail nor a pending
    // copy may appear.
    editor = openStored(std::nullopt, { { "practiceId", "806" }, { "name", "普通话二甲" }, { "startTime", "2014-01-01" } });
    EXPECT_FALSE(thumbnail(*editor));
    EXPECT_FALSE(pendingLeft());
    service.clearRequests();
    tapRightItem(*editor);
    settle(0.1);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请上传证书照片" });
    EXPECT_EQ(service.requestCount(), 0u);
}

// After each kind of failure the editor stays on top with its picture, and a second save must
// succeed without anything being entered again.
TEST_F(CertificateEditorTest, AFailedUploadKeepsTheFormAndItsPictureForAnotherSave)
{
    struct Case {
        const char* name;
        Reply reply;
        std::string alert;
    };
    // An error envelope shows the service's own text; a dropped connection and a page that is not
    // a valid reply share the network alert.
    for (const Case& c : { Case { "refused", Reply::envelope(3001, "X"), "提示 / X" },
                           Case { "offline", Reply::dropConnection(), "提示 / 网络访问失败！" },
                           Case { "unreadable", Reply::raw("<html>", "text/html", 200), "提示 / 网络访问失败！" } }) {
        SCOPED_TRACE(c.name);
        restart();
        service.removeAllHandlers();
        service.onPath("/resume/practice/edit", c.reply);
        const fnd::Bytes cached = *certificatePicture({ 20, 20 }).pngData();
        auto editor = openStored(cached);
        ASSERT_TRUE(save(*editor));
        EXPECT_EQ(alerts(), std::vector<std::string> { c.alert });
        EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), kCertificateOldCache);
        EXPECT_EQ(top(), editor);
        // A spinner still turning would mean that the editor had not noticed the end of the failed
        // upload.
        EXPECT_FALSE(editor->activityIndicator()->isAnimating());
        // The pending file must still hold the cached bytes, because the second save has no other
        // picking step to supply them.
        EXPECT_EQ(fnd::FileManager::defaultManager().contents(CCertificateViewController::GetTempPath()), cached);
        // Closes the failure alert before trying again, so the second save starts with none
        // showing.
        dismissAlerts();

        // The next "保存" uploads the same picture, and this time it is kept.
        service.onPath("/resume/practice/edit", Reply::success(fnd::Value::object()));
        service.on("/resume/practice/list", Reply::success({ { "list", kCertificateFreshList } }));
        const auto again = save(*editor);
        ASSERT_TRUE(again && again->part("file"));
        EXPECT_EQ(again->part("file")->content, std::string(cached.begin(), cached.end()));
        EXPECT_TRUE(waitFor([&] { return top() == practice; }, 2));
        dismissAlerts();
    }
}

TEST_F(CertificateEditorTest, SignOutLeavesNoPendingPicture)
{
    auto editor = openNew();
    ASSERT_TRUE(editor);
    nameIt(*editor, "教师资格证");
    pickFromAlbum(*editor, certificatePicture({ 40, 40 }));
    // Proves that there was something to remove, so the check after sign-out cannot pass on an
    // empty start.
    ASSERT_TRUE(pendingLeft());
    UserDataManager::sharedUserDataManager()->logout();
    EXPECT_FALSE(pendingLeft());
}

} // namespace
