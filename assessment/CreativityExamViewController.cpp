/*
 * Turns the XML of a creativity report into records and draws them as one scrolling page.
 * initCreativityInfoView decides first: too few records lead to the no-report display, otherwise
 * it adds the introduction and hands the resulting y to initCreativityAnalysisView. From there
 * each drawing step starts at the bottom edge the one before it reached, down to the share button.
 * Scores meet their captions by position only, so the order of records in the document matters.
 */
#include "assessment/CreativityExamViewController.h"

#include "assessment/ExamReport.h"
#include "assessment/ReportParts.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <array>

namespace {

// Four dimensions and the total, in the order of the report's first five records.
constexpr std::array<const char*, 5> kCreativityRows { "冒险性素质特征：", "挑战性素质特征：", "好奇心素质特征：",
                                                       "想象力素质特征：", "创造力倾向测评总分：" };
// Also the highest index the page reads by caption, so a report needs at least five records.
constexpr std::size_t kCreativityTotal = 4;

std::string recordField(const CreativityExamViewController::Record& record, std::string_view key)
{
    // An absent field reads as an empty text, and the lookup adds nothing to the record.
    const auto found = record.find(key);
    return found == record.end() ? std::string() : found->second;
}

} // namespace

std::shared_ptr<CreativityExamViewController> CreativityExamViewController::initWithUserId(std::string userId)
{
    return std::make_shared<CreativityExamViewController>(std::move(userId));
}

CreativityExamViewController::CreativityExamViewController(std::string userId)
    : ExamReportViewController(std::move(userId), kReportType, "测评结果")
{
}

// Gathers values from consecutive data elements until an "f" element closes the record. The
// sequence a, b, f, a, b, f gives two records; values that follow the last "f" are dropped.
std::vector<CreativityExamViewController::Record> CreativityExamViewController::dimensionRecords(
    const fnd::XmlDocument* document)
{
    std::vector<Record> records;
    if (!document)
        return records;
    Record current;
    for (const auto& data : document->nodesForXPath(ExamReport::kDataPath)) {
        const auto type = data.attribute("dataType");
        // Elements without a type and those of type "c" are passed over and do not end the record
        // being gathered.
        if (!type || *type == "c")
            continue;
        if (*type == "f") {
            // Each child closes a record: the first takes the values gathered so far, a further
            // one yields a record holding only "f". An "f" element without children closes
            // nothing, and the gathered values carry over to the next.
            for (const auto& child : data.children()) {
                current["f"] = child.stringValue();
                records.push_back(std::move(current));
                // A moved-from record has unspecified content, so it is replaced by an empty one
                // before it is filled again.
                current = {};
            }
            continue;
        }
        // An element without a value adds nothing; a type that occurs twice within one record
        // keeps the later value.
        if (auto value = data.attribute("value"))
            current[*type] = std::move(*value);
    }
    return records;
}

void CreativityExamViewController::initCreativityInfoView()
{
    auto& page = *scrollView();
    // The missing document is tested first. Four records or fewer are refused because the analysis
    // reads records 0 to 4 and would run past the end.
    if (!xmlDoc() || dimensionRecords(xmlDoc().get()).size() <= kCreativityTotal) {
        ReportParts::showNoReport(page);
        return;
    }
    initCreativityAnalysisView(ReportParts::addIntroduction(
        page, ui::Screen::main().bounds().width(), "一、创造力简介",
        { "       创造力是指产生新思想，发现和创造新事物的能力。创造力与一般能力的区别在于它的新颖性和独创性， "
          "可以说，创造力就是用自己的方法创造新的，别人不知道的东西。",
          "       关于创造力构成因素的研究认为，知识、智能和优良的个性品质是创造力构成的基本要素，而优良的个性品质如永"
          "不满足的进取心、坚韧顽强的意志、积极主动的独立思考精神等更是发挥创造力的重要条件和保证。",
          "      《创造力倾向自评量表》从冒险性、挑战性、好奇心和想象力等四个维度对创造力的个性品质进行考察，以帮助您"
          "了解自身的创造力特点，为您进一步培养创造力提供有益的参考，并为您提升创造力提供针对性的建议。" }));
}

