#include "platform/foundation/LogText.h"

#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Whatever an address carries, the log shows no secret of it and stays in its line.
TEST(LogTextTest, AnAddressLosesItsUserPartQueryAndFragment)
{
    const struct {
        std::string url;
        std::string shown;
    } cases[] = {
        {"http://userx:PASSSECRET@127.0.0.1:8080/p.html#FRAGSECRET", "http://127.0.0.1:8080/p.html#..."},
        {"http://127.0.0.1/p.html?ticket=TICKETSECRET#FRAGSECRET", "http://127.0.0.1/p.html?..."},
        {"https://SECRET@x:SECRET@host/a", "https://host/a"},
        {"HTTP://SECRET:SECRET@host?q=SECRET", "HTTP://host?..."},
        {"http://SECRET:SECRET@host", "http://host"},
        // A user part may hold an unencoded "/", "?" or "#": past one of them an "@" may still
        // end it, so all up to the last "@" goes.
        {"http://alice:pa/SECRET@127.0.0.1:1/p", "http://...@127.0.0.1:1/p"},
        {"http://alice:pa#SECRET@127.0.0.1:1/p?SECRET", "http://...@127.0.0.1:1/p?..."},
        {"http://alice:pa?SECRET@host/p", "http://...@host/p"},
        {"http://SECRET@x:pa/SECRET@h@host/p#SECRET", "http://...@host/p#..."},
        {"http://host/a@b/c", "http://...@b/c"},
        {"http://host#SECRET@other", "http://...@other"},
        {"http://host/line\njobclient: FORGED", "http://host/line%0Ajobclient:%20FORGED"},
        {"http://host/\x1b[2J\a\x7f", "http://host/%1B[2J%07%7F"},
        {"http://host/\xff\xc2\x9b\u202e", "http://host/%FF%C2%9B%E2%80%AE"},
        {"http://host/职位/列表", "http://host/职位/列表"},
        {"http://host/p.html;jsessionid=SECRET", "http://host/p.html;..."},
        {"http://host/a;v=SECRET/b;SECRET/c?q=SECRET", "http://host/a;.../b;.../c?..."},
        {"http://host;x/;SECRET#;SECRET", "http://host;x/;...#..."},
        {"file:///etc/SECRET", "file:..."},
        {"JavaScript:alert('SECRET')", "javascript:..."},
        {"tovanapp://jobdetail?SECRET", "tovanapp:..."},
        {"data:text/html,SECRET", "data:..."},
        {"", "an address that does not read as one"},
        {"://SECRET", "an address that does not read as one"},
        {"SECRET\n:x", "an address that does not read as one"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.url);
        const std::string shown = fnd::addressForTheLog(row.url);
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(shown.find("SECRET"), std::string::npos);
    }
}

// What a person gives where an address may stand is shown by the same rule, with or without a
// scheme: a command's refusal quotes it.
TEST(LogTextTest, AnArgumentIsShownAsAnAddressIs)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"abc", "abc"},
        {"880101", "880101"},
        {"//alice:SECRET@h.example/p?ticket=SECRET2", "//h.example/p?..."},
        {"//alice:pa/SECRET@h.example/p#SECRET", "//...@h.example/p#..."},
        {"alice@SECRET@h.example/p", "h.example/p"},
        {"/articles/5;jsessionid=SECRET?x=SECRET", "/articles/5;...?..."},
        {"a line\njobclient: FORGED", "a%20line%0Ajobclient:%20FORGED"},
        {"http://alice:pa/SECRET@127.0.0.1:1/p", "http://...@127.0.0.1:1/p"},
        {"ftp://alice:SECRET@h/p", "ftp:..."},
        {"alice:SECRET@h.example", "alice:..."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const std::string shown = fnd::argumentForTheLog(row.text);
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(shown.find("SECRET"), std::string::npos);
    }
}

