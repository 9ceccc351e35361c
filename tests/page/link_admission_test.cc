// Classifying found addresses and admitting them into the hunt file.

#include "page/link_admission.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scanner_fixture.h"
#include "store/project_settings.h"

namespace snaphound {
namespace {

using testing::ScannerTest;

TEST(ClassifyLink, FromTheAddressAlone) {
    ProjectSettings on;
    ProjectSettings off;
    off.pic = 0;
    off.movie = 0;
    struct Case {
        const char* address;
        std::uint32_t with_media_on;
        std::uint32_t with_media_off;
    } cases[] = {
        {"http://h.example/a.htm", LINK_KIND_PAGE, LINK_KIND_PAGE},
        {"http://h.example/a.SHTML", LINK_KIND_PAGE, LINK_KIND_PAGE},
        {"http://h.example", LINK_KIND_PAGE, LINK_KIND_PAGE},
        {"http://h.example/dir/", LINK_KIND_PAGE, LINK_KIND_PAGE},
        {"http://h.example/dir/listing", LINK_KIND_PAGE, LINK_KIND_PAGE},
        {"http://h.example/pic.jpg.html", LINK_KIND_PAGE, LINK_KIND_PAGE},
        {"http://h.example/a.JPG", LINK_KIND_PICTURE, 0},
        {"http://h.example/photos.gifts/index", LINK_KIND_PICTURE, 0},
        {"http://h.example/show?img=a.jpeg", LINK_KIND_PICTURE, 0},
        {"http://h.example/m.Avi", LINK_KIND_MOVIE, 0},
        {"http://h.example/a/b.flx", LINK_KIND_MOVIE, 0},
        {"http://h.example/file.zip", 0, 0},
        {"http://h.example/DoCGIstuff/", 0, 0},
        {"http://h.example/cgi-bin/x.htm", 0, 0},
        {"mailto:me@h.example", 0, 0},
        {"FTP://h.example/a.gif", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_link(c.address, on), c.with_media_on) << c.address;
        EXPECT_EQ(classify_link(c.address, off), c.with_media_off) << c.address;
    }
}

TEST_F(ScannerTest, AdmitCutsAddressesAndRefusesWhatCannotBeAPage) {
    const std::string long_path = "http://h.example/" + std::string(236, 'p') + ".htm";  // 257
    ASSERT_EQ(long_path.size(), 257u);
    const std::string long_query = "http://h.example/q.htm?" + std::string(280, 'q');
    struct Case {
        std::string address;
        std::uint32_t kind;
        std::optional<std::string> recorded;  // nullopt: refused
    } cases[] = {
        {"http://host.example/img/a.JPG?size=2", LINK_KIND_PICTURE,
         "http://host.example/img/a.JPG"},
        {"http://h.example/x.htm#part?a=1", LINK_KIND_PAGE, "http://h.example/x.htm"},
        {"http://host.example.org/", LINK_KIND_PAGE, "http://host.example.org/"},
        {"http://other.example.org", LINK_KIND_PAGE, std::nullopt},
        {"http://localhost/x.htm", LINK_KIND_PAGE, std::nullopt},
        {"h.example/x.htm", LINK_KIND_PAGE, std::nullopt},
        {long_path, LINK_KIND_PAGE, std::nullopt},
        {long_query, LINK_KIND_PAGE, "http://h.example/q.htm"},
        {"http://ads.DoubleClick.net/x.htm", LINK_KIND_PAGE, std::nullopt},
        {"http://www.altavista.com/x.htm", LINK_KIND_PAGE, std::nullopt},
        {"http://h.example/dir/ http://other.example/y.htm", LINK_KIND_PAGE,
         "http://h.example/dir/other.example/y.htm"},
        {"", LINK_KIND_PAGE, std::nullopt},
    };
    std::string want;
    for (Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string address = c.address;
        EXPECT_EQ(admit_link(app, 0, address, std::string("T"), c.kind, 0, 0, 0),
                  c.recorded.has_value());
        if (c.recorded) {
            EXPECT_EQ(address, *c.recorded);
            want += line("T", *c.recorded, static_cast<int>(c.kind));
        }
    }
    EXPECT_EQ(body(), want);
    EXPECT_EQ(app.counters.pictures, 1);
    EXPECT_EQ(app.counters.links, 4);
    // The engine page was counted as found on the page, but not recorded.
    EXPECT_EQ(app.counters.pageLinks, 5);
    EXPECT_EQ(app.counters.pagePictures, 1);
}

TEST_F(ScannerTest, AdmitRecordsEachAddressOnceAndCountsBeforeTheDuplicateTest) {
    std::string first = "http://h.example/a.gif";
    std::string again = first;
    EXPECT_TRUE(admit_link(app, 0, first, std::nullopt, LINK_KIND_PICTURE, 0, 0, 0));
    EXPECT_FALSE(admit_link(app, 0, again, std::string("Again"), LINK_KIND_PICTURE, 0, 0, 0));
    EXPECT_EQ(body(), line("No Title", "http://h.example/a.gif", 4104));
    EXPECT_EQ(app.counters.pagePictures, 2);
    EXPECT_EQ(app.counters.pictures, 1);
    EXPECT_TRUE(app.url_set.contains("http://h.example/a.gif"));
    EXPECT_TRUE(app.settings.modrep);
}

TEST_F(ScannerTest, AdmitCleansTitles) {
    struct Case {
        std::optional<std::string> title;
        const char* recorded;
    } cases[] = {
        {". - Gallery", "Gallery"},
        {std::nullopt, "No Title"},
        {"\"'_:;, Quoted", "Quoted"},
        {"Fish &amp;amp; chips", "Fish & chips"},
        {std::string(60, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"<B>- Bold</B>", "Bold"},
    };
    std::string want;
    int n = 0;
    for (const Case& c : cases) {
        std::string address = "http://h.example/t" + std::to_string(n++) + ".htm";
        want += line(c.recorded, address, 4);
        EXPECT_TRUE(admit_link(app, 0, address, c.title, LINK_KIND_PAGE, 0, 0, 0));
    }
    EXPECT_EQ(body(), want);
}

TEST_F(ScannerTest, AdmitKeepsKindStatusSizeAndSource) {
    std::string moved = "http://h.example/new.htm";
    EXPECT_TRUE(
        admit_link(app, 0, moved, std::string("Moved"), LINK_KIND_PAGE, STATUS_MOVED, 0, 0));
    std::string picture = "http://h.example/big.jpg";
    EXPECT_TRUE(admit_link(app, 0, picture, std::string("Big"), LINK_KIND_PICTURE, 0, 640, 480));
    std::string movie = "http://h.example/m.mpg";
    EXPECT_TRUE(admit_link(app, -1, movie, std::string("M"), LINK_KIND_MOVIE, 0, 0, 0));
    EXPECT_EQ(body(), line("Moved", "http://h.example/new.htm", 4, 4096) +
                          line("Big", "http://h.example/big.jpg", 4104, 0, 640, 480) +
                          line("M", "http://h.example/m.mpg", 8200, 0, 0, 0, "******"));
    EXPECT_EQ(app.counters.movies, 1);
    EXPECT_EQ(app.counters.pageMovies, 1);
}

TEST_F(ScannerTest, AdmitRefusesSwitchedOffMediaServicePagesAndStoppedHunts) {
    app.project.pic = 0;
    std::string picture = "http://h.example/a.gif";
    EXPECT_FALSE(admit_link(app, 0, picture, std::nullopt, LINK_KIND_PICTURE, 0, 0, 0));
    app.project.movie = 0;
    std::string movie = "http://h.example/a.mov";
    EXPECT_FALSE(admit_link(app, 0, movie, std::nullopt, LINK_KIND_MOVIE, 0, 0, 0));
    EXPECT_EQ(app.counters.pagePictures, 0);
    EXPECT_EQ(app.counters.pageMovies, 0);

    set_page("http://vendor.example/news.htm", KIND_SERVICE | KIND_PAGE);
    std::string from_service = "http://h.example/a.htm";
    EXPECT_FALSE(admit_link(app, 0, from_service, std::nullopt, LINK_KIND_PAGE, 0, 0, 0));
    EXPECT_EQ(app.counters.pageLinks, 1);

    set_page(testing::PAGE_URL);
    app.stop_flag = true;
    std::string stopped = "http://h.example/b.htm";
    EXPECT_FALSE(admit_link(app, 0, stopped, std::nullopt, LINK_KIND_PAGE, 0, 0, 0));
    EXPECT_EQ(app.counters.pageLinks, 1);

    EXPECT_EQ(body(), "");
    EXPECT_EQ(app.counters.links + app.counters.pictures + app.counters.movies, 0);
    EXPECT_TRUE(app.url_set.empty());
}

TEST_F(ScannerTest, AdmitQueuesPicturesToVerifyInsteadOfWritingThem) {
    app.project.verify = 1;
    std::string picture = "http://h.example/a.jpg";
    EXPECT_TRUE(admit_link(app, 0, picture, std::string("A"), LINK_KIND_PICTURE, 0, 0, 0));
    std::string page = "http://h.example/b.htm";
    EXPECT_TRUE(admit_link(app, 0, page, std::string("B"), LINK_KIND_PAGE, 0, 0, 0));
    EXPECT_EQ(body(), line("B", "http://h.example/b.htm", 4));
    ASSERT_EQ(app.scheduler.picture_queue.size(), 1u);
    EXPECT_EQ(app.scheduler.picture_queue.front()->url, "http://h.example/a.jpg");
    EXPECT_EQ(app.counters.pictures, 1);
    std::int64_t value = -5;
    ASSERT_TRUE(app.url_set.find_value("http://h.example/a.jpg", value));
    EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace snaphound
