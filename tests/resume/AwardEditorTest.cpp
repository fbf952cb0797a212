/*
 * Tests the award editor, whose save uploads a certificate picture along with the text fields. A
 * picked picture is scaled to the view and kept twice, as a working file and under a user defaults
 * key, and the tests follow it from the album to the multipart request. New awards come through
 * the kind menu, while stored ones are opened with or without a cached picture. Other tests cover
 * the date panel, which blocks the remaining rows while it is up, the replies a save can meet, and
 * the clearing of pictures at sign-out.
 */
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Button.h"
#include "resume/AddPracticeViewController.h"
#include "resume/AwardViewController.h"
#include "resume/PracticeViewController.h"
#include "resume/ResumeFormCell.h"
#include "tests/resume/PracticeFixture.h"
#include "views/InputViewController.h"

namespace {

using loopback::Reply;

// What the service lists after a save. It shares no id with kAwardOldCache, so the cache shows
// whether the list was fetched again.
const fnd::Value kAwardFreshList = fnd::Value::array({ { { "practiceId", "900" }, { "type", "5" } } });
const fnd::Value kAwardOldCache = fnd::Value::array({ { { "practiceId", "1" }, { "type", "1" } } });
// Carries a full day and a viewScope of "0", which the editor shows as a month and as visible to
// companies only.
const fnd::Value kStoredAward = { { "practiceId", "805" }, { "type", "5" },        { "name", "数学建模二等奖" },
                                  { "startTime", "2013-11-20" }, { "viewScope", "0" } };

// A plain colour is enough, because the tests look at sizes and bytes and not at what is pictured.
gfx::Image awardPicture(gfx::Size size)
{
    return gfx::Image::filled(gfx::Color::fromRgb255(200, 160, 40), size);
}

class AwardEditorTest : public PracticeFixture {
protected:
    void SetUp() override
    {
        PracticeFixture::SetUp();
        answerSaves(kAwardFreshList);
    }

    // Menu rows count from 0 and the types sent from 1, so row 4 opens the editor that sends type
    // "5".
    std::shared_ptr<AwardViewController> openNew() { return openFromMenu<AwardViewController>(4); }

    // Passing nullopt opens the award with no cached picture, the state in which a save is
    // refused.
    std::shared_ptr<AwardViewController> openStored(const std::optional<fnd::Bytes>& cachedPicture)
    {
        return openStoredPicture<AwardViewController>(kStoredAward, cachedPicture, kAwardOldCache, "获奖");
    }

    // Names the award through the text input, as a person types it.
    void nameIt(AwardViewController& editor, const std::string& name)
    {
        tapRow(editor.tableView(), AwardViewController::NameRow);
        auto input = std::dynamic_pointer_cast<InputViewController>(top());
        ASSERT_TRUE(input);
        // The text reaches the editor directly, with the row it belongs to. The input screen is
        // opened only to prove that the row leads there, and is then popped without being
        // confirmed.
        editor.setInputIndex(name, AwardViewController::NameRow);
        navigation->popViewController(false);
        settle(0.1);
    }

    // Gives an empty optional when no upload was received, so callers assert it before reading any
    // part.
    std::optional<loopback::ReceivedRequest> save(AwardViewController& editor) { return upload(editor); }
};

// The name is checked before the picture: with both absent only the name alert appears, and the
// picture alert follows once a name is set. Neither attempt may reach the service.
TEST_F(AwardEditorTest, ANewAwardIsRefusedWithoutANameOrAPicture)
{
    // A working file left by an earlier editor is not this award's picture.
    fnd::FileManager::defaultManager().writeAtomically(AwardViewController::GetTempPath(), { 1, 2, 3 });
    auto editor = openNew();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "奖项");
    tapRightItem(*editor);
    settle(0.1);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 获奖名称不能为空" });
    // The alert has to be closed, or the next comparison would find two entries instead of one.
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
    settle(0.1);
    nameIt(*editor, "校级一等奖学金");
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::NameRow), "校级一等奖学金");
    tapRightItem(*editor);
    settle(0.1);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请上传证书照片" });
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(top(), editor);
}

