/*
 * Turns a skills or interest report into one scrolling page: a radar chart of six dimensions, an
 * analysis sentence, chapter texts and recommended jobs. initRadarChartView() starts the layout,
 * scans the document and keeps its free texts in charpterList_, then passes the y reached so far
 * to the skills or the interest section. Both end in initRecommendedJobView(), which adds the
 * share button last. Job names travel as percent-encoded link addresses, which
 * linkLabelDidSelectLink() decodes into the keyword of a job search.
 */
#include "assessment/SkillsExamResultViewController.h"

#include "assessment/RadarChart.h"
#include "assessment/ReportParts.h"
#include "core/Common.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "search/EntPicSearchViewController.h"

#include <algorithm>

namespace {

// The dimension titles by axis, for the skills report and for the interest report.
constexpr std::array<std::string_view, 6> kSkillTitles { "艺术型", "社会型", "经营型", "事务型", "操作型", "研究型" };
// Both tables are lookup keys matched exactly against the report's "title" attributes, so a
// changed character would leave that axis at 0.
constexpr std::array<std::string_view, 6> kInterestTitles { "艺术", "社会", "经营", "事务", "操作", "研究" };
// Where the type code starts in the analysis sentence.
constexpr std::size_t kTypeCodeLocation = 35;
// One UTF-16 unit long, which the "+ 1" steps past a found colon rely on.
constexpr std::string_view kColon = "：";

// An absent field reads as empty; the layouts check contains() first where a missing field must
// skip the entry.
std::string field(const ExamReport::Entry& entry, std::string_view key)
{
    const auto found = entry.find(key);
    return found == entry.end() ? std::string() : found->second;
}

std::vector<ui::TextRange> throughColon(std::string_view text)
{
    if (auto range = ReportParts::throughFirstColon(text))
        return { *range };
    return {};
}

} // namespace

std::shared_ptr<SkillsExamResultViewController> SkillsExamResultViewController::initUserId(std::string userId, int examType)
{
    return std::make_shared<SkillsExamResultViewController>(std::move(userId), examType);
}

SkillsExamResultViewController::SkillsExamResultViewController(std::string userId, int examType)
    : ExamReportViewController(std::move(userId), examType, "评测结果")
{
}

void SkillsExamResultViewController::viewDidLoad()
{
    ExamReportViewController::viewDidLoad();
    // The job search opened from a job name shows a bare back arrow.
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string()));
}

// Gathers in one pass the type code, the scores by title and the text of each child that is not a
// dimension. The texts keep document order, which the skills page depends on when it picks them by
// index. If a title occurs twice, the later score replaces the earlier one.
SkillsExamResultViewController::Scan SkillsExamResultViewController::scanReport(const fnd::XmlDocument* document,
                                                                                int examType)
{
    Scan scan;
    if (!document)
        return scan;
    const auto& titles = examType == kSkillsType ? kSkillTitles : kInterestTitles;
    std::map<std::string, std::string, std::less<>> scores;
    for (const auto& data : document->nodesForXPath(ExamReport::kDataPath)) {
        if (data.attribute("dataType") == "e")
            scan.typeCode = data.attribute("value").value_or("");
        for (const auto& child : data.children()) {
            if (!ExamReport::isDimensionElement(child)) {
                scan.texts.push_back(child.stringValue());
                continue;
            }
            // A dimension needs both attributes to count; one without a value is dropped instead
            // of being stored as an empty score.
            auto title = child.attribute("title");
            auto value = child.attribute("value");
            if (title && value)
                scores[*title] = std::move(*value);
        }
    }
    // Walking the titles, not the document, puts the scores in axis order however the report lists
    // them. In a skills report "社会型" with "72" becomes values[1] = 72, and a title without a score
    // gives 0.
    for (std::size_t axis = 0; axis < titles.size(); ++axis) {
        const auto score = scores.find(titles[axis]);
        scan.values[axis] = score == scores.end() ? 0 : static_cast<int>(fnd::intValue(fnd::Value(score->second)));
    }
    return scan;
}

std::string SkillsExamResultViewController::analysisSentence(int examType, const std::string& typeCode)
{
    // Both words have two characters, so the type code starts at the same place for either report:
    // 9 + 2 + 16 + 2 + 6 = 35 units. A change to the wording must be matched in kTypeCodeLocation,
    // or the accent colour falls on the wrong characters.
    const std::string kind = examType == kSkillsType ? "技能" : "兴趣";
    return "上图列出了你的职业" + kind + "测评结果，从图中可以看出你的职业" + kind + "类型为:  " + typeCode;
}