// An address of any length takes a bounded part of its line, cut between characters and escapes
// and marked, its query still said to be left out.
TEST(LogTextTest, ALongAddressIsCutToItsBound)
{
    const std::string start = "http://host/";
    struct Case {
        std::string name;
        std::string url;
        std::string shown;
    };
    std::vector<Case> cases = {
        {"at its bound", start + std::string(fnd::kAddressLogBytes - start.size(), 'a'),
         start + std::string(fnd::kAddressLogBytes - start.size(), 'a')},
        {"a byte past it", start + std::string(fnd::kAddressLogBytes - start.size() + 1, 'a'),
         start + std::string(fnd::kAddressLogBytes - start.size() - 3, 'a') + "..."},
        {"100,000 bytes with a query", start + std::string(100000, 'a') + "?ticket=SECRET",
         start + std::string(fnd::kAddressLogBytes - start.size() - 7, 'a') + "...?..."},
        {"a character across the cut", start + std::string(fnd::kAddressLogBytes - start.size() - 4, 'a') + "中中",
         start + std::string(fnd::kAddressLogBytes - start.size() - 4, 'a') + "..."},
        {"an escape across the cut", start + std::string(fnd::kAddressLogBytes - start.size() - 5, 'a') + "  ",
         start + std::string(fnd::kAddressLogBytes - start.size() - 5, 'a') + "..."},
        {"a long host", "http://" + std::string(100000, 'h') + "/p", "http://" + std::string(fnd::kAddressLogBytes - 10, 'h') + "..."},
    };
    // The address's own escapes across the cut, at each offset within a character's run of them:
    // kept whole, as many characters as fit before the mark. Escapes that spell no character
    // ("%E6%96" again and again) are each kept whole.
    const std::size_t room = fnd::kAddressLogBytes - start.size() - 3;
    const auto repeated = [](std::string_view text, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i)
            out += text;
        return out;
    };
    for (std::size_t offset = 0; offset < 9; ++offset) {
        const std::string pad(offset, 'a');
        cases.push_back({"文 escaped, offset " + std::to_string(offset), start + pad + repeated("%E6%96%87", 40),
            start + pad + repeated("%E6%96%87", (room - offset) / 9) + "..."});
    }
    for (std::size_t offset = 0; offset < 3; ++offset) {
        const std::string pad(offset, 'a');
        cases.push_back({"half characters escaped, offset " + std::to_string(offset), start + pad + repeated("%e6%96", 60),
            start + pad + repeated("%e6%96", 50).substr(0, (room - offset) / 3 * 3) + "..."});
    }
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string shown = fnd::addressForTheLog(row.url);
        EXPECT_EQ(shown, row.shown);
        EXPECT_LE(shown.size(), fnd::kAddressLogBytes);
        EXPECT_TRUE(fnd::isValidUtf8(shown));
    }
}

// A page's line is written as one line of the log, whatever bytes it holds: nothing in it can end
// the line, move a terminal's cursor, or be read back as another escape.
TEST(LogTextTest, ALineFromOutsideStaysOneEscapedLine)
{
    const struct {
        std::string line;
        std::string logged;
    } cases[] = {
        {"a\njobclient: the page program's zygote is given up: FORGED", "a\\njobclient: the page program's zygote is given up: FORGED"},
        {"\x1b[2J\a\r\t\x7f", "\\x1b[2J\\x07\\r\\t\\x7f"},
        {"a\\nb", "a\\\\nb"},
        {"\xc2\x9b" "31m\u2028\u202e\u2066", "\\u009b31m\\u2028\\u202e\\u2066"},
        {"\xe4\xb8 \xed\xa0\x80 \xff", "\\xe4\\xb8 \\xed\\xa0\\x80 \\xff"},
        {"求职 ok \U0001F600", "求职 ok \U0001F600"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.logged);
        EXPECT_EQ(fnd::oneLogLine(row.line, 1000), row.logged);
    }
}

// A line past its bound is cut between characters and escapes, never inside one, and says so.
TEST(LogTextTest, ALongLineIsCutOnACharacterBoundary)
{
    const struct {
        std::string line;
        std::size_t bytes;
        std::string logged;
    } cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abc..."},
        {"ab中文", 7, "ab..."},
        {"ab中文", 8, "ab中文"},
        {"\n\n\n\n", 5, "\\n..."},
        {"\xff\xff", 7, "\\xff..."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.logged);
        EXPECT_EQ(fnd::oneLogLine(row.line, row.bytes), row.logged);
    }
    for (std::size_t length = 990; length <= 1000; ++length) {
        const std::string logged = fnd::oneLogLine(std::string(length, 'a') + "中\U0001F600\x1b", 1000);
        EXPECT_LE(logged.size(), 1000u) << length;
        EXPECT_TRUE(fnd::isValidUtf8(logged)) << length;
        EXPECT_TRUE(std::none_of(logged.begin(), logged.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            << length;
    }
}

} // namespace
