/*
 * Checks the link record helpers: link_category, which maps a kind and status pair to one
 * category, the LinkChain queue of owned records, and copying and emptying a record.
 */
#include "links/link_record.h"

#include <gtest/gtest.h>

namespace snaphound {
namespace {

TEST(LinkCategory, FirstMatchingRuleWins) {
    // Each row sets flags that two categories could claim. A saved verified picture is Downloaded,
    // not Verified, and a bad movie stays Movie. Unrelated beats Bad, which beats Visited, and a
    // page with no status is Pending.
    struct Case {
        std::uint32_t kind, status;
        LinkCategory want;
    } cases[] = {
        {LINK_KIND_PICTURE | KIND_VERIFIED, STATUS_SAVED, LinkCategory::Downloaded},
        {LINK_KIND_PICTURE | KIND_VERIFIED, 0, LinkCategory::Verified},
        {LINK_KIND_PICTURE, 0, LinkCategory::Picture},
        {LINK_KIND_MOVIE, STATUS_BAD, LinkCategory::Movie},
        {KIND_PAGE, STATUS_VISITED | STATUS_UNRELATED, LinkCategory::Unrelated},
        {KIND_PAGE, STATUS_VISITED | STATUS_BAD, LinkCategory::Bad},
        {KIND_PAGE, STATUS_VISITED, LinkCategory::Visited},
        {KIND_PAGE, 0, LinkCategory::Pending},
        {KIND_PAGE | KIND_RESERVED, STATUS_SAVED, LinkCategory::Skipped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(link_category(c.kind, c.status), c.want) << c.kind << "/" << c.status;
}

TEST(LinkChain, KeepsOrderAndFreesLongChainsWithoutRecursion) {
    LinkChain chain;
    // The 200000 records make a chain long enough that clear must free it without recursing node
    // by node.
    for (int i = 0; i < 200000; ++i) {
        auto r = std::make_unique<LinkRecord>();
        r->offset = i;
        chain.push_back(std::move(r));
    }
    EXPECT_EQ(chain.size(), 200000u);
    EXPECT_EQ(chain.pop_front()->offset, 0);
    EXPECT_EQ(chain.front()->offset, 1);
    chain.clear();
    EXPECT_TRUE(chain.empty());
    // pop_front on an empty chain returns null.
    EXPECT_EQ(chain.pop_front(), nullptr);
}

TEST(LinkRecord, EmptyAndCopy) {
    LinkRecord a;
    a.title = "t";
    a.url = "http://h.example/";
    a.source = NO_SOURCE;
    a.offset = 700;
    a.kind = LINK_KIND_SEED;
    a.width = 3;
    LinkRecord b;
    copy_link_record(a, b);
    EXPECT_EQ(b.url, a.url);
    EXPECT_EQ(b.offset, 700);
    EXPECT_EQ(b.kind, 0x84u);
    // Emptying resets the text fields and the numbers, offset included, to zero.
    empty_link_record(a);
    EXPECT_TRUE(a.title.empty());
    EXPECT_EQ(a.offset, 0);
    EXPECT_EQ(a.kind, 0u);
}

}  // namespace
}  // namespace snaphound
