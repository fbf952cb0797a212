#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {
class XmlDocument;
class XmlNode;
}

// The assessment report as the service sends it: XML text whose declaration names GBK although
// the text reaches us decoded, a `report` root with `charpter` children holding `data` elements.
// Everything here is pure and safe from any thread.
namespace ExamReport {

inline constexpr std::string_view kDataPath = "report/charpter/data";
inline constexpr std::string_view kChapterPath = "report/charpter";
inline constexpr std::string_view kValuePath = "report/charpter/data/value";

// Every exact `encoding="GBK"` becomes `encoding="utf-8"`; nothing else changes.
std::string withUtf8Declaration(std::string_view text);
// The rewritten text parsed (as UTF-8, whatever else it declares); null when it does not parse.
std::shared_ptr<const fnd::XmlDocument> parse(std::string_view reportText);

// An element named "dimension" followed by at least one more character.
bool isDimensionElement(const fnd::XmlNode& node);

// One entry of a chapter: field key ("e", "f", ...) to its text.
using Entry = std::map<std::string, std::string, std::less<>>;

// The entries of every chapter whose `id` is `chapterId`, in document order. A field "e" gives
// its `value` attribute unchanged; any other field the text of its last child node with plain
// spaces removed, and line breaks too unless `keepLineBreaks`. A field that is no element,
// lacks `dataType`, or is an "e" without `value`, is skipped. Empty for a null document.
std::vector<Entry> chapterEntries(const fnd::XmlDocument* document, std::string_view chapterId, bool keepLineBreaks);

} // namespace ExamReport
