/*
 * Checks how a report's XML is read, from the raw text to the entries a result screen shows. Text
 * goes through parse, which yields a document; the path constants and chapterEntries then query
 * it, and each entry maps a field's dataType to its text. The last test takes the same sample
 * through the skills screen, which decides by exam type and chapter whether line breaks survive.
 * The tests use literal XML, so they need neither a package nor a service.
 */
#include "assessment/ExamReport.h"
#include "assessment/SkillsExamResultViewController.h"
#include "platform/foundation/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Entries = std::vector<ExamReport::Entry>;

TEST(ExamReportTest, TheGbkDeclarationStillGivesIntactChinese)
{
    // Each occurrence of the sequence is replaced, even the one inside the attribute of element a,
    // because the rewrite works on plain text and knows nothing of XML structure.
    EXPECT_EQ(ExamReport::withUtf8Declaration(R"(<?xml version="1.0" encoding="GBK"?><a b='encoding="GBK"'/>)"),
              R"(<?xml version="1.0" encoding="utf-8"?><a b='encoding="utf-8"'/>)");
    // Only the exact sequence is rewritten; the parse reads every declaration as UTF-8 anyway.
    EXPECT_EQ(ExamReport::withUtf8Declaration("encoding='GBK' encoding=\"gbk\""), "encoding='GBK' encoding=\"gbk\"");
    // The first declaration matches the rewritten sequence. The other two, with single quotes or
    // lower case, keep their encoding name, and the Chinese text must still come through.
    for (const char* declaration : { R"(<?xml version="1.0" encoding="GBK"?>)", R"(<?xml version='1.0' encoding='GBK'?>)",
                                     R"(<?xml version="1.0" encoding="gbk"?>)" }) {
        auto document = ExamReport::parse(std::string(declaration) + "<report><charpter><data>艺术型　研究型</data></charpter></report>");
        ASSERT_NE(document, nullptr) << declaration;
        const auto data = document->nodesForXPath(ExamReport::kDataPath);
        ASSERT_EQ(data.size(), 1u) << declaration;
        EXPECT_EQ(data[0].stringValue(), "艺术型　研究型") << declaration;
    }
}

TEST(ExamReportTest, AReportUnderAnotherRootHasNoNodes)
{
    // The chapter and data elements are the usual ones; only the root differs, which is enough to
    // make the three paths and the chapter query find nothing.
    auto document = ExamReport::parse(R"(<result><charpter id="3"><data dataType="e" value="x"/></charpter></result>)");
    ASSERT_NE(document, nullptr);
    for (auto path : { ExamReport::kDataPath, ExamReport::kChapterPath, ExamReport::kValuePath })
        EXPECT_TRUE(document->nodesForXPath(path).empty()) << path;
    EXPECT_TRUE(ExamReport::chapterEntries(document.get(), "3", false).empty());
    // A null document counts as an empty report, so a caller may query before one has been parsed.
    EXPECT_TRUE(ExamReport::chapterEntries(nullptr, "3", false).empty());
}

TEST(ExamReportTest, DimensionElementsAreNamedDimensionAndMore)
{
    auto document = ExamReport::parse(
        R"(<report><charpter><data><dimensionA/><dimension/><dimension1/><dimensio/><xdimension1/>text</data></charpter></report>)");
    ASSERT_NE(document, nullptr);
    std::vector<bool> dimensions;
    for (const auto& child : document->nodesForXPath(ExamReport::kDataPath)[0].children())
        dimensions.push_back(ExamReport::isDimensionElement(child));
    // A name must begin with "dimension" and go on after it: "dimensionA" and "dimension1" pass,
    // the bare word does not. The sixth value belongs to the text node, which children() returns
    // too.
    EXPECT_EQ(dimensions, (std::vector<bool> { true, false, true, false, false, false }));
}

// Chapter "3" twice, then "6"; fields with spaces (plain and full-width) and line breaks.
constexpr const char* kChapters = R"(<report>
  <charpter id="3">
    <item>
      <field dataType="e" value="你的优势技能 ：社会型"/>
      <field dataType="f">善于 沟通
乐于　助人</field>
    </item>
  </charpter>
  <charpter id="6">
    <item>
      <field dataType="e" value="教育"/>
      <field dataType="f">学校：中学 教师
企业：培训讲师</field>
    </item>
  </charpter>
  <charpter id="3">
    <item><field dataType="e" value="第二章"/><field dataType="f">one</field><field dataType="f">last</field></item>
    <item>
      stray text
      <field value="no key">x</field>
      <field dataType="e"/>
      <field dataType="g">kept</field>
    </item>
  </charpter>
  <charpter><item><field dataType="e" value="no id"/></item></charpter>
</report>)";

TEST(ExamReportTest, ChapterQueryTakesEveryChapterOfTheIdAndCleansTheTexts)
{
    auto document = ExamReport::parse(kChapters);
    ASSERT_NE(document, nullptr);
    const Entries chapter3 = ExamReport::chapterEntries(document.get(), "3", false);
    // Both chapters with id 3 contribute, in document order, one entry per item. Within an item a
    // later field with the same dataType wins, so "last" replaces "one". A field without a
    // dataType, a field with neither value nor text, and stray text leave no trace. Plain spaces
    // and line breaks go from element text, while the full-width space stays and the value
    // attribute keeps its plain space.
    const Entries expected3 {
        { { "e", "你的优势技能 ：社会型" }, { "f", "善于沟通乐于　助人" } },
        { { "e", "第二章" }, { "f", "last" } },
        { { "g", "kept" } },
    };
    EXPECT_EQ(chapter3, expected3);
    const Entries kept = ExamReport::chapterEntries(document.get(), "3", true);
    // The flag saves only the line break; the plain space in "善于 沟通" is still removed.
    EXPECT_EQ(kept[0].at("f"), "善于沟通\n乐于　助人");
    EXPECT_TRUE(ExamReport::chapterEntries(document.get(), "9", false).empty());
}

TEST(ExamReportTest, SkillsScreenKeepsLineBreaksInChapterSixAndInTheInterestReport)
{
    struct Case {
        int examType;
        const char* chapter;
        const char* text;
    };
    // Exam type 1 keeps line breaks in chapter 6 only, while type 4 keeps them in chapter 3 as
    // well.
    const Case cases[] = {
        { 1, "3", "善于沟通乐于　助人" },
        { 1, "6", "学校：中学教师\n企业：培训讲师" },
        { 4, "3", "善于沟通\n乐于　助人" },
        { 4, "6", "学校：中学教师\n企业：培训讲师" },
    };
    for (const auto& c : cases) {
        auto screen = SkillsExamResultViewController::initUserId("10001", c.examType);
        screen->setXmlDoc(ExamReport::parse(kChapters));
        const auto entries = screen->searchXmlWithCharpterId(c.chapter);
        ASSERT_FALSE(entries.empty()) << c.examType << " " << c.chapter;
        EXPECT_EQ(entries[0].at("f"), c.text) << c.examType << " " << c.chapter;
    }
}

} // namespace
