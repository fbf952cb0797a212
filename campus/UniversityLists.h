#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

// The university records of the customisation screens ({universityName, universityId,
// regionCode}) and what those screens work out of them. Pure; any thread.
class UniversityLists {
public:
    using List = std::vector<fnd::Value>;

    // A name of 10 or more characters (UTF-16 units) as its first 9 and "...", cut on whole
    // characters; shorter names whole.
    static std::string shownName(const std::string& name);
    // The records of `universities` (an array) whose name begins with `text`, in list order;
    // nothing for an empty text.
    static List prefixSearch(const fnd::Value& universities, const std::string& text);
    // The records of `universities` of the region `regionCode`, in list order.
    static List ofRegion(const fnd::Value& universities, const std::string& regionCode);
    static bool containsName(const List& list, const std::string& name);
    static void removeName(List& list, const std::string& name);
    static std::string name(const fnd::Value& record);
    // Nothing for a record without an id.
    static std::string id(const fnd::Value& record);

    // The ids to add (in `chosen` but not in `base`) and to delete (the other way round), each
    // id followed by a comma; a record without an id is in neither.
    struct Difference {
        std::string add;
        std::string del;
    };
    static Difference difference(const List& chosen, const List& base);

    // The ordering page's address: the web sign-in of `webRoot` with the ticket and `url`'s
    // path and query under the web root, both percent-encoded. A `url` off the web root's host opens as it is.
    static std::string orderingAddress(const std::string& webRoot, const std::string& url, const std::string& ticks);
};
