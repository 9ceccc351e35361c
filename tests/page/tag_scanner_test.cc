// The tag handlers, address resolution and title clean-up, from byte strings.

#include "page/tag_scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace snaphound {
namespace {

constexpr const char* BASE = "http://host.example/d/e/page.htm";

using Handler = bool (*)(std::string_view, std::size_t, std::string_view, FoundLink&);

// One handler input and what it should give. url and title stay nullopt where the handler leaves
// them unset, and width and height default to 0.
struct TagCase {
    const char* html;
    bool recognised;
    std::optional<std::string> url = std::nullopt;
    std::optional<std::string> title = std::nullopt;
    int width = 0;
    int height = 0;
};

// Runs each case at offset 0 against BASE with a fresh FoundLink. Fields are compared only when
// the handler accepts the tag; a rejected tag's FoundLink is not checked.
void check_cases(Handler handler, std::initializer_list<TagCase> cases) {
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.html);
        FoundLink found;
        ASSERT_EQ(handler(c.html, 0, BASE, found), c.recognised);
        if (!c.recognised)
            continue;
        EXPECT_EQ(found.url, c.url);
        EXPECT_EQ(found.title, c.title);
        EXPECT_EQ(found.width, c.width);
        EXPECT_EQ(found.height, c.height);
    }
}

// Short name for table entries whose url or title must come back unset.
const std::nullopt_t none = std::nullopt;

TEST(ResolveLink, AgainstAPageInASubdirectory) {
    struct Case {
        const char* base;
        const char* reference;
        const char* want;
    } cases[] = {
        {BASE, "x.htm", "http://host.example/d/e/x.htm"},
        {BASE, "/x.htm", "http://host.example/x.htm"},
        {BASE, "../x.htm", "http://host.example/d/x.htm"},
        {BASE, "./x.htm", "http://host.example/d/e/x.htm"},
        {BASE, "../../x.htm", "http://host.example/x.htm"},
        {BASE, "f/g/../../x.htm", "http://host.example/d/e/x.htm"},
        // A trailing step goes alone.
        {BASE, "f/../", "http://host.example/d/e/f/"},
        // Steps never climb above the host.
        {BASE, "../../../../x.htm", "http://host.example/x.htm"},
        {"http://host.example/", "../x.htm", "http://host.example/x.htm"},
        // A base with no path is its own root.
        {"http://host.example", "x.htm", "http://host.example/x.htm"},
        {"http://host.example", "/x.htm", "http://host.example/x.htm"},
        // Absolute references are taken as they are, steps resolved.
        {BASE, "HTTP://other.example/a/../b.htm", "HTTP://other.example/b.htm"},
        {BASE, "https://other.example/a/./b.htm", "https://other.example/a/b.htm"},
        {BASE, "mailto:me@host.example", "mailto:me@host.example"},
        // Without a page every reference is taken as it is.
        {"", "x/../y.htm", "y.htm"},
        {"", "a/./b", "a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve_link(c.base, c.reference), c.want) << c.base << " + " << c.reference;
}

TEST(ResolveLink, LongRunsOfStepsStayBoundedAndCorrect) {
    std::string reference;
    while (reference.size() + 3 <= 4050) reference += "../";
    reference += "x.htm";
    EXPECT_EQ(resolve_link(BASE, reference), "http://host.example/x.htm");

    std::string deep;
    for (int i = 0; i < 600; ++i) deep += "a/";
    for (int i = 0; i < 598; ++i) deep += "../";
    // 600 "a/" segments and then 598 "../" steps leave two a/ segments, so the result is
    // .../d/e/a/a/y.htm.
    deep += "y.htm";
    EXPECT_EQ(resolve_link(BASE, deep), "http://host.example/d/e/a/a/y.htm");

    // The result never exceeds 4096 characters, whatever the base and reference.
    std::string long_base = "http://host.example/" + std::string(5000, 'b') + "/p.htm";
    // A 5000-character base directory and a 3000-character reference would join to over 8000
    // characters, yet the result is held to 4096.
    std::string long_ref(3000, 'r');
    EXPECT_LE(resolve_link(long_base, long_ref).size(), 4096u);
}

// Works in place on the whole address. A "../" right after the host removes nothing. A trailing
// "../" goes alone and keeps the segment before it, matching resolve_link's "f/../" case.
TEST(DropParentSteps, RemovesTheSegmentBeforeEachStep) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"http://h.example/a/b/../c", "http://h.example/a/c"},
        {"http://h.example/a/../", "http://h.example/a/"},
        {"http://h.example/a/b/../../c", "http://h.example/c"},
        {"http://h.example/../c", "http://h.example/c"},
        {"a/b/../c", "a/c"},
    };
    for (const Case& c : cases) {
        std::string address = c.in;
        drop_parent_steps(address);
        EXPECT_EQ(address, c.want) << c.in;
    }
}