// Follows one new award from the default values to the refreshed list, checking both copies of the
// picture on the way.
TEST_F(AwardEditorTest, APickedPictureIsUploadedWithTheFieldsAndTheListIsFetchedAgain)
{
    auto editor = openNew();
    ASSERT_TRUE(editor);
    // The row shows only the month, but the same default goes out below as the day "2014-06-01".
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::DateRow), "2014年06月");
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::VisibilityRow), "所有人可见");
    EXPECT_FALSE(thumbnail(*editor));
    nameIt(*editor, "数学建模二等奖");
    pickFromAlbum(*editor, awardPicture({ 200, 100 }));
    const auto shown = thumbnail(*editor);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), (gfx::Size { 200, 100 }));
    // The picture lies in user defaults under the same name as the working file in the temporary
    // directory.
    EXPECT_TRUE(fnd::isData(Common::objectFromUserDefaults("reward_temp.png")));
    EXPECT_EQ(AwardViewController::GetTempPath(), fnd::Sandbox::tmp() / "reward_temp.png");

    const auto sent = save(*editor);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->envelope);
    const auto texts = textParts(*sent);
    const loopback::Part* file = filePart(*sent);
    // A vector of pairs compares order as well as content, so the text parts must be sent in
    // exactly this sequence.
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "userId", "7" }, { "actionType", "add" },          { "practiceId", "" },   { "type", "5" },
        { "name", "数学建模二等奖" }, { "startTime", "2014-06-01" }, { "viewScope", "1" }
    };
    EXPECT_EQ(texts, expected);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "file");
    EXPECT_EQ(file->fileName, "reward_temp.png");
    // Decoding the part proves that a whole image was sent, and its size that a picture smaller
    // than the view was not enlarged.
    const auto uploaded = gfx::Image::decode(fnd::Bytes(file->content.begin(), file->content.end()));
    ASSERT_TRUE(uploaded) << "the file part holds no PNG";
    EXPECT_EQ(uploaded->size(), (gfx::Size { 200, 100 }));

    EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
    EXPECT_EQ(lastParameter("/resume/practice/list"), fnd::Value({ { "userId", "7" }, { "type", "" } }));
    EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), kAwardFreshList);
    EXPECT_TRUE(waitFor([&] { return top() == practice; }));
}

TEST_F(AwardEditorTest, PicturesLargerThanTheViewAreScaledDownToFitKeepingTheirShape)
{
    struct Case {
        gfx::Size picked;
        gfx::Size sent;
    };
    // The scale is the smaller of the two side ratios and never above 1. For 300x900 in 320x568
    // the height decides: 568 / 900 is about 0.631, and 300 times that is 189.3, rounded to 189.
    // For 1000x500 the width decides with 0.32, giving 320x160.
    for (const Case& c : { Case { { 200, 100 }, { 200, 100 } }, Case { { 640, 1136 }, { 320, 568 } },
                           Case { { 1000, 500 }, { 320, 160 } }, Case { { 300, 900 }, { 189, 568 } } }) {
        SCOPED_TRACE(testing::Message() << c.picked.width << "x" << c.picked.height);
        EXPECT_EQ(AwardViewController::fittedPicture(awardPicture(c.picked), { 320, 568 }).size(), c.sent);
    }

    // Through the album: the working picture fits the editor's view.
    auto editor = openNew();
    ASSERT_TRUE(editor);
    pickFromAlbum(*editor, awardPicture({ 1000, 500 }));
    const auto bounds = editor->view()->bounds().size;
    const auto working = gfx::Image::fromFile(AwardViewController::GetTempPath());
    ASSERT_TRUE(working);
    EXPECT_EQ(working->size().width, bounds.width);
    // The picture is twice as wide as it is high, so the view's width sets the scale and the
    // height follows from it.
    EXPECT_EQ(working->size().height, std::round(500 * bounds.width / 1000));
    // Both copies must hold the same bytes, not merely pictures of equal size.
    EXPECT_EQ(fnd::dataBytes(Common::objectFromUserDefaults("reward_temp.png")),
              fnd::FileManager::defaultManager().contents(AwardViewController::GetTempPath()));
}

