// Assessment reports from the service: any text parsed as the report screens parse it, every
// node the screens reach read, and the chapter query's texts cleaned as the screens rely on.
#include "assessment/ExamReport.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/XmlDocument.h"

#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto document = ExamReport::parse(fuzzing::text(data, size));
    if (!document)
        return 0;
    std::size_t read = 0;
    std::function<void(const fnd::XmlNode&, int)> walk = [&](const fnd::XmlNode& node, int depth) {
        read += node.stringValue().size() + node.name().size();
        fuzzing::require(!ExamReport::isDimensionElement(node) || node.name().starts_with("dimension"),
                         "a dimension element is named for one");
        if (depth < 8)
            for (const auto& child : node.children())
                walk(child, depth + 1);
    };
    for (auto path : { ExamReport::kDataPath, ExamReport::kChapterPath, ExamReport::kValuePath })
        for (const auto& node : document->nodesForXPath(path))
            walk(node, 0);
    for (const char* chapter : { "3", "4", "6" }) {
        for (bool keepLineBreaks : { false, true }) {
            for (const auto& entry : ExamReport::chapterEntries(document.get(), chapter, keepLineBreaks)) {
                for (const auto& [key, value] : entry) {
                    if (key == "e")
                        continue;
                    fuzzing::require(value.find(' ') == std::string::npos, "entry texts lose their spaces");
                    fuzzing::require(keepLineBreaks || value.find('\n') == std::string::npos,
                                     "entry texts lose their line breaks unless kept");
                }
            }
        }
    }
    // The input bounds what the reader hands out: no entity grows it.
    fuzzing::require(read <= size * 64 + 4096, "reading a report does not expand it");
    return 0;
}