// Worked example: in "a &lt;b&gt; c", &lt; and &gt; each become a space, giving "a  b  c". In
// "<B>Bold</B> text", the leading tag is trimmed away while the inner one becomes a space, hence
// two spaces. An empty title falls back to the address's last segment, or to "~Unknown~" when that
// segment or the whole title is blank. 51 characters are cut to 50.
TEST(CleanLinkTitle, DecodesTrimsCutsAndFallsBack) {
    struct Case {
        const char* title;
        const char* url;
        const char* want;
    } cases[] = {
        {"  Red &amp; blue\n", "", "Red & blue"},
        {"a &lt;b&gt; c", "", "a  b  c"},
        {"<B>Bold</B> text", "", "Bold  text"},
        {"", "http://h.example/dir/pic.htm", "pic.htm"},
        {"", "http://h.example/dir/", "~Unknown~"},
        {"   ", "", "~Unknown~"},
        {"12345678901234567890123456789012345678901234567890X", "",
         "12345678901234567890123456789012345678901234567890"},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_link_title(c.title, c.url), c.want) << c.title;
}

// Refused forms are: HREF not the first attribute, any '#' fragment, the tag name "AB", an
// unclosed quote, and an unquoted value with no '>' to end it. An unquoted value runs to '>', so "
// TARGET=_top" becomes part of the address. Spaces, a tab and lowercase are accepted.
TEST(AnchorTag, HrefMustComeFirstAndHoldNoFragment) {
    check_cases(take_anchor_tag,
                {
                    {"<A NAME=\"top\" HREF=\"x.htm\">X</A>", false},
                    {"<A HREF=\"x.htm#top\">X</A>", false},
                    {"<A HREF=#top>X</A>", false},
                    {"<AB HREF=\"x.htm\">X</A>", false},
                    {"<A HREF=\"x.htm>X</A>", false},  // the quote never closes
                    {"<A HREF=x.htm", false},          // no '>' for an unquoted value
                    {"<A HREF=x.htm>", true, "http://host.example/d/e/x.htm", none},
                    {"<A HREF=x.htm TARGET=_top>Go</A>", true,
                     "http://host.example/d/e/x.htm TARGET=_top", "Go"},
                    {"< a\thref = \"x.htm\" >Go</a>", true, "http://host.example/d/e/x.htm", "Go"},
                });
}

// The image-only anchor skips its own "</A>" and collects " More " and "Q" up to the next "/A",
// with tags turned into spaces, giving "More  Q". Text with no "/A", a bare "&nbsp" or an unclosed
// "<B" leaves the title unset.
TEST(AnchorTag, TitleIsTheAnchorText) {
    check_cases(
        take_anchor_tag,
        {
            // Leading whitespace, entities and tags are passed over.
            {"<A HREF=\"x.htm\">\n &amp; <b>Bold</b> text</a>", true,
             "http://host.example/d/e/x.htm", "Bold  text"},
            // An image-only anchor takes the text after it, up to the next "/A".
            {"<A HREF=\"p.htm\"><IMG SRC=\"t.gif\"></A> More <A HREF=\"q.htm\">Q</A>", true,
             "http://host.example/d/e/p.htm", "More  Q"},
            {"<A HREF=\"x.htm\">Text without end", true, "http://host.example/d/e/x.htm", none},
            {"<A HREF=\"x.htm\">&nbsp", true, "http://host.example/d/e/x.htm", none},
            {"<A HREF=\"x.htm\"><B", true, "http://host.example/d/e/x.htm", none},
            {"<A HREF=\"x.htm\">Eighty characters of anchor text go into the title only up "
             "to fifty</A>",
             true, "http://host.example/d/e/x.htm",
             "Eighty characters of anchor text go into the title"},
        });
}