// Splits a line of the form "label：name，name" into the accent range after the colon and one link
// per name. For "软件：编程，测试" the colon is at 2 and the length is 8, so the accent is 5 units from 3,
// and the links cover 2 units from 3 and 2 units from 6. A line without a colon gets neither.
SkillsExamResultViewController::JobLine SkillsExamResultViewController::jobLine(const std::string& line)
{
    JobLine result;
    const auto colon = fnd::utf16Find(line, kColon);
    if (!colon)
        return result;
    const std::size_t namesAt = *colon + 1;
    const std::size_t length = fnd::utf16Length(line);
    result.accent = ui::TextRange { namesAt, length - namesAt };
    for (const auto& name : fnd::split(fnd::utf16SubstringFrom(line, namesAt), "，")) {
        // Doubled or trailing commas leave empty pieces, which have nothing to link.
        if (name.empty())
            continue;
        // The name is searched for in the whole line because the link range counts from the line's
        // start, not from the names.
        if (auto at = fnd::utf16Find(line, name))
            result.links.emplace_back(fnd::percentEncode(name), ui::TextRange { *at, fnd::utf16Length(name) });
    }
    return result;
}

double SkillsExamResultViewController::left() const
{
    return 10;
}

// The screen less the 10-point margin on both sides: 300 on a screen 320 wide.
double SkillsExamResultViewController::width() const
{
    return ui::Screen::main().bounds().width() - 20;
}

// Returns the label instead of its bottom. Its text is already set and its height fitted, so
// callers can read frame().maxY() at once.
std::shared_ptr<ui::LinkLabel> SkillsExamResultViewController::addParagraph(double y, const std::string& text,
                                                                           const std::vector<ui::TextRange>& accents)
{
    auto label = ReportParts::paragraph(left(), y, width());
    scrollView()->addSubview(label);
    ReportParts::setParagraphText(*label, text, accents);
    return label;
}

void SkillsExamResultViewController::initRadarChartView()
{
    const Scan scan = scanReport(xmlDoc().get(), examType());
    // Kept in the member because initSkillDataView() reads the texts after this scan is gone.
    charpterList_ = scan.texts;
    auto& page = *scrollView();
    const bool skills = examType() == kSkillsType;
    // The skills page uses texts 0 (description), 1 and 2 (the two advice blocks) by index, and
    // this check is what keeps those accesses in range. The interest page uses none of them and
    // needs only the document.
    if (!xmlDoc() || (skills && charpterList_.size() < 3)) {
        ReportParts::showNoReport(page);
        return;
    }
    const double screenWidth = ui::Screen::main().bounds().width();
    auto heading = ReportParts::heading(page, { 10, 15, 150, 21 }, "测评结果雷达图", true, 17);

    radarChart_ = RadarChart::create({ left(), heading->frame().maxY() + 5, width(), 270 });
    radarChart_->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    radarChart_->setDataSeries(std::vector<double>(scan.values.begin(), scan.values.end()));
    // Replaces the radius taken from the frame, which the height would allow to reach 122. At 100
    // the web spans 35 to 235 of the 270 points and stays clear of the top icon, at 8 to 28, and
    // the bottom one, at 240 to 260.
    radarChart_->setR(100);
    radarChart_->setMinValue(0);
    radarChart_->setMaxValue(100);
    radarChart_->setSteps(5);
    radarChart_->setShowStepText(true);
    radarChart_->setDrawPoints(true);
    radarChart_->setColorOpacity(1);
    radarChart_->setDataLineColor(gfx::Color::fromRgb255(255, 0, 0));
    radarChart_->setFillArea(false);
    page.addSubview(radarChart_);

    const gfx::Rect chart = radarChart_->frame();
    // The icons are added to the page after the chart, so they lie over its opaque background, and
    // their frames are in page coordinates.
    auto icon = [&page](const char* name, const gfx::Rect& frame) {
        auto view = ui::ImageView::create(frame);
        view->setBackgroundColor(gfx::Color::clear());
        view->setImage(Common::packagePicture(name));
        page.addSubview(view);
        return frame;
    };
    icon("tb01", { (screenWidth - 35) / 2, heading->frame().maxY() + 13, 35, 20 });
    icon("tb02", { (screenWidth - 35) / 2, chart.maxY() - 30, 35, 20 });
    // The rows 113 and 218 are fixed to the chart's top at 41 and its radius of 100: the centre is
    // at 176 and the side corners of the outer ring at 126 and 226. Moving the heading or the
    // chart means moving these too.
    const auto upperRight = icon("tb03", { chart.maxX() - 55, 113, 35, 18 });
    icon("tb04", { upperRight.x(), 218, 35, 18 });
    const auto lowerLeft = icon("tb05", { chart.x() + 20, 218, 35, 18 });
    icon("tb06", { lowerLeft.x(), 113, 35, 18 });

    auto analysis = ui::Label::create({ left(), chart.maxY() + 5, width(), 45 });
    analysis->setBackgroundColor(gfx::Color::clear());
    analysis->setFont(gfx::Font::helvetica(15));
    analysis->setNumberOfLines(0);
    analysis->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    ui::AttributedString sentence(analysisSentence(examType(), scan.typeCode));
    sentence.setLineSpacing(4);
    // Attributed ranges count UTF-16 units, so the code's length is measured in them and not in
    // bytes.
    sentence.setColor(ReportParts::accent(), kTypeCodeLocation, fnd::utf16Length(scan.typeCode));
    analysis->setAttributedText(std::move(sentence));
    page.addSubview(analysis);

    double bottom = analysis->frame().maxY();
    if (skills) {
        const auto& description = charpterList_[0];
        const double height = heightForStringFontSizeAndWidth(description, 15, width());
        // The measuring call is not given the line spacing of 4 set below; the extra 30 points
        // leave room for it.
        auto label = ui::Label::create({ left(), bottom + 10, width(), height + 30 });
        label->setBackgroundColor(gfx::Color::clear());
        label->setFont(gfx::Font::helvetica(15));
        label->setNumberOfLines(0);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        ui::AttributedString text(description);
        text.setLineSpacing(4);
        label->setAttributedText(std::move(text));
        page.addSubview(label);
        bottom = label->frame().maxY();
    }
    const double sectionTop = ReportParts::addSeparator(page, bottom + 10, screenWidth);
    if (skills)
        initSkillDataView(sectionTop);
    else
        initInterestDataView(sectionTop);
}

