#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class BaseViewController;

// How a chosen row index of a choice question becomes the value the service expects.
enum class AnswerCoding {
    SwapZeroOne,   // "0" <-> "1"
    SwapZeroTwo,   // "0" <-> "2"
    Letters,       // "0".."4" -> "A".."E"
    Unchanged,
};

// One of the six career assessments. The screens name it by its index 0 to 5; the service and
// the report screens by its report type, always the index plus 1.
struct AssessmentRow {
    int index;
    const char* title;
    const char* reportTitle;
    const char* picture;     // a package PNG, by name
    const char* shortText;
    const char* sheet;       // the package property list of its questions, by name
    int codeBase;            // the answer code of the sheet's first entry
    AnswerCoding coding;
    // The report screen of this assessment for a user (its report type already given).
    std::shared_ptr<BaseViewController> (*reportScreen)(const std::string& userId);

    int reportType() const { return index + 1; }
};

// The one table of the six assessments, their question sheets and the answer records.
// Thread-safe (the table is constant; sheets are read anew from the package on each call).
namespace AssessmentTable {

constexpr int kCount = 6;
// The job-skills assessment, whose sheet ends with its one ranking question.
constexpr int kJobSkills = 0;

std::span<const AssessmentRow> rows();
// Nothing for an index outside 0 to 5.
const AssessmentRow* row(long long index);
// Nothing for a report type outside 1 to 6.
const AssessmentRow* rowForReportType(long long reportType);

// The question sheet of the assessment: its array of question entries; null for an index
// outside 0 to 5 or a sheet that is missing or holds no array.
fnd::Value questionSheet(long long index);

// Kinds of a question entry by its "Type" text.
bool isRankingQuestion(const fnd::Value& entry);   // "2"
bool hasEndCaptions(const fnd::Value& entry);      // "3"

// The value sent for the chosen row index text; an index text the coding does not name is sent
// unchanged. Coding never changes the chosen index it reads.
std::string codedAnswer(AnswerCoding coding, std::string_view chosenIndex);
// The decimal text of the code base plus the entry's position (0 for the first entry).
std::string answerCode(const AssessmentRow& row, std::size_t position);
// {"code": code, "value": value}.
fnd::Value answerRecord(std::string code, std::string value);

// The letter of a ranking row's text: "S", "E", "A", "R", "C" or "I"; "" for any other text.
std::string_view rankingLetter(std::string_view rowText);

} // namespace AssessmentTable