TEST_F(AwardEditorTest, TheDatePanelOpensOnTheEntrysMonthAndHoldsTheRowsWhileUp)
{
    // A single byte is no image, yet the upload at the end still goes out: a save needs cached
    // bytes, not ones that decode.
    auto editor = openStored(fnd::Bytes { 1 });
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::DateRow), "2013年11月");
    auto panel = editor->mydatePicker();
    ASSERT_TRUE(panel);
    // The panel rests at 960 while it is out and moves to 320 when it is up.
    EXPECT_EQ(panel->frame().y(), 960);

    tapRow(editor->tableView(), AwardViewController::DateRow);
    EXPECT_EQ(panel->frame().y(), 320);
    EXPECT_EQ(fnd::DateFormatter("yyyy-MM").stringFromDate(panel->myDatePicker()->date()), "2013-11");
    // While the panel is up these taps must open nothing, neither another screen nor the picture
    // sheet.
    for (int row : { AwardViewController::NameRow, AwardViewController::PictureRow, AwardViewController::VisibilityRow }) {
        tapRow(editor->tableView(), row);
        EXPECT_EQ(top(), editor) << row;
    }
    EXPECT_FALSE(editor->myActionSheet());
    ui::Driver::tap(*panel->cancelBtn());
    settle(0.5);
    // Cancelling keeps the stored string whole, day included.
    EXPECT_EQ(editor->startTime(), "2013-11-20");
    EXPECT_EQ(panel->frame().y(), 960);
    EXPECT_TRUE(editor->isTouchTableView());

    tapRow(editor->tableView(), AwardViewController::DateRow);
    // Confirming keeps the year and month only, so 2015-05-10 becomes "2015-05". The row shows
    // that string as it stands, and the upload carries the same one.
    panel->myDatePicker()->spinToDate(*fnd::DateFormatter("yyyy-MM-dd").dateFromString("2015-05-10"));
    ui::Driver::tap(*panel->confirmBtn());
    settle(0.5);
    EXPECT_EQ(editor->startTime(), "2015-05");
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::DateRow), "2015-05");
    // The name row opens its input again, which shows that the rows are released once the panel
    // has gone.
    tapRow(editor->tableView(), AwardViewController::NameRow);
    EXPECT_TRUE(std::dynamic_pointer_cast<InputViewController>(top()));
    navigation->popViewController(false);
    settle(0.1);

    const auto sent = save(*editor);
    ASSERT_TRUE(sent);
    const auto* startTime = sent->part("startTime");
    ASSERT_TRUE(startTime);
    EXPECT_EQ(startTime->content, "2015-05");
}

TEST_F(AwardEditorTest, TheDatePanelOpensOnAStoredDateInEveryFormTheRowShows)
{
    const struct {
        const char* stored;
        const char* shown;
        const char* opensOn;
    } cases[] = {
        { "2013-11-20", "2013年11月", "2013-11" },
        { "2013-11", "2013年11月", "2013-11" },
        { "2013年11月", "2013年11月", "2013-11" },
        { "2013年", "2013年", "2013-01" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A copy of the shared record, so that changing the date does not leak into other cases.
        fnd::Value record = kStoredAward;
        record["startTime"] = c.stored;
        auto editor = openStoredPicture<AwardViewController>(record, fnd::Bytes { 1 }, kAwardOldCache, "获奖");
        EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::DateRow), c.shown);
        tapRow(editor->tableView(), AwardViewController::DateRow);
        EXPECT_EQ(fnd::DateFormatter("yyyy-MM").stringFromDate(editor->mydatePicker()->myDatePicker()->date()), c.opensOn);
    }
}

TEST_F(AwardEditorTest, WithoutACameraTakingAPhotoDoesNothing)
{
    // Set before the sheet is used, since the choice to take a photo depends on whether a camera
    // exists.
    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
    auto editor = openNew();
    ASSERT_TRUE(editor);
    tapRow(editor->tableView(), AwardViewController::PictureRow);
    auto sheet = editor->myActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), "拍照");
    sheet->pressButtonAtIndex(sheet->firstOtherButtonIndex());
    // Leaves time for a picker to appear, so that finding none means it was not asked for.
    settle(0.5);
    EXPECT_FALSE(ui::ImagePickerController::visiblePicker());
    EXPECT_FALSE(editor->isPicModify());
}

TEST_F(AwardEditorTest, AStoredAwardUploadsItsCachedPictureAgainOrIsRefusedWithoutOne)
{
    // Kept as encoded bytes, because the upload is compared with them one for one: a cached
    // picture must go out without being encoded again.
    const fnd::Bytes cached = *awardPicture({ 30, 20 }).pngData();
    auto editor = openStored(cached);
    EXPECT_EQ(editor->title(), "获奖");
    EXPECT_EQ(editor->actionType(), "modify");
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::NameRow), "数学建模二等奖");
    EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::VisibilityRow), "仅企业可见");
    ASSERT_TRUE(thumbnail(*editor));
    EXPECT_EQ(thumbnail(*editor)->size(), (gfx::Size { 30, 20 }));
    const auto sent = save(*editor);
    ASSERT_TRUE(sent);
    for (const auto& [name, value] : { std::pair { "actionType", "modify" }, { "practiceId", "805" },
                                       { "startTime", "2013-11-20" }, { "viewScope", "0" } }) {
        ASSERT_TRUE(sent->part(name)) << name;
        EXPECT_EQ(sent->part(name)->content, value) << name;
    }
    ASSERT_TRUE(sent->part("file"));
    EXPECT_EQ(sent->part("file")->content, std::string(cached.begin(), cached.end()));

    // The second half needs a new start and an empty request record, or the upload just made would
    // spoil the count of zero.
    restart();
    service.clearRequests();
    editor = openStored(std::nullopt);
    EXPECT_FALSE(thumbnail(*editor));
    // No working file may remain here, otherwise the save below could take the first half's
    // picture for this award's.
    EXPECT_FALSE(fnd::FileManager::defaultManager().fileExists(AwardViewController::GetTempPath()));
    tapRightItem(*editor);
    settle(0.1);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请上传证书照片" });
    EXPECT_EQ(service.requestCount(), 0u);
}

