#include "platform/web/PageSnapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

web::PageSnapshot ordinary()
{
    web::PageSnapshot snapshot;
    snapshot.width = 320;
    snapshot.height = 900;
    snapshot.text = "标题\n正文";
    snapshot.placed.text = "标题\n正文";
    snapshot.placed.pieces = {{0, 6, {8, 8, 40, 20}}, {7, 13, {8, 40, 40, 16}}};
    snapshot.links = {{"返回", "http://m.example.com/", {{8, 60, 30, 16}}}};
    snapshot.pictureBoxes["http://m.example.com/a.png"] = {120, 80};
    snapshot.wantedPictures = {"http://m.example.com/a.png"};
    snapshot.wantedStyleSheets = {"http://m.example.com/site.css"};
    return snapshot;
}

TEST(PageSnapshotTest, WhatThePageSendsReadsBackWhole)
{
    const auto read = web::PageSnapshot::fromValue(ordinary().toValue());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->height, 900);
    EXPECT_EQ(read->links.size(), 1u);
    EXPECT_EQ(read->placed.pieces.size(), 2u);
    EXPECT_EQ(web::findTextBox(read->placed, "正文"), (gfx::Rect{8, 40, 40, 16}));
    EXPECT_TRUE(read->wantedStyleSheets.contains("http://m.example.com/site.css"));
}

// Each a snapshot out of the form a page sends: the client takes none of it.
struct Broken {
    const char* name;
    std::function<void(fnd::Value&)> breakIt;
};

const Broken broken[] = {
    {"a height past the page's extent", [](fnd::Value& v) { v["height"] = 1e25; }},
    {"a negative height", [](fnd::Value& v) { v["height"] = -5; }},
    {"an endless width", [](fnd::Value& v) { v["width"] = std::numeric_limits<double>::infinity(); }},
    {"a width that is text", [](fnd::Value& v) { v["width"] = "320"; }},
    // Unsigned, as the page writes its pieces: a signed number is refused by its kind alone.
    {"a piece past its text", [](fnd::Value& v) { v["pieces"][1][1] = std::uint64_t{14}; }},
    {"a piece that ends before it begins", [](fnd::Value& v) { v["pieces"][0] = fnd::Value::array({6, 2, {0, 0, 1, 1}}); }},
    {"a negative piece", [](fnd::Value& v) { v["pieces"][0][0] = -1; }},
    {"a box with a not-a-number", [](fnd::Value& v) { v["links"][0]["boxes"][0][2] = std::nan(""); }},
    {"a box of negative width", [](fnd::Value& v) { v["links"][0]["boxes"][0][2] = -3; }},
    // The extent holds both ways: 2^31 points to the left or above is as far as to the right.
    {"a link's box far to the left", [](fnd::Value& v) { v["links"][0]["boxes"][0][0] = -2147483648.0 - 1; }},
    {"a piece's box far above", [](fnd::Value& v) { v["pieces"][0][2][1] = -1e300; }},
    {"a link without its address", [](fnd::Value& v) { v["links"][0].erase("url"); }},
    {"links that are not a list", [](fnd::Value& v) { v["links"] = "many"; }},
    {"a wanted picture that is a number", [](fnd::Value& v) { v["wantedPictures"].push_back(7); }},
    {"text past the bound", [](fnd::Value& v) { v["text"] = std::string(web::PageSnapshot::kMaxBytes + 1, 'a'); }},
    {"links past the bound together",
        [](fnd::Value& v) {
            for (std::size_t i = 0; i <= web::PageSnapshot::kMaxBytes >> 20; ++i)
                v["links"].push_back({{"text", ""}, {"url", std::string(1 << 20, 'u')}, {"boxes", fnd::Value::array()}});
        }},
    {"not a map", [](fnd::Value& v) { v = fnd::Value::array({1, 2}); }},
};

TEST(PageSnapshotTest, ASnapshotOutOfItsFormIsTakenAsNothing)
{
    for (const auto& [name, breakIt] : broken) {
        fnd::Value value = ordinary().toValue();
        breakIt(value);
        EXPECT_FALSE(web::PageSnapshot::fromValue(value)) << name;
    }
}

// Every part of a snapshot counts toward its 12 MB, its pieces too: text within the bound whose
// pieces pass it is refused, as the page itself would have cut it.
TEST(PageSnapshotTest, ItsPiecesCountTowardItsBound)
{
    constexpr std::size_t kTwelveMegabytes = std::size_t{12} << 20;
    for (const std::size_t pieces : {std::size_t{0}, std::size_t{4096}}) {
        SCOPED_TRACE(std::to_string(pieces) + " pieces");
        web::PageSnapshot snapshot;
        snapshot.placed.text = std::string(kTwelveMegabytes - 4096, 'x');
        for (std::size_t i = 0; i < pieces; ++i)
            snapshot.placed.pieces.push_back({i, i + 1, {0, 0, 1, 1}});
        ASSERT_EQ(snapshot.bytes() > kTwelveMegabytes, pieces > 0) << "the page's own count";
        EXPECT_EQ(web::PageSnapshot::fromValue(snapshot.toValue()).has_value(), pieces == 0);
    }
}

TEST(PageSnapshotTest, APageCutsItsSnapshotToTheBoundLinksFirstAndItReadsBack)
{
    auto snapshot = ordinary();
    // A page of thousands of links against a long base address.
    for (std::size_t i = 0; i < web::PageSnapshot::kMaxBytes / 2000; ++i)
        snapshot.links.push_back({"链接", std::string(3000, 'b') + std::to_string(i), {{0, 0, 10, 10}}});
    ASSERT_GT(snapshot.bytes(), web::PageSnapshot::kMaxBytes);

    ASSERT_TRUE(snapshot.cutTo(web::PageSnapshot::kMaxBytes));
    EXPECT_LE(snapshot.bytes(), web::PageSnapshot::kMaxBytes);
    EXPECT_GT(snapshot.links.size(), web::PageSnapshot::kMaxBytes / 4000);
    EXPECT_EQ(snapshot.text, "标题\n正文");
    EXPECT_EQ(snapshot.placed.pieces.size(), 2u);
    EXPECT_TRUE(web::PageSnapshot::fromValue(snapshot.toValue()));

    // Text alone past the bound is cut at a character's start, its pieces with it.
    auto text = ordinary();
    text.placed.text = std::string(web::PageSnapshot::kMaxBytes, 'x') + "正文";
    text.placed.pieces.push_back({web::PageSnapshot::kMaxBytes, text.placed.text.size(), {0, 0, 1, 1}});
    ASSERT_TRUE(text.cutTo(web::PageSnapshot::kMaxBytes));
    EXPECT_LE(text.bytes(), web::PageSnapshot::kMaxBytes);
    EXPECT_EQ(text.placed.pieces.size(), 2u);
    EXPECT_TRUE(web::PageSnapshot::fromValue(text.toValue()));
}

} // namespace