// Stacks the entries of chapter 3, then the advice on suitable and unsuitable jobs, and ends with
// the recommended jobs. It needs at least three texts in charpterList_, which initRadarChartView()
// has checked.
void SkillsExamResultViewController::initSkillDataView(double y)
{
    auto& page = *scrollView();
    for (const auto& entry : searchXmlWithCharpterId("3")) {
        if (!entry.contains("e") || !entry.contains("f"))
            continue;
        const std::string e = field(entry, "e");
        const std::string f = field(entry, "f");
        const auto colon = fnd::utf16Find(e, kColon);
        std::string text = e + std::string(kColon) + f;
        double top = y + 20;
        // A long enough title with a colon is split: "较强技能：操作型" gives the bold heading "较强技能：" and
        // a paragraph that starts with "操作型：". Any other title stays whole, in one paragraph with
        // its text.
        if (fnd::utf16Length(e) >= 6 && colon) {
            auto heading = ReportParts::heading(page, { left(), y + 20, width(), 21 }, fnd::utf16Prefix(e, *colon + 1),
                                                true, 16);
            text = fnd::utf16SubstringFrom(e, *colon + 1) + std::string(kColon) + f;
            top = heading->frame().maxY() + 10;
        }
        y = addParagraph(top, text, throughColon(text))->frame().maxY();
    }
    auto heading = ReportParts::heading(page, { left(), y + 20, width(), 21 }, "职业选择建议", true, 16);
    auto good = ReportParts::heading(page, { left(), heading->frame().maxY() + 10, width(), 21 },
                                     "选择与你所擅长的技能相关的职业：", true, 16);
    // Spaces go before the split, so a line of nothing but spaces becomes empty and is skipped by
    // initAdviceDetailsWithLabelBottom().
    auto adviceLines = [this](std::size_t item) {
        return fnd::split(fnd::replaceAll(charpterList_[item], " ", ""), "\n");
    };
    double end = initAdviceDetailsWithLabelBottom(adviceLines(1), good->frame().maxY() + 10);
    auto poor = ReportParts::heading(page, { left(), end + 10, width(), 21 }, "尽量不选择与你不擅长技能相关的职业：",
                                     true, 16);
    end = initAdviceDetailsWithLabelBottom(adviceLines(2), poor->frame().maxY() + 10);
    initRecommendedJobView(ReportParts::addSeparator(page, end + 15, ui::Screen::main().bounds().width()));
}