// Each case sets the service's replies, saves a stored award and checks the alert, the cache and
// the screen left on top.
TEST_F(AwardEditorTest, OutcomesOfAnUpload)
{
    enum class Answer { Saved, Refused, Offline, Unreadable, SavedButListFailed };
    struct Case {
        const char* name;
        Answer answer;
        std::string alert;
        fnd::Value cache;
        bool back;
    };
    // A page of HTML with status 200 counts as a network failure, just like a dropped connection,
    // while an error envelope shows its own message. A list that cannot be fetched does not undo
    // the save: the editor still closes and only the cache stays old.
    for (const Case& c : { Case { "saved", Answer::Saved, "正确 / 添加成功!", kAwardFreshList, true },
                           Case { "refused", Answer::Refused, "提示 / X", kAwardOldCache, false },
                           Case { "offline", Answer::Offline, "提示 / 网络访问失败！", kAwardOldCache, false },
                           Case { "unreadable", Answer::Unreadable, "提示 / 网络访问失败！", kAwardOldCache, false },
                           Case { "list failed", Answer::SavedButListFailed, "正确 / 添加成功!", kAwardOldCache, true } }) {
        SCOPED_TRACE(c.name);
        restart();
        service.removeAllHandlers();
        service.onPath("/resume/practice/edit", c.answer == Answer::Refused      ? Reply::envelope(3001, "X")
                                                : c.answer == Answer::Offline    ? Reply::dropConnection()
                                                : c.answer == Answer::Unreadable ? Reply::raw("<html>", "text/html", 200)
                                                                                 : Reply::success(fnd::Value::object()));
        service.on("/resume/practice/list", c.answer == Answer::SavedButListFailed
                                                ? Reply::envelope(3001, "忙")
                                                : Reply::success({ { "list", kAwardFreshList } }));
        auto editor = openStored(fnd::Bytes { 0x89, 'P', 'N', 'G' });
        // The request is expected in every case, even when the connection is dropped before a
        // reply.
        ASSERT_TRUE(save(*editor));
        EXPECT_EQ(alerts(), std::vector<std::string> { c.alert });
        EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), c.cache);
        EXPECT_TRUE(waitFor([&] { return top() == (c.back ? std::static_pointer_cast<ui::ViewController>(practice)
                                                          : std::static_pointer_cast<ui::ViewController>(editor)); },
            2));
        // The form keeps its values whatever the outcome, also after the editor has left the
        // stack; the local pointer keeps it alive.
        EXPECT_EQ(shownValue(editor->tableView(), AwardViewController::NameRow), "数学建模二等奖");
    }
}

TEST_F(AwardEditorTest, SignOutLeavesNoPictureOfTheAccountBehind)
{
    auto editor = openNew();
    ASSERT_TRUE(editor);
    pickFromAlbum(*editor, awardPicture({ 40, 40 }));
    // Two ids, neither of them open in an editor, show that sign-out clears every cached picture
    // here and not just a current one.
    Common::setObjectToUserDefaultsWithKey(fnd::makeData({ 1 }), "practice_805.png");
    Common::setObjectToUserDefaultsWithKey(fnd::makeData({ 2 }), "practice_806.png");
    Common::setObjectToUserDefaultsWithKey(fnd::makeData({ 3 }), "headimage.jpg");
    // Without this the later check that the file is gone could pass on a file that was never
    // written.
    ASSERT_TRUE(fnd::FileManager::defaultManager().fileExists(AwardViewController::GetTempPath()));

    UserDataManager::sharedUserDataManager()->logout();
    for (const char* key : { "reward_temp.png", "practice_805.png", "practice_806.png" })
        EXPECT_TRUE(Common::objectFromUserDefaults(key).is_null()) << key;
    EXPECT_FALSE(fnd::FileManager::defaultManager().fileExists(AwardViewController::GetTempPath()));
    EXPECT_TRUE(Common::objectFromUserDefaults("headimage.jpg").is_null()) << "the avatar is the account's too";
}

} // namespace
