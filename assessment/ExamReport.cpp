/*
 * Prepares the report text for the XML parser and reads chapters out of the parsed tree. parse()
 * first rewrites the encoding declaration; chapterEntries() then works on the document it
 * returned, chapter by chapter, and turns each child of a matching chapter into one map.
 */
#include "assessment/ExamReport.h"

#include "platform/foundation/XmlDocument.h"

#include <algorithm>

namespace ExamReport {

namespace {

constexpr std::string_view kReportGbkDeclaration = R"(encoding="GBK")";
constexpr std::string_view kReportUtf8Declaration = R"(encoding="utf-8")";
constexpr std::string_view kReportDimensionPrefix = "dimension";

void eraseReportCharacter(std::string& text, char removed) { text.erase(std::remove(text.begin(), text.end(), removed), text.end()); }

} // namespace

std::string withUtf8Declaration(std::string_view text)
{
    std::string rewritten;
    // Each replacement adds two characters, so the extra 4 covers two declarations; more would
    // only cost a reallocation.
    rewritten.reserve(text.size() + 4);
    std::size_t at = 0;
    for (auto found = text.find(kReportGbkDeclaration); found != std::string_view::npos;
         found = text.find(kReportGbkDeclaration, at)) {
        rewritten += text.substr(at, found - at);
        rewritten += kReportUtf8Declaration;
        // The search resumes behind the match in the source text, so the replacement itself is not
        // scanned again.
        at = found + kReportGbkDeclaration.size();
    }
    rewritten += text.substr(at);
    return rewritten;
}

std::shared_ptr<const fnd::XmlDocument> parse(std::string_view reportText)
{
    return fnd::XmlDocument::fromText(withUtf8Declaration(reportText));
}

bool isDimensionElement(const fnd::XmlNode& node)
{
    if (!node.isElement())
        return false;
    const auto name = node.name();
    // The strict comparison refuses plain "dimension" and accepts "dimension1".
    return name.size() > kReportDimensionPrefix.size() && name.starts_with(kReportDimensionPrefix);
}

std::vector<Entry> chapterEntries(const fnd::XmlDocument* document, std::string_view chapterId, bool keepLineBreaks)
{
    std::vector<Entry> entries;
    if (!document)
        return entries;
    for (const auto& chapter : document->nodesForXPath(kChapterPath)) {
        // A chapter without an id compares unequal to any chapterId and is passed over.
        if (chapter.attribute("id") != chapterId)
            continue;
        for (const auto& entry : chapter.children()) {
            Entry record;
            for (const auto& field : entry.children()) {
                const auto key = field.attribute("dataType");
                if (!field.isElement() || !key)
                    continue;
                if (*key == "e") {
                    if (auto value = field.attribute("value"))
                        record["e"] = std::move(*value);
                    continue;
                }
                // Each child overwrites the one before, which is why the last one's text remains.
                // A field without children adds no key, so callers must look keys up rather than
                // assume them.
                for (const auto& child : field.children()) {
                    auto text = child.stringValue();
                    eraseReportCharacter(text, ' ');
                    if (!keepLineBreaks)
                        eraseReportCharacter(text, '\n');
                    record[*key] = std::move(text);
                }
            }
            // Added even when no field was taken, so an entry can be an empty map.
            entries.push_back(std::move(record));
        }
    }
    return entries;
}

} // namespace ExamReport
