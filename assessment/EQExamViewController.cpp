/*
 * Turns the parsed report into one scrolling page, from top to bottom. layoutReport() leads to
 * initEQInfoView(), which checks that the values it needs are there and either shows the no-report
 * notice or draws the introduction and goes on to initEQAnalysisView(). Each block is placed from
 * the bottom of the one before, so the order of the calls is the order on the page. The accent
 * ranges are fixed offsets into the Chinese sentences, so wording and offsets have to change
 * together.
 */
#include "assessment/EQExamViewController.h"

#include "assessment/ExamReport.h"
#include "assessment/ReportParts.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {

// Where the score sentence shows "174" and the score, and where the percentile sentence shows
// its first number (UTF-16 units).
constexpr std::size_t kEqMaximumAt = 9;
// Counts the units before the score in the sentence built in initEQAnalysisView(): "174" takes 9
// to 11 and the space before the score is 26. Rewording the text ahead of it moves this number.
constexpr std::size_t kEqScoreAt = 27;
// Points at the space before the number, not at its first digit, which is at 19.
constexpr std::size_t kEqPercentileAt = 18;

} // namespace

std::shared_ptr<EQExamViewController> EQExamViewController::initWithUserId(std::string userId)
{
    return std::make_shared<EQExamViewController>(std::move(userId));
}

// The report type goes to the base class, which sends it as "type" with the fetch and with the
// share request.
EQExamViewController::EQExamViewController(std::string userId)
    : ExamReportViewController(std::move(userId), kReportType, "测评结果")
{
}

EQExamViewController::Values EQExamViewController::reportValues(const fnd::XmlDocument* document)
{
    Values values;
    if (!document)
        return values;
    // A flag rather than a test for an empty score, because a first "a" without a value stores ""
    // and the next "a" must still count as the percentile.
    bool scored = false;
    for (const auto& data : document->nodesForXPath(ExamReport::kDataPath)) {
        const auto type = data.attribute("dataType");
        if (type == "a") {
            // A missing attribute becomes "", so percentile is engaged whenever a second "a"
            // exists, even one with no value.
            auto value = data.attribute("value").value_or("");
            if (scored)
                values.percentile = std::move(value);
            else
                values.score = std::move(value);
            scored = true;
        } else if (type == "b") {
            values.maximum = data.attribute("value").value_or("");
        } else if (type == "f") {
            for (const auto& child : data.children())
                values.texts.push_back(child.stringValue());
        }
    }
    return values;
}

std::vector<ui::TextRange> EQExamViewController::percentileRanges(const std::string& sentence,
                                                                  const std::string& percentile)
{
    // For "85" the first range is 18 to 21, space, two digits, space. The "％" is then at 31, so
    // the second range starts at 31 - 3 = 28 and is 4 long. For "7" both ranges are 3 long.
    const bool wide = fnd::utf16Length(percentile) > 1;
    std::vector<ui::TextRange> ranges { { kEqPercentileAt, wide ? 4u : 3u } };
    const auto sign = fnd::utf16Find(sentence, "％");
    const std::size_t back = wide ? 3 : 2;
    if (sign && *sign >= back)
        ranges.push_back({ *sign - back, back + 1 });
    return ranges;
}

void EQExamViewController::initEQInfoView()
{
    auto& page = *scrollView();
    const Values values = reportValues(xmlDoc().get());
    // initEQAnalysisView() dereferences percentile and reads texts[0] and texts[1] without
    // checking, so this test has to come before it.
    if (!xmlDoc() || !values.percentile || values.texts.size() < 2) {
        ReportParts::showNoReport(page);
        return;
    }
    initEQAnalysisView(ReportParts::addIntroduction(
        page, ui::Screen::main().bounds().width(), "一、情商（EQ）简介",
        { "       情商（Emotional Intelligence Quotient）又称情绪智力，或情绪智慧，是一个人自我情绪管理以及管理他人情"
          "绪的能力指数。现在心理学家们普遍认为，情商水平的高低对一个人能否取得成功也有着重大的影响作用，有时其作用甚"
          "至要超过智力水平。",
          "       情商主要包括以下几个方面的内容：一是认识自身的情绪。因为只有认识自己，才能成为自己生活的主宰。二是能"
          "妥善管理自己的情绪。即能调控自己；三是自我激励，它能够使人走出生命中的低潮，重新出发。四是认知他人的情绪。"
          "这是与他人正常交往，实现顺利沟通的基础；五是人际关系的管理。即领导和管理能力。",
          "      《国际标准情商（EQ）测验》通过对上述内容的考察，一方面帮助您了解自身的情商水平，加强自我认知，另一方面"
          "为您的自我发展和提升提供针对性的建议。" }));
}

void EQExamViewController::initEQAnalysisView(double y)
{
    const Values values = reportValues(xmlDoc().get());
    auto& page = *scrollView();
    const double screenWidth = ui::Screen::main().bounds().width();
    const double width = screenWidth - 20;
    auto section = ReportParts::heading(page, { 10, y + 20, width, 21 }, "二、您的情商（EQ）分析", false, 17,
                                        ReportParts::accent());
    auto heading = ReportParts::heading(page, { 10, section->frame().maxY() + 15, width, 21 }, "1. 情商分数", false, 16);

    std::vector<ui::TextRange> scoreRanges { { kEqMaximumAt, 3 } };
    // With an empty score the sentence is 29 units long, and a range from 27 to 30 would run past
    // its end.
    if (!values.score.empty())
        scoreRanges.push_back({ kEqScoreAt, 3 });
    double bottom = ReportParts::addParagraph(page, 10, heading->frame().maxY() + 15, width,
                                              "本测验的最高分为 174 分，您的情商（EQ）得分为 " + values.score + " 分",
                                              scoreRanges);

    auto card = ui::View::create({ 10, bottom + 10, width, 60 });
    card->setBackgroundColor(gfx::Color::fromRgb255(240, 239, 244, 0.5));
    card->setBorderWidth(0.5);
    card->setBorderColor(gfx::Color::fromRgb255(229, 229, 229));
    page.addSubview(card);
    const std::string& percentile = *values.percentile;
    // The bar sits at 35 in the card's own coordinates (60 * 0.5 + 5). The percentile is passed
    // twice, as a number to measure against the maximum and as the text.
    ReportParts::addScoreBar(*card, card->frame().height() * 0.5 + 5, ReportParts::numberOf(percentile),
                             ReportParts::numberOf(values.maximum), percentile);

    const std::string sentence
        = "根据上图所示，您在人群中的百分位数为 " + percentile + " 分，表示您比 " + percentile + "％ 的人情商分数高。";
    bottom = ReportParts::addParagraph(page, 10, card->frame().maxY() + 10, width, sentence,
                                       percentileRanges(sentence, percentile));
    heading = ReportParts::heading(page, { 10, bottom + 15, width, 21 }, "2. 您的情商特点", false, 16);
    // Line breaks are taken out of the features here, while the advice below is handed over as it
    // came.
    bottom = ReportParts::addParagraph(page, 10, heading->frame().maxY() + 15, width,
                                       fnd::replaceAll(values.texts[0], "\n", ""));
    heading = ReportParts::heading(page, { 10, bottom + 15, width, 21 }, "3. 对您的建议", false, 16);
    // The share button comes last, since it sets the page's scrolling height from its own bottom
    // edge.
    addShareButton(ReportParts::addAdvice(page, heading->frame().maxY() + 15, width, values.texts[1]));
}
