#include "community/ActivityViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/DiscoverViewController.h"
#include "community/JobForumViewController.h"
#include "tests/web/ScreenFixture.h"

#include <functional>

namespace {

using CommunityScreensTest = ScreenFixture;

TEST_F(CommunityScreensTest, EachScreenShowsItsTitle)
{
    struct Case {
        std::function<std::shared_ptr<BaseViewController>()> make;
        std::string title;
    };
    const Case cases[] = {
        {[] { return ActivityViewController::create(); }, "活动专区"},
        {[] { return JobForumViewController::create(); }, "职位讲堂"},
        {[] {
             auto article = ArticleDetailViewController::create();
             article->setArticleID("A-55");
             article->setFlag(1);
             return article;
         },
            "详情"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        showRoot(ui::ViewController::create());
        auto screen = push(c.make());
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_TRUE(showsText(c.title));
    }
}

TEST_F(CommunityScreensTest, DiscoverIsATabRootWithoutABackButton)
{
    auto discover = DiscoverViewController::create();
    showRoot(discover);
    EXPECT_EQ(discover->title(), "发现");
    EXPECT_TRUE(showsText("发现"));
    EXPECT_EQ(discover->leftBtn(), nullptr);
}

TEST_F(CommunityScreensTest, ArticleKeepsWhatTheRouterGaveIt)
{
    auto article = ArticleDetailViewController::create();
    EXPECT_EQ(article->flag(), 0);
    article->setArticleID("A-55");
    article->setFlag(1);
    push(article);
    EXPECT_EQ(article->articleID(), "A-55");
    EXPECT_EQ(article->flag(), 1);
}

} // namespace
