#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class EntDetails;
class JobDetails;

// What the posting screen shows of a posting, its company and its companions, worked out from
// the records alone so that the screen only lays it out. Numeric tests read a field's integer
// value, so a missing or non-numeric field counts as 0. Any thread.
class PostingContent {
public:
    // One information row of a page: `kind` indexes the page's title list.
    struct Row {
        int kind = 0;
        std::string title;
        std::string value;
    };

    // Titles of the job page's rows by kind; kinds 1 and 4 are never shown.
    static const std::vector<std::string>& exceptItemList();
    // Titles of the company page's rows by kind.
    static const std::vector<std::string>& exceptCompList();

    // "面议", "<min>元以上/月", "<max>元以下/月" or "<min>-<max>元/月", the amounts as the
    // posting gives them.
    static std::string salaryText(const fnd::Value& minSalary, const fnd::Value& maxSalary);
    // "<n>人", or "若干" when the number is 0 or no number.
    static std::string jobNumText(const fnd::Value& jobNum);
    // The job page's rows in kind order, each only when it has a value.
    static std::vector<Row> informationRows(const JobDetails& job);
    // The description joined from duties, requirements, benefits and other benefits.
    static std::string descriptionText(const JobDetails& job);
    // False when none of the four description parts is there at all.
    static bool hasDescription(const JobDetails& job);
    // The company page's rows, codes named through the package's code tables.
    static std::vector<Row> companyRows(const EntDetails& company);

    // A similar-job row's salary: "面议" below 1, else "<maxsalary>元/月".
    static std::string similarSalaryText(const fnd::Value& maxSalary);
    // Points: the header and at most five 45-point rows.
    static double similarStripHeight(std::size_t rows);
    // Course button `index` of a strip as wide as the screen.
    static gfx::Rect courseButtonFrame(std::size_t index, double screenWidth);
    // The course's page on the web root; the id goes in as one escaped path segment.
    static std::string courseAddress(std::string_view webRoot, std::string_view courseId);
    // `scheme` ("tel://", or "telprompt://" where the platform asks before calling) and the
    // number escaped, for a number of digits, "+", "-" and spaces holding at least one digit;
    // nothing for anything else.
    static std::optional<std::string> telAddress(std::string_view phoneNo, std::string_view scheme = "tel://");
    // A field as display text: "" for nothing or null.
    static std::string text(const fnd::Value& value);
};