// Must be reached through initCreativityInfoView, whose check guarantees a document with at least
// five records.
void CreativityExamViewController::initCreativityAnalysisView(double y)
{
    const auto records = dimensionRecords(xmlDoc().get());
    auto& page = *scrollView();
    const double width = ui::Screen::main().bounds().width() - 20;
    auto section = ReportParts::heading(page, { 10, y + 20, width, 21 }, "二、您的创造力倾向分析", false, 17,
                                        ReportParts::accent());
    auto heading = ReportParts::heading(page, { 10, section->frame().maxY() + 15, width, 21 }, "1. 考察维度", false, 16);
    double bottom = heading->frame().maxY();
    for (const char* text : { "本量表共 50 题，分别从冒险性、挑战性、好奇心和想象力四个维度进行考察。",
                              "（1）冒险性（Risk）： 敢冒风险、敢为人先，并不断质疑和挑战现实与权威的性格特征。",
                              "（2）挑战性（Defy）： 克服困难，探索复杂问题并坚持不懈的毅力和决心。",
                              "（3）好奇心（Curiosity）： 以探究的心态关注新异事物和探索未知领域的行为倾向。",
                              "（4）想象力（Imagination）： 以视觉或语言等形式再现现实形象或创造新形象，预测可能性的能力和行为倾向。" })
        bottom = ReportParts::addParagraph(page, 10, bottom + 15, width, text);
    heading = ReportParts::heading(page, { 10, bottom + 30, width, 21 }, "2. 分数结果", false, 16);
    bottom = ReportParts::addParagraph(page, 10, heading->frame().maxY() + 10, width,
                                       "创造力特征剖析图，您各方面的素质分析如下：");
    double cardTop = bottom + 10;
    // addScoreCard returns the bottom edge of what it drew, and 20 points separate it from the
    // next card. Only row 4 is drawn as the total.
    for (std::size_t row = 0; row < kCreativityRows.size(); ++row)
        cardTop = addScoreCard(cardTop, kCreativityRows[row], records[row], row == kCreativityTotal) + 20;
    heading = ReportParts::heading(page, { 10, cardTop, width, 21 }, "3. 对您的建议", false, 16);
    // The advice is the "f" text of the last record: with exactly five records that is the total,
    // with a sixth it is the sixth.
    addShareButton(ReportParts::addAdvice(page, heading->frame().maxY() + 15, width, recordField(records.back(), "f")));
}

// `y` and the result are page coordinates, while everything inside the container is placed from
// the container's own top.
double CreativityExamViewController::addScoreCard(double y, const std::string& title, const Record& record, bool total)
{
    const double width = ui::Screen::main().bounds().width() - 20;
    // The height of 100 is provisional; it is replaced below once the texts have been placed.
    auto container = ui::View::create({ 10, y, width, 100 });
    container->setBackgroundColor(gfx::Color::clear());
    scrollView()->addSubview(container);

    auto card = ui::ImageView::create(gfx::Rect { 0, 0, width, 100 });
    card->setBackgroundColor(gfx::Color::fromRgb255(240, 239, 244, 0.5));
    card->setBorderWidth(0.5);
    card->setBorderColor(gfx::Color::fromRgb255(229, 229, 229));
    container->addSubview(card);
    const std::string score = recordField(record, "a");
    ReportParts::heading(*card, { 5, 5, width, 21 }, title + score + "分", false, 15, ReportParts::accent());
    ReportParts::addScoreBar(*card, card->frame().height() * 0.5 + 10, ReportParts::numberOf(score),
                             ReportParts::numberOf(recordField(record, "b")), score);

    // For the total, the first line follows the caption, the second becomes a paragraph of its own
    // and later lines are not shown. A dimension's text is used whole.
    const auto lines = fnd::split(recordField(record, "f"), "\n");
    const std::string description = total ? "创造力倾向总体描述：" + lines.front() : "特征描述：" + recordField(record, "f");
    double bottom = ReportParts::addParagraph(*container, 0, card->frame().maxY() + 10, width, description);
    if (total && lines.size() > 1)
        bottom = ReportParts::addParagraph(*container, 0, bottom + 10, width, lines[1]);
    auto frame = container->frame();
    // `bottom` is measured inside the container and so equals its height: with y at 300 and
    // `bottom` at 180, the method returns 480.
    frame.size.height = bottom;
    container->setFrame(frame);
    return frame.maxY();
}
