/*
 * Tests the .hnt project operations on a StoreTest fixture: library_path_for and load_project with
 * its counters, URL set and scan position. It also covers write_project_header, open_project,
 * save_project_as, delete_project and clear_project. A project file is a header of exactly
 * PROJECT_HEADER_SIZE bytes followed by link lines built with line_of and body_of. A line's file
 * offset is therefore the header size plus its position in the body text. Most tests load a
 * project first and then check what an operation does to that state and to the files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "links/hunt_file_ops.h"
#include "store/project_file.h"
#include "store_fixture.h"
#include "support/files.h"

namespace snaphound::testing {
namespace {

using ProjectFile = StoreTest;

// The library path is the project path up to its first '.', in any path component, plus ".lib",
// and a path with no dot just gains ".lib". For example, "my.dir/x" gives "my.lib", not
// "my.dir/x.lib".
TEST(LibraryPath, CutAtTheFirstDotAnywhere) {
    const std::pair<const char*, const char*> cases[] = {
        {"default.hnt", "default.lib"}, {"cars.old.hnt", "cars.lib"},       {"my.dir/x", "my.lib"},
        {"plain", "plain.lib"},         {"/home/u/p.hnt", "/home/u/p.lib"},
    };
    for (const auto& [project, library] : cases) EXPECT_EQ(library_path_for(project), library);
}

// Every row of the counting table, a line the reader must skip, and a second
// pending page that must not move ScanPosition.
TEST_F(ProjectFile, LoadCountsEveryLineKindOnceAndTheSameTwice) {
    // Ten links cover the kind and status combinations the counters tell apart. The two unvisited
    // pages, pending1 and pending2, make up the two pending links shown, and pending1 is the first
    // of them in the body.
    const std::vector<std::string> links = {
        line_of("http://127.0.0.1/seen.html", KIND_PAGE | KIND_GALLERY, STATUS_VISITED),
        line_of("http://127.0.0.1/ver.jpg", LINK_KIND_PICTURE | KIND_VERIFIED, 0, 640, 480),
        line_of("http://127.0.0.1/saved.jpg", LINK_KIND_PICTURE, STATUS_SAVED),
        line_of("http://127.0.0.1/pic.jpg", LINK_KIND_PICTURE, 0),
        line_of("http://127.0.0.1/m.mpg", LINK_KIND_MOVIE, 0),
        line_of("http://127.0.0.1/res.html", KIND_PAGE | KIND_RESERVED, 0),
        line_of("http://127.0.0.1/badseen.html", KIND_PAGE, STATUS_BAD | STATUS_VISITED),
        line_of("http://127.0.0.1/unrel.html", KIND_PAGE, STATUS_VISITED | STATUS_UNRELATED),
        line_of("http://127.0.0.1/pending1.html", KIND_PAGE, 0),
        line_of("http://127.0.0.1/pending2.html", KIND_PAGE | KIND_GALLERY, STATUS_IN_LIBRARY),
    };
    std::string body = body_of(links);
    // scan_position must land on pending1's line, found by its "T " URL field; as a file offset
    // that is the header size plus the position in the body.
    const std::size_t pending_at = PROJECT_HEADER_SIZE + body.find("T http://127.0.0.1/pending1");
    // This line does not have the form line_of produces; the loader must skip it and keep its URL
    // out of url_set.
    body += "No markers here<1>http://127.0.0.1/broken.html<2>    4<3>    0\n";
    write_project("p.hnt", ProjectSettings{}, body);
    app.project_path = "p.hnt";

    // Two loads must give the same counts, scan position and set, so a reload cannot add to
    // counters or URLs left from the first.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(load_project(app));
        const HuntCounters& c = app.counters;
        EXPECT_EQ(c.verified, 2);
        EXPECT_EQ(c.pictures, 1);
        EXPECT_EQ(c.movies, 1);
        EXPECT_EQ(c.links, 5);
        EXPECT_EQ(c.galleryPages, 2);
        EXPECT_EQ(c.badLinks, 1);
        EXPECT_EQ(c.unrelated, 1);
        EXPECT_EQ(c.pagesVisited, 1);
        EXPECT_EQ(c.shown_pending(), 2);
        EXPECT_EQ(app.hunt_file.scan_position, static_cast<std::int64_t>(pending_at));
        std::int64_t offset = 0;
        // url_set maps each URL to the file offset of its line.
        ASSERT_TRUE(app.url_set.find_value("http://127.0.0.1/pending1.html", offset));
        EXPECT_EQ(offset, static_cast<std::int64_t>(pending_at));
        EXPECT_FALSE(app.url_set.contains("http://127.0.0.1/broken.html"));
        EXPECT_TRUE(app.hunt_file.is_open());
    }
    // Still ten entries after two loads: the skipped line adds none and the reload adds no
    // duplicates.
    EXPECT_EQ(app.url_set.size(), links.size());
}

TEST_F(ProjectFile, LoadRefreshesTheLoadingCountersEvery200Lines) {
    std::vector<std::string> links;
    for (int i = 0; i < 450; ++i) {
        links.push_back(line_of("http://127.0.0.1/p" + std::to_string(i), KIND_PAGE, 0));
    }
    write_project("p.hnt", ProjectSettings{}, body_of(links));
    app.project_path = "p.hnt";
    ASSERT_TRUE(load_project(app));
    // 450 lines pass the 200 mark twice, giving two refreshes, and the count shown at the last one
    // was 402 links.
    EXPECT_EQ(ui.loading_refreshes, 2);
    EXPECT_EQ(ui.last_loading.links, 402);
}

TEST_F(ProjectFile, HeaderKeysMissingFromTheFileKeepTheirValues) {
    // Only URL, MAXY and BODY lines are present. The URL's trailing blanks are trimmed and MAXY's
    // "0012" parses to 12, while settings without a line keep their prior values.
    write_file("p.hnt", "URL=http://127.0.0.1/x   \nMAXY=0012\nBODY=\n");
    app.project_path = "p.hnt";
    app.project.keywords = "kept";
    app.project.maxx = 555;
    app.project.download = 1;
    ASSERT_TRUE(load_project(app));
    EXPECT_EQ(app.project.url, "http://127.0.0.1/x");
    EXPECT_EQ(app.project.maxy, 12);
    EXPECT_EQ(app.project.keywords, "kept");
    EXPECT_EQ(app.project.maxx, 555);
    EXPECT_EQ(app.project.download, 1);
    EXPECT_EQ(app.url_field, "http://127.0.0.1/x");
}

TEST_F(ProjectFile, SaveRewritesOnlyTheHeader) {
    const std::string body = body_of({line_of("http://127.0.0.1/a.html", KIND_PAGE, 0)});
    write_project("p.hnt", ProjectSettings{}, body);
    app.project_path = "p.hnt";
    ASSERT_TRUE(load_project(app));

    app.url_field = "127.0.0.1/start.html";
    app.query_field = "cars";
    app.project.maxx = 20000;
    // The header keeps its fixed size, so the body after it is untouched byte for byte. maxx 20000
    // is written as the ceiling 9999, and the hunt file is left closed.
    ASSERT_TRUE(write_project_header(app));
    EXPECT_FALSE(app.hunt_file.is_open());

    const std::string text = read_file("p.hnt");
    ASSERT_EQ(text.size(), PROJECT_HEADER_SIZE + body.size());
    EXPECT_EQ(text.substr(PROJECT_HEADER_SIZE), body);
    EXPECT_EQ(app.project.url, "http://127.0.0.1/start.html");
    EXPECT_NE(text.find("URL=http://127.0.0.1/start.html "), std::string::npos);
    EXPECT_NE(text.find("\nMAXX=9999\n"), std::string::npos);
}

TEST_F(ProjectFile, SaveFailsWhenTheProjectCannotBeOpened) {
    ASSERT_EQ(::mkdir("p.hnt", 0755), 0);
    app.project_path = "p.hnt";
    // A directory in the project's place makes the open fail, which gives false and an "Unable to
    // write Project File" error.
    EXPECT_FALSE(write_project_header(app));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(),
              std::make_pair(std::string("Error"), std::string("Unable to write Project File")));
}

TEST_F(ProjectFile, NewProjectStartsEmptyWithTheCurrentOptions) {
    write_project("old.hnt", ProjectSettings{}, "");
    app.project_path = "old.hnt";
    ASSERT_TRUE(load_project(app));
    app.url_field = "http://127.0.0.1/old";
    app.project.maxx = 77;
    app.settings.modrep = 0;
    app.slots[3].statusText = " busy";

    // Opening "fresh" also saves the header of the project being left. It then creates the new
    // project as a header alone, with the URL field as 80 blanks and the current options such as
    // maxx 77. modrep is reset to 1 and the status texts of the slots are cleared.
    ASSERT_TRUE(open_project(app, "fresh"));
    EXPECT_EQ(app.project_path, "fresh");
    EXPECT_EQ(file_size("fresh"), static_cast<std::int64_t>(PROJECT_HEADER_SIZE));
    const std::string text = read_file("fresh");
    EXPECT_NE(text.find("URL=" + std::string(80, ' ')), std::string::npos);
    EXPECT_NE(text.find("\nMAXX=0077\n"), std::string::npos);
    EXPECT_EQ(app.settings.modrep, 1);
    EXPECT_TRUE(app.slots[3].statusText.empty());
    // The project left behind got its header saved.
    EXPECT_NE(read_file("old.hnt").find("URL=http://127.0.0.1/old "), std::string::npos);
}

TEST_F(ProjectFile, SaveAsCopiesProjectAndLibrary) {
    const std::string body = body_of({line_of("http://127.0.0.1/a.html", KIND_PAGE, 0)});
    write_project("p.hnt", ProjectSettings{}, body);
    write_file("p.lib", "library\n");
    write_file("copy.lib", "stale\n");
    app.project_path = "p.hnt";
    ASSERT_TRUE(load_project(app));

    // "copy" has no dot and becomes copy.src. The library is copied to copy.lib over the stale
    // file, and no copy.src.partial is left behind.
    ASSERT_TRUE(save_project_as(app, "copy"));
    EXPECT_EQ(app.project_path, "copy.src");
    EXPECT_EQ(read_file("copy.src"), read_file("p.hnt"));
    EXPECT_EQ(read_file("copy.lib"), "library\n");
    EXPECT_FALSE(file_exists("copy.src.partial"));

    // Without an old library, a stale one at the new path goes.
    ASSERT_EQ(::unlink("copy.lib"), 0);
    write_file("other.lib", "stale\n");
    // With p.lib gone there is no library to copy, so the stale other.lib is removed rather than
    // left to pair with the new project.
    ASSERT_TRUE(save_project_as(app, "other.hnt"));
    EXPECT_FALSE(file_exists("other.lib"));

    // A copy that cannot be made is silent; the new path is current all the same.
    ASSERT_TRUE(save_project_as(app, "nodir.x/y"));
    EXPECT_EQ(app.project_path, "nodir.x/y");
}

TEST_F(ProjectFile, SaveAsOntoItselfOrItsOwnLibraryLosesNothing) {
    const std::string body = body_of({line_of("http://127.0.0.1/a.html", KIND_PAGE, 0),
                                      line_of("http://127.0.0.1/b.jpg", LINK_KIND_PICTURE, 0)});
    write_project("cars.hnt", ProjectSettings{}, body);
    write_file("cars.lib", "entry<13>\n");
    app.project_path = "cars.hnt";
    ASSERT_TRUE(load_project(app));

    // Saving onto the same file must keep the body and cars.lib intact.
    ASSERT_TRUE(save_project_as(app, "cars.hnt"));
    EXPECT_EQ(read_file("cars.hnt").substr(PROJECT_HEADER_SIZE), body);
    EXPECT_EQ(read_file("cars.lib"), "entry<13>\n");

    // Another spelling of the same file.
    ASSERT_TRUE(save_project_as(app, "./cars.hnt"));
    EXPECT_EQ(read_file("cars.hnt").substr(PROJECT_HEADER_SIZE), body);

    // cars.bak shares cars.lib with cars.hnt.
    ASSERT_TRUE(save_project_as(app, "cars.bak"));
    EXPECT_EQ(read_file("cars.bak").substr(PROJECT_HEADER_SIZE), body);
    EXPECT_EQ(read_file("cars.lib"), "entry<13>\n");
}

TEST_F(ProjectFile, DeleteRemovesTheLoadedProject) {
    write_project("p.hnt", ProjectSettings{},
                  body_of({line_of("http://127.0.0.1/a", KIND_PAGE, 0)}));
    write_file("p.lib", "kept\n");
    app.project_path = "p.hnt";
    ASSERT_TRUE(load_project(app));
    // The .hnt file goes but its library stays. The app falls back to default.hnt in memory
    // without creating that file, and the URL set and counters are emptied.
    ASSERT_TRUE(delete_project(app));
    EXPECT_FALSE(file_exists("p.hnt"));
    EXPECT_TRUE(file_exists("p.lib"));
    EXPECT_EQ(app.project_path, "default.hnt");
    EXPECT_FALSE(file_exists("default.hnt"));
    EXPECT_TRUE(app.url_set.empty());
    EXPECT_EQ(app.counters.links, 0);
}

TEST_F(ProjectFile, ClearLeavesOnlyTheHeaderOfTheMoment) {
    write_project("p.hnt", ProjectSettings{},
                  body_of({line_of("http://127.0.0.1/a", KIND_PAGE, 0)}));
    write_file("p.lib", "kept\n");
    app.project_path = "p.hnt";
    ASSERT_TRUE(load_project(app));
    app.url_field = "http://127.0.0.1/now";
    app.settings.modrep = 0;

    // The file is rewritten as a header alone carrying the current fields, and the library is left
    // as it was. The URL set and counters are emptied, modrep is set to 1 and the hunt file stays
    // open.
    ASSERT_TRUE(clear_project(app));
    const std::string text = read_file("p.hnt");
    EXPECT_EQ(text.size(), PROJECT_HEADER_SIZE);
    EXPECT_NE(text.find("URL=http://127.0.0.1/now "), std::string::npos);
    EXPECT_EQ(read_file("p.lib"), "kept\n");
    EXPECT_TRUE(app.url_set.empty());
    EXPECT_EQ(app.counters.links, 0);
    EXPECT_EQ(app.settings.modrep, 1);
    EXPECT_TRUE(app.hunt_file.is_open());
}

}  // namespace
}  // namespace snaphound::testing
