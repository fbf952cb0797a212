#include "platform/ui/WebView.h"
#include "resume/SumeWebView.h"
#include "tests/web/ScreenFixture.h"

#include <vector>

namespace {

using SumeWebViewTest = ScreenFixture;

TEST_F(SumeWebViewTest, ClosingPopsThePageThenTellsTheOpener)
{
    auto opener = ui::ViewController::create();
    showRoot(opener);
    auto resume = SumeWebView::create();
    std::vector<bool> told;
    std::vector<std::size_t> depthWhenTold;
    resume->setPopBack([&](bool popped) {
        told.push_back(popped);
        depthWhenTold.push_back(navigation->viewControllers().size());
    });
    push(resume);
    EXPECT_NE(resume->web(), nullptr);

    resume->closePage();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(depthWhenTold, std::vector<std::size_t>{1});
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), opener);
}

TEST_F(SumeWebViewTest, ClosingWithoutACallbackOnlyPops)
{
    auto resume = push(SumeWebView::create());
    resume->closePage();
    testing_support::advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