// The title is the address's last segment, unset when the address ends in '/'. WIDTH=40 alone
// gives 0 by 0, but a quoted HEIGHT next to WIDTH=40 gives 40 by 0. Signs are read, giving 7 by
// -5. EMBED goes through the same handler. A missing space after IMG, a missing SRC or value, an
// unclosed quote, or no '>' after an unquoted value is refused.
TEST(ImageTag, SourceAndDeclaredSize) {
    check_cases(
        take_image_tag,
        {
            {"<IMG SRC=a.jpg WIDTH=40 HEIGHT=30>", true, "http://host.example/d/e/a.jpg", "a.jpg",
             40, 30},
            // Without HEIGHT no size is declared at all.
            {"<IMG SRC=\"a.jpg\" WIDTH=40>", true, "http://host.example/d/e/a.jpg", "a.jpg", 0, 0},
            {"<IMG SRC=a.jpg HEIGHT=\"30\" WIDTH=40>", true, "http://host.example/d/e/a.jpg",
             "a.jpg", 40, 0},
            {"<img src = \"/p/b.gif\" height= -5 width=+7>", true, "http://host.example/p/b.gif",
             "b.gif", 7, -5},
            {"<EMBED\tSRC=\"m.mov\">", true, "http://host.example/d/e/m.mov", "m.mov", 0, 0},
            {"<IMG SRC=\"dir/\">", true, "http://host.example/d/e/dir/", none, 0, 0},
            {"<IMGSRC=\"a.jpg\">", false},
            {"<IMG ALT=\"a.jpg\">", false},
            {"<IMG SRC>", false},
            {"<IMG SRC=\"a.jpg>", false},
            {"<IMG SRC=a.jpg", false},
        });
}

// TYPE submit, hidden and reset are refused in any letter case. NAME becomes the title, and an
// empty NAME gives "~Unknown~". TYPE=image reads SRC instead of VALUE. A tag with no quoted VALUE
// or SRC is still accepted but yields no address, so acceptance alone does not mean a link.
TEST(InputTag, ValueOrSourceWithNameAsTitle) {
    check_cases(
        take_input_tag,
        {
            {"<INPUT TYPE=submit VALUE=\"go.htm\">", false},
            {"<INPUT type=\"Hidden\" value=\"x.htm\">", false},
            {"<INPUT TYPE=RESET VALUE=\"x.htm\">", false},
            {"<INPUT TYPE=text VALUE=\"pics.htm\" NAME=\"Pictures\">", true,
             "http://host.example/d/e/pics.htm", "Pictures"},
            {"<INPUT NAME=\"\" VALUE=\"/dir/\">", true, "http://host.example/dir/", "~Unknown~"},
            {"<INPUT TYPE=image SRC=\"b.gif\">", true, "http://host.example/d/e/b.gif", none},
            {"<INPUT VALUE=abc SIZE=3>", true, none, none},
            {"<INPUT SIZE=3>", true, none, none},
        });
}

// Only a quoted VALUE is accepted. The title is the text after the tag, trimmed of surrounding
// whitespace and stopped before the next tag, so "  Next page\n<OPTION" yields "Next page". An
// unclosed quote gives no title. A value of "/" with no text gives "~Unknown~".
TEST(OptionTag, QuotedValueWithFollowingText) {
    check_cases(
        take_option_tag,
        {
            {"<OPTION VALUE=p2.htm>Next page", false},
            {"<OPTION>Next page", false},
            {"<OPTION VALUE=\"p2.htm\">Next page</OPTION>", true, "http://host.example/d/e/p2.htm",
             "Next page"},
            {"<option value = \"p2.htm\" selected>  Next page\n<OPTION VALUE=\"p3.htm\">Last", true,
             "http://host.example/d/e/p2.htm", "Next page"},
            {"<OPTION VALUE=\"p2.htm\">Next page", true, "http://host.example/d/e/p2.htm",
             "Next page"},
            // An unclosed quote runs to the end of the tag and gives no title.
            {"<OPTION VALUE=\"p2.htm>Next page", true, "http://host.example/d/e/p2.htm", none},
            {"<OPTION VALUE=\"/\"></SELECT>", true, "http://host.example/", "~Unknown~"},
        });
}

// A quoted ALT gives its whole text. An unquoted ALT stops at the first space ("Short"). An
// unclosed ALT quote runs to the end of the input ("open"). Without ALT, the title is the last
// segment, and HREF="/" leaves it unset, unlike OPTION's "~Unknown~". NOHREF, an unclosed HREF
// quote and "AREAS" are refused.
TEST(AreaTag, AltOrLastSegmentAsTitle) {
    check_cases(
        take_area_tag,
        {
            {"<AREA SHAPE=rect HREF=\"big.htm\" ALT=\"Big one\">", true,
             "http://host.example/d/e/big.htm", "Big one"},
            {"<AREA HREF=maps/big.htm>", true, "http://host.example/d/e/maps/big.htm", "big.htm"},
            {"<AREA HREF=\"x.htm\" ALT=Short text>", true, "http://host.example/d/e/x.htm",
             "Short"},
            {"<AREA HREF=\"x.htm\" ALT=\"open", true, "http://host.example/d/e/x.htm", "open"},
            {"<AREA HREF=\"/\">", true, "http://host.example/", none},
            {"<AREA NOHREF>", false},
            {"<AREA HREF=\"x.htm>", false},
            {"<AREAS HREF=\"x.htm\">", false},
        });
}

}  // namespace
}  // namespace snaphound
