// Scanning whole pages: what reaches the hunt file, the page record and the
// Hound's status line, and how hostile pages are survived.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "page/tag_scanner.h"
#include "scanner_fixture.h"
#include "store/project_file.h"

namespace snaphound {
namespace {

using testing::PAGE_URL;
using testing::read_file;
using testing::ScannerTest;

// Feeds whole pages through scan_page for slot 0 and checks what comes out: the link lines
// appended to the hunt file after its header, the page's own LinkRecord, the app counters, and the
// status text sent to the recording UI. Each test starts from the fixture's page record for
// PAGE_URL, so relative addresses resolve against .../cars/red/. Expected lines come from the
// fixture's hand-made line(), not the production formatter. Later scans append to the same file,
// so looping tests diff body() against a snapshot taken before each scan. GALLERY_PAGE keeps an
// HTTP header ahead of its HTML and mixes every tag kind with addresses that must be refused.
const char* const GALLERY_PAGE =
    "HTTP/1.0 200 OK\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<HTML><HEAD><TITLE>Red Cars &amp; Trucks\n Gallery</TITLE></HEAD>\n"
    "<FRAMESET COLS=\"20%,80%\"><FRAME SRC=\"nav.htm\" NAME=\"nav\"><FRAME SRC=\"main.htm\">"
    "</FRAMESET>\n"
    "<BODY BGCOLOR=\"#FFFFFF\">\n"
    "<TABLE><TR><TD>\n"
    "<A HREF=\"../index.htm\">Home</A> |\n"
    "<A HREF=\"/cars/blue/index.htm\"><IMG SRC=\"/img/blue_btn.gif\" WIDTH=80 HEIGHT=20 "
    "BORDER=0></A> Blue cars\n"
    "<A NAME=\"top\" HREF=\"skip.htm\">Skip</A>\n"
    "<A HREF=\"#bottom\">Bottom</A>\n"
    "</TD></TR></TABLE>\n"
    "<MAP NAME=\"m\"><AREA SHAPE=rect COORDS=\"0,0,10,10\" HREF=\"trucks.htm\" "
    "ALT=\"Trucks &amp; Vans\"><AREA SHAPE=rect HREF=\"/cars/green/\">\n"
    "</MAP>\n"
    "<FORM><SELECT NAME=\"p\"><OPTION VALUE=\"page2.htm\">Next page"
    "<OPTION VALUE=\"page3.htm\">Page &quot;3&quot;</SELECT>\n"
    "<INPUT TYPE=submit VALUE=\"Go\"></FORM>\n"
    "<P><A HREF=\"photos/ferrari.jpg\"><IMG SRC=\"thumbs/ferrari_t.jpg\" WIDTH=100 HEIGHT=75>"
    "</A>\n"
    "<A HREF=\"photos/ferrari.jpg\">Ferrari again</A>\n"
    "<A HREF=\"photos/mustang.JPG?size=large\">&nbsp;- Mustang &eacute;dition</A>\n"
    "<IMG SRC=\"photos/big_porsche.jpg\" WIDTH=640 HEIGHT=480>\n"
    "<A HREF=\"videos/drive.mpg\">Drive (movie)</A>\n"
    "<A HREF=\"http://www.altavista.com/\">Search</A>\n"
    "<A HREF=\"/Scripts/CGI/count.pl\">Counter</A>\n"
    "<A HREF=\"http://ads.doubleclick.net/banner.htm\">Ad</A>\n"
    "<A HREF=http://other.example.org/links.htm TARGET=_blank>Links</A>\n"
    "<A HREF=\"mailto:me@example.com\">Mail</A>\n"
    "<A HREF=\"files/cars.zip\">Zip</A>\n"
    "</BODY></HTML>\n";

// Only the eleven lines below survive. The FRAME sources, the NAME-first anchor, the "#bottom"
// fragment, the submit INPUT, the small thumbnail and button images, the off-site search and
// banner-ad addresses, the cgi counter, mailto and the zip file leave nothing. The second
// ferrari.jpg anchor adds no second line.
TEST_F(ScannerTest, GalleryPageAppendsExactlyItsLinks) {
    scan_page(app, 0, GALLERY_PAGE);

    const std::string dir = "http://gallery.example.com/cars/red/";
    // Worked example: "../index.htm" against .../cars/red/index.htm climbs one directory to
    // .../cars/index.htm. The mustang address loses its "?size=large" query but keeps its case.
    // The unquoted HREF runs to '>', so " TARGET=_blank" stays in the address. The image-only Blue
    // cars anchor takes text after it up to the next "/A", so the Skip anchor's text joins its
    // title.
    const std::string want =
        line("Home", "http://gallery.example.com/cars/index.htm", 4) +
        line("Blue cars Skip", "http://gallery.example.com/cars/blue/index.htm", 4) +
        line("Trucks & Vans", dir + "trucks.htm", 4) +
        line("No Title", "http://gallery.example.com/cars/green/", 4) +
        line("Next page", dir + "page2.htm", 4) + line("Page \"3\"", dir + "page3.htm", 4) +
        line("Ferrari again", dir + "photos/ferrari.jpg", 4104) +
        line(
            "Mustang \xE9"
            "dition",
            dir + "photos/mustang.JPG", 4104) +
        line("big_porsche.jpg", dir + "photos/big_porsche.jpg", 4104, 0, 640, 480) +
        line("Drive (movie)", dir + "videos/drive.mpg", 8200) +
        line("Links", "http://other.example.org/links.htm TARGET=_blank", 4);
    // The first line shows the layout. The title is padded to 50 columns ("Home" plus 46 spaces)
    // and the address follows <1>. The four numbers line() takes as kind, status, width and height
    // sit right-aligned in five columns after <2> to <5>, and the source page follows <6>.
    EXPECT_EQ(body(), want);
    // One literal line guards the layout itself.
    EXPECT_EQ(body().substr(0, body().find('\n') + 1),
              "Home                                              "
              "<1>http://gallery.example.com/cars/index.htm<2>    4<3>    0<4>    0<5>    0"
              "<6>http://gallery.example.com/cars/red/index.htm\n");

    // The page's own title has its entity decoded and its newline-plus-space run collapsed: "Red
    // Cars &amp; Trucks\n Gallery" becomes "Red Cars & Trucks Gallery". The page's kind gains
    // KIND_GALLERY because the page held pictures.
    const LinkRecord& page = *app.slots[0].link;
    EXPECT_EQ(page.title, "Red Cars & Trucks Gallery");
    EXPECT_EQ(page.kind, KIND_PAGE | KIND_GALLERY);
    EXPECT_EQ(app.counters.galleryPages, 1);
    // links counts the seven page-type lines, Home through Links. pictures counts the three
    // picture lines and movies the one movie line.
    EXPECT_EQ(app.counters.links, 7);
    EXPECT_EQ(app.counters.pictures, 3);
    EXPECT_EQ(app.counters.movies, 1);
    ASSERT_FALSE(ui.statuses.empty());
    // The status text is sent to the UI paired with 0, the slot scanned, and is also kept in that
    // slot's statusText.
    EXPECT_EQ(ui.statuses.back(),
              std::make_pair(0, std::string(" Hound 1 Found 4 pics, 1 movies, 8 links")));
    EXPECT_EQ(app.slots[0].statusText, " Hound 1 Found 4 pics, 1 movies, 8 links");
    EXPECT_GE(ui.counter_refreshes, 1);
    EXPECT_EQ(ui.last_counters.links, 7);

    // The gallery page went into the URL library with the page's counts.
    const std::string library = read_file(library_path_for(app.project_path));
    // The library entry names PAGE_URL between <1> and <2>. It carries the same 4, 1 and 8 the
    // status line shows, in fields <7>, <8> and <10>.
    EXPECT_NE(library.find("<1>" + std::string(PAGE_URL) + "<2>"), std::string::npos) << library;
    EXPECT_NE(library.find("<7>4<8>1<9>0<10>8<11>"), std::string::npos) << library;
}

// A page with only an anchor is not counted as a gallery, and its kind stays KIND_PAGE. The next
// two pages each hold a picture and both count as galleries, yet neither writes a library entry.
// One is marked STATUS_IN_LIBRARY. The other is a seed whose kind keeps LINK_KIND_SEED and gains
// KIND_GALLERY. The status line reflects only the last scan.
TEST_F(ScannerTest, PagesWithoutMediaOrAlreadyInTheLibraryAddNoLibraryEntry) {
    scan_page(app, 0, "<A HREF=\"a.htm\">A</A>");
    EXPECT_EQ(app.counters.galleryPages, 0);
    EXPECT_EQ(app.slots[0].link->kind, KIND_PAGE);

    set_page("http://h.example/lib.htm").status = STATUS_IN_LIBRARY;
    scan_page(app, 0, "<IMG SRC=\"a.jpg\">");
    set_page("http://h.example/seed.htm", LINK_KIND_SEED);
    scan_page(app, 0, "<IMG SRC=\"b.jpg\">");
    EXPECT_EQ(read_file(library_path_for(app.project_path)), "");
    EXPECT_EQ(app.counters.galleryPages, 2);
    EXPECT_EQ(app.slots[0].link->kind, LINK_KIND_SEED | KIND_GALLERY);
    EXPECT_EQ(ui.statuses.back().second, " Hound 1 Found 1 pics, 0 movies, 0 links");
}

TEST_F(ScannerTest, TextSkippingAndPageTitle) {
    struct Case {
        const char* page;
        const char* links;  // the urls recorded, in order, one per line
        const char* title;  // the page record's title afterwards
    } cases[] = {
        // A bare '&' hides every tag up to the next ';'.
        {"<A HREF=\"a.htm\">A</A> R&D <A HREF=\"b.htm\">B</A> x;<A HREF=\"c.htm\">C</A>",
         "a.htm\nc.htm\n", "Page"},
        {"<A HREF=\"a.htm\">A</A> fish & chips <A HREF=\"b.htm\">B</A>", "a.htm\nb.htm\n", "Page"},
        // The title is taken from 50 characters only, cut at a remaining tag.
        {"<TITLE>  A   very  long title that goes on and on and on and on</TITLE>", "",
         "A very long title that goes on and on and on"},
        // Tags within those 50 characters become spaces, so text after the
        // title's end tag joins it.
        {"<title>Short</title><A HREF=\"s.htm\">S</A>", "s.htm\n", "Short S"},
        {"<TITLE>   </TITLE>", "", "Page"},
        {"<TITLE>Cut &amp; <B>bold</B> <A HREF=x>", "x\n", "Cut & bold"},
        // Addresses holding "cgi" in any case, anywhere, are never recorded.
        {"<A HREF=\"/magiCGInie.htm\">M</A><IMG SRC=\"logic/cgi.gif\"><A HREF=\"ok.htm\">",
         "ok.htm\n", "Page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::string before = body();
        // url_set is cleared so addresses an earlier case recorded are not taken as duplicates.
        // set_page resets the title to "Page", which a case expects when the page has no usable
        // TITLE.
        app.url_set.clear();
        set_page("http://h.example/");
        scan_page(app, 0, c.page);
        std::string added = body().substr(before.size());
        std::string urls;
        for (std::size_t at = 0; at < added.size();) {
            std::size_t start = added.find("<1>", at) + 3;
            std::size_t end = added.find("<2>", start);
            urls +=
                added.substr(start, end - start).substr(std::string("http://h.example/").size()) +
                "\n";
            at = added.find('\n', end) + 1;
        }
        EXPECT_EQ(urls, c.links);
        EXPECT_EQ(app.slots[0].link->title, c.title);
    }
}

// Worked example with minimums of 300 wide and 200 high. a (300x400) is dropped because its width
// is not above 300, and c (400x200) is dropped on its height. b (301x400) passes and keeps its
// size. d declares no HEIGHT, and e has a non-numeric HEIGHT and a zero WIDTH; both are recorded
// with size 0 by 0.
TEST_F(ScannerTest, DeclaredSizeMustExceedTheMinimum) {
    app.project.maxx = 300;
    app.project.maxy = 200;
    scan_page(app, 0,
              "<IMG SRC=a.jpg WIDTH=300 HEIGHT=400>"
              "<IMG SRC=b.jpg WIDTH=301 HEIGHT=400>"
              "<IMG SRC=c.jpg WIDTH=400 HEIGHT=200>"
              "<IMG SRC=d.jpg WIDTH=40>"
              "<IMG SRC=e.jpg HEIGHT=x WIDTH=0>");
    const std::string dir = "http://gallery.example.com/cars/red/";
    EXPECT_EQ(body(), line("b.jpg", dir + "b.jpg", 4104, 0, 301, 400) +
                          line("d.jpg", dir + "d.jpg", 4104) + line("e.jpg", dir + "e.jpg", 4104));
}

TEST_F(ScannerTest, PictureSwitchStillLeavesPageLinks) {
    // With pic at 0, both the IMG and the anchor to b.jpg are dropped and the picture counter
    // stays 0. The .htm anchor is still recorded.
    app.project.pic = 0;
    scan_page(app, 0, "<IMG SRC=\"a.jpg\"><A HREF=\"b.jpg\">B</A><A HREF=\"c.htm\">C</A>");
    EXPECT_EQ(body(), line("C", "http://gallery.example.com/cars/red/c.htm", 4));
    EXPECT_EQ(app.counters.pictures, 0);
    EXPECT_EQ(ui.statuses.back().second, " Hound 1 Found 0 pics, 0 movies, 1 links");
}

TEST_F(ScannerTest, PageWithoutRecordTakesReferencesAsAbsolute) {
    // Without a page record there is no base. "rel.htm" is taken as it is and produces no line,
    // while absolute addresses are recorded with "******" as their source. The page still counts
    // as a gallery for its picture.
    app.slots[0].link.reset();
    scan_page(app, 0,
              "<TITLE>T</TITLE><A HREF=\"rel.htm\">R</A><A HREF=\"http://h.example/a.htm\">A</A>"
              "<IMG SRC=\"http://h.example/p.gif\">");
    EXPECT_EQ(body(), line("A", "http://h.example/a.htm", 4, 0, 0, 0, "******") +
                          line("p.gif", "http://h.example/p.gif", 4104, 0, 0, 0, "******"));
    EXPECT_EQ(app.counters.galleryPages, 1);
}

TEST_F(ScannerTest, HostilePagesEndCleanly) {
    // 1 << 20 gives 1,048,576 bytes, used as an oversized attribute value or anchor text.
    const std::string megabyte(1 << 20, 'v');
    const std::string a = "<A HREF=\"a.htm\">A</A>";
    const struct {
        std::string page;
        bool b_recorded;
    } cases[] = {
        // A tag without its '>' still yields its link, then ends the scan.
        {a + "<A HREF=\"b.htm\"", true},
        {a + "<A HREF=\"b.htm\"><B>" + std::string(100000, '"'), true},
        {a + " <", false},
        {a + "&", false},
        {a + "<TITLE", false},
        {a + "<TITLE>", false},
        {a + std::string("\0<A HREF=\"b.htm\">B</A>", 22), false},
        {"<IMG SRC=\"" + megabyte + "\" HEIGHT=900>" + a, false},
        {"<A ALT=\"" + megabyte + "\">" + a, false},
        {"<A HREF=\"a.htm\">" + megabyte + "</A>", false},
        {a + std::string(200000, '&') + "<A HREF=\"b.htm\">B</A>", true},
        {a + std::string(200000, '<') + "<A HREF=\"b.htm\">B</A>", false},
    };
    // Each case wraps the a.htm anchor with a malformed or oversized part. a.htm must be recorded
    // every time, and b.htm only where b_recorded says. 200,000 '&' still let b.htm through;
    // 200,000 '<' do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.substr(0, 40));
        app.url_set.clear();
        std::string before = body();
        scan_page(app, 0, c.page);
        std::string added = body().substr(before.size());
        // Searching with "<2>" attached requires "a.htm" to end the address, not merely appear in
        // it.
        EXPECT_NE(added.find("/cars/red/a.htm<2>"), std::string::npos);
        EXPECT_EQ(added.find("/cars/red/b.htm<2>") != std::string::npos, c.b_recorded);
    }
}

// 100,000 anchors name 50,000 distinct pages, p0 to p49999, each twice. pageLinks counts every
// anchor found. links and url_set count only the first sighting of each address. The body holds
// one line per recorded link, so 50,000 newlines.
TEST_F(ScannerTest, HundredThousandLinksAreRecordedOnce) {
    std::string page = "<TITLE>Many</TITLE>\n";
    for (int i = 0; i < 100000; ++i)
        page += "<A HREF=\"p" + std::to_string(i % 50000) + ".htm\">Page</A>\n";
    scan_page(app, 0, page);
    EXPECT_EQ(app.counters.links, 50000);
    EXPECT_EQ(app.counters.pageLinks, 100000);
    EXPECT_EQ(app.url_set.size(), 50000u);
    const std::string all = body();
    EXPECT_EQ(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')), 50000u);
}

}  // namespace
}  // namespace snaphound
