#include "links/url_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace snaphound {
namespace {

std::int64_t value_of(const UrlSet& set, const std::string& address) {
    std::int64_t value = -12345;
    EXPECT_TRUE(set.find_value(address, value)) << address;
    return value;
}

TEST(UrlSet, AddressesSharingAPrefixAreBothPresentButTheirPartingPointIsNot) {
    UrlSet set;
    EXPECT_TRUE(set.insert("http://h.example/pics/1.htm", 700));
    EXPECT_TRUE(set.insert("http://h.example/pics/2.htm", 800));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(value_of(set, "http://h.example/pics/1.htm"), 700);
    EXPECT_EQ(value_of(set, "http://h.example/pics/2.htm"), 800);
    // The directory's own address ends exactly where the two part; it was
    // never inserted.
    EXPECT_FALSE(set.contains("http://h.example/pics/"));
    EXPECT_FALSE(set.contains("http://h.example/pics/3.htm"));
    EXPECT_FALSE(set.contains("http://h.example/pics/1.ht"));
    EXPECT_FALSE(set.contains("http://h.example/pics/1.htmx"));

    // Inserting the parting point later makes it present, with its own value.
    EXPECT_TRUE(set.insert("http://h.example/pics/", 900));
    EXPECT_EQ(value_of(set, "http://h.example/pics/"), 900);
    EXPECT_EQ(value_of(set, "http://h.example/pics/1.htm"), 700);
    EXPECT_EQ(set.size(), 3u);
}

TEST(UrlSet, AProperPrefixOfAStoredAddressIsItsOwnEntry) {
    // Both orders: the shorter address first, and the longer one first (which
    // splits the stored label where the shorter one ends).
    for (bool short_first : {true, false}) {
        UrlSet set;
        const std::string longer = "http://h.example/gallery/pics/1.jpg";
        const std::string shorter = "http://h.example/gallery/pic";
        if (short_first) {
            set.insert(shorter, -1);
            set.insert(longer, 4104);
        } else {
            set.insert(longer, 4104);
            set.insert(shorter, -1);
        }
        EXPECT_EQ(value_of(set, shorter), -1) << short_first;
        EXPECT_EQ(value_of(set, longer), 4104) << short_first;
        EXPECT_FALSE(set.contains("http://h.example/gallery/pi")) << short_first;
        EXPECT_FALSE(set.contains("http://h.example/gallery/pics")) << short_first;
        EXPECT_EQ(set.size(), 2u);
    }
}

TEST(UrlSet, InsertingAgainKeepsTheFirstValue) {
    UrlSet set;
    EXPECT_TRUE(set.insert("http://h.example/a.htm", 680));
    EXPECT_FALSE(set.insert("http://h.example/a.htm", 0));
    EXPECT_EQ(value_of(set, "http://h.example/a.htm"), 680);
    EXPECT_EQ(set.size(), 1u);
}

TEST(UrlSet, LetterCaseMatters) {
    UrlSet set;
    set.insert("http://h.example/Pic.JPG", 1);
    EXPECT_TRUE(set.insert("http://h.example/pic.jpg", 2));
    EXPECT_FALSE(set.contains("http://H.example/pic.jpg"));
    EXPECT_EQ(value_of(set, "http://h.example/Pic.JPG"), 1);
    EXPECT_EQ(value_of(set, "http://h.example/pic.jpg"), 2);
}

TEST(UrlSet, EmptyAddressAndEmptySet) {
    UrlSet set;
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(""));
    EXPECT_FALSE(set.contains("http://h.example/"));
    EXPECT_TRUE(set.insert("", 5));
    EXPECT_TRUE(set.contains(""));
    EXPECT_FALSE(set.contains("h"));
    set.insert("h", 6);
    EXPECT_EQ(value_of(set, ""), 5);
    EXPECT_EQ(set.size(), 2u);
}

TEST(UrlSet, ClearEmptiesTheSetAndLeavesItUsable) {
    UrlSet set;
    for (int i = 0; i < 10000; ++i)
        set.insert("http://h.example/p" + std::to_string(i) + ".htm", i);
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains("http://h.example/p1.htm"));
    EXPECT_TRUE(set.insert("http://h.example/p1.htm", 3));
    EXPECT_EQ(value_of(set, "http://h.example/p1.htm"), 3);
    EXPECT_EQ(set.size(), 1u);
}

TEST(UrlSet, MovedFromSetIsEmptyAndUsable) {
    UrlSet a;
    a.insert("http://h.example/x.htm", 9);
    UrlSet b(std::move(a));
    EXPECT_EQ(value_of(b, "http://h.example/x.htm"), 9);
    EXPECT_FALSE(a.contains("http://h.example/x.htm"));  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.insert("http://h.example/y.htm", 1));
    a = std::move(b);
    EXPECT_TRUE(a.contains("http://h.example/x.htm"));
}

TEST(UrlSet, VeryLongAddressesAndLargeValues) {
    UrlSet set;
    // Longer than any arena slot, and parting deep inside the long label.
    std::string one(150000, 'a');
    std::string two = one;
    two[100000] = 'b';
    const std::int64_t big = std::int64_t{1} << 40;
    set.insert(one, big);
    set.insert(two, -big);
    set.insert("short", 1);
    EXPECT_EQ(value_of(set, one), big);
    EXPECT_EQ(value_of(set, two), -big);
    EXPECT_EQ(value_of(set, "short"), 1);
    EXPECT_FALSE(set.contains(one.substr(0, 100000)));
    // A large value moves with its address when a split shortens the node.
    set.insert(one.substr(0, 50000), 2);
    EXPECT_EQ(value_of(set, one), big);
    EXPECT_EQ(value_of(set, one.substr(0, 50000)), 2);
}

// Many addresses from a small alphabet force every kind of split, sibling
// append and prefix case; the set must agree with an ordinary map throughout.
TEST(UrlSet, AgreesWithAMapOnManyCrawlShapedAddresses) {
    std::mt19937 random(20240611);
    auto address = [&] {
        static const char* const hosts[] = {"http://a.example", "http://b.example",
                                            "http://a.example:8080", "https://a.example"};
        std::string s = hosts[random() % 4];
        const int parts = static_cast<int>(random() % 4);
        for (int p = 0; p < parts; ++p) {
            s += '/';
            const int len = static_cast<int>(random() % 4);
            for (int k = 0; k < len; ++k) s += "abAB1."[random() % 6];
        }
        if (random() % 2)
            s += '/';
        return s;
    };
    UrlSet set;
    std::map<std::string, std::int64_t> model;
    for (int i = 0; i < 20000; ++i) {
        const std::string a = address();
        const std::int64_t v = static_cast<std::int64_t>(random() % 3000000000u) - 1;
        EXPECT_EQ(set.insert(a, v), model.emplace(a, v).second) << a;
    }
    EXPECT_EQ(set.size(), model.size());
    for (const auto& [a, v] : model) EXPECT_EQ(value_of(set, a), v) << a;
    for (int i = 0; i < 20000; ++i) {
        std::string probe = address();
        if (random() % 2 && !probe.empty())
            probe.pop_back();
        EXPECT_EQ(set.contains(probe), model.count(probe) == 1) << probe;
    }
}

}  // namespace
}  // namespace snaphound