double SkillsExamResultViewController::initAdviceDetailsWithLabelBottom(const std::vector<std::string>& lines, double y)
{
    double end = y;
    for (const auto& line : lines) {
        if (line.empty())
            continue;
        end = addParagraph(y, line, throughColon(line))->frame().maxY();
        y = end + 10;
    }
    return end;
}

void SkillsExamResultViewController::initInterestDataView(double y)
{
    auto& page = *scrollView();
    // A paragraph instead of a heading, because this title may wrap and a heading stays 21 high.
    // The bold font has to be set before setParagraphText() fits the height.
    auto heading = ReportParts::paragraph(left(), y + 20, width(), 16);
    heading->setFont(gfx::Font::helveticaBold(16));
    heading->setTextColor(gfx::Color::black());
    page.addSubview(heading);
    double bottom = ReportParts::setParagraphText(*heading, "基本特征、职业特征、适宜的工作环境、典型职业、发展建议");
    for (const auto& entry : searchXmlWithCharpterId("3")) {
        if (!entry.contains("e") || !entry.contains("f"))
            continue;
        const std::string text = field(entry, "e") + std::string(kColon) + field(entry, "f");
        bottom = addParagraph(bottom + 15, text, throughColon(text))->frame().maxY();
    }
    initRecommendedJobView(ReportParts::addSeparator(page, bottom + 15, ui::Screen::main().bounds().width()));
}

void SkillsExamResultViewController::initRecommendedJobView(double y)
{
    auto& page = *scrollView();
    const bool skills = examType() == kSkillsType;
    auto heading = ReportParts::heading(page, { left(), y + 20, width(), 21 },
                                        std::string("推荐与您的") + (skills ? "擅长技能" : "职业兴趣类型") + "相匹配的职位",
                                        true, 16);
    double position = heading->frame().maxY() + 10;
    // A weak pointer, so the labels on the controller's own page do not keep the controller alive.
    std::weak_ptr<ui::LinkLabelDelegate> delegate
        = std::static_pointer_cast<SkillsExamResultViewController>(sharedBase());
    // The recommendations are in chapter 6 of a skills report and chapter 4 of an interest report;
    // each group has its title in "e" and its lines of jobs in "f".
    for (const auto& group : searchXmlWithCharpterId(skills ? "6" : "4")) {
        if (!group.contains("e") || !group.contains("f"))
            continue;
        auto title = ReportParts::heading(page, { left(), position, width(), 21 }, field(group, "e"), false, 15);
        position = title->frame().maxY() + 10;
        for (const auto& line : fnd::split(field(group, "f"), "\n")) {
            if (line.empty())
                continue;
            const JobLine parts = jobLine(line);
            auto label = ReportParts::paragraph(left(), position, width());
            label->setDelegate(delegate);
            for (const auto& [address, range] : parts.links)
                label->addLink(address, range.location, range.length);
            page.addSubview(label);
            std::vector<ui::TextRange> accents;
            if (parts.accent)
                accents.push_back(*parts.accent);
            position = ReportParts::setParagraphText(*label, line, accents) + 10;
        }
        // Together with the 10 after the last line this leaves 17 between groups.
        position += 7;
    }
    // The button ends up 32 below the last job line, or 25 below the heading when no group was
    // shown.
    addShareButton(position + 15);
}

std::vector<ExamReport::Entry> SkillsExamResultViewController::searchXmlWithCharpterId(std::string_view chapterId) const
{
    return ExamReport::chapterEntries(xmlDoc().get(), chapterId, chapterId == "6" || examType() == 4);
}

void SkillsExamResultViewController::linkLabelDidSelectLink(ui::LinkLabel&, const std::string& address)
{
    // Reverses the encoding done in jobLine(). If the address cannot be decoded, or the controller
    // is not in a navigation stack, the tap does nothing.
    auto keyword = fnd::percentDecode(address);
    auto navigation = navigationController();
    if (!keyword || !navigation)
        return;
    auto search = EntPicSearchViewController::initWithKeyWord(*keyword);
    search->setPushFlag(0);
    search->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(search, true);
}
