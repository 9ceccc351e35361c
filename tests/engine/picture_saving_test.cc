/*
 * Tests how a finished picture download is written into the project's download directory. The
 * checks cover the exact body bytes, the saved mark on the link and on its project-file line, the
 * verified counter, and the skip, overwrite or rename choice when the file name is taken. Each
 * test builds on PictureSlotTest, whose slot holds a link, an open fake socket and a hand-filled
 * response. downloaded() readies a checked picture and save_picture() then works on that slot.
 * Further tests pin rename_candidate, the 255-character path limit, names that would leave the
 * directory, a missing directory, and picture_check ending a transfer early under skip.
 */
#include "engine/picture_saving.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/picture_check.h"
#include "picture_fixture.h"

namespace snaphound {
namespace {

using testing::http_response;
using testing::picture_fixture;
using testing::PictureSlotTest;
using testing::read_file;
using testing::write_file;

// Each expected name fits the stem, an underscore and the number into eight characters, then adds
// a lower-case extension, with ".jpg" when there is none or it was ".jpeg". For "holidays2" with
// n=10, "_10" takes three characters, so five stem characters remain: "holid_10.jpg". The stem
// stops at the first dot, so "a.b.c" gives "a". With 12345678 no stem character fits.
TEST(RenameCandidate, StemAndSuffixFillEightCharacters) {
    struct Case {
        const char* name;
        const char* url;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"sunset.jpg", "http://h/sunset.jpg", 1, "sunset_1.jpg"},
        {"sunset.jpg", "http://h/sunset.jpg", 2, "sunset_2.jpg"},
        {"holidays2.jpg", "http://h/holidays2.jpg", 1, "holida_1.jpg"},
        {"holidays2.jpg", "http://h/holidays2.jpg", 10, "holid_10.jpg"},
        // Cut just after an underscore: no double underscore.
        {"boats_at_sea.jpg", "http://h/boats_at_sea.jpg", 1, "boats_1.jpg"},
        {"regatta.jpeg", "http://h/regatta.jpeg", 1, "regatt_1.jpg"},
        {"sloop.GIF", "http://h/sloop.GIF", 3, "sloop_3.gif"},
        {"a.b.c.jpg", "http://h/a.b.c.jpg", 1, "a_1.jpg"},
        {"mast", "http://h/mast", 1, "mast_1.jpg"},
        {"sunset.jpg", "http://h/sunset.jpg", 12345678, "_12345678.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rename_candidate(c.name, c.url, c.n), c.expected) << c.name << " " << c.n;
}

// Adds a "pics/" download directory inside the temporary directory and switches the hunt to
// download mode, so save_picture has a place to write.
class PictureSavingTest : public PictureSlotTest {
protected:
    void SetUp() override {
        PictureSlotTest::SetUp();
        ASSERT_EQ(::mkdir("pics", 0755), 0);
        app.project.directory = "pics/";
        app.hunt_mode = HuntMode::Download;
    }

    // A finished download of `url` whose body is `body`.
    LinkRecord& downloaded(const std::string& url, const std::string& body, bool stored = true) {
        // The 400x300 size and the KIND_VERIFIED bit describe a picture that has passed its check,
        // leaving only the save to do.
        LinkRecord& link = fetch(url, stored, 400, 300);
        link.kind |= KIND_VERIFIED;
        receive(http_response(body));
        return link;
    }

    // Sets exactly one of the two flags for "skip" or "overwrite". Any other word, such as
    // "rename", clears both, and that is the rename choice.
    void use(const char* choice) {
        app.project.skip = std::string(choice) == "skip";
        app.project.overwrite = std::string(choice) == "overwrite";
    }

    // Only the names directly inside the directory, without recursion, collected in a set so the
    // comparisons ignore listing order.
    std::set<std::string> files_in(const std::string& directory) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// The saved file must equal the body byte for byte. The blank line and the NULs inside the body
// are therefore not taken as the header end or as the end of the data.
TEST_F(PictureSavingTest, WritesExactlyTheBodyAndMarksTheLinkSaved) {
    // Header-like bytes and NULs inside the body belong to the picture.
    const std::string body = std::string("\xFF\xD8\0\0\r\n\r\nmore\0", 13) + std::string(3000, 'p');
    LinkRecord& link = downloaded("http://127.0.0.1/p/boat.jpg", body);
    save_picture(app, SLOT);

    EXPECT_EQ(read_file("pics/boat.jpg"), body);
    EXPECT_EQ(last_status(), " Saved 'pics/boat.jpg'");
    EXPECT_NE(link.status & STATUS_SAVED, 0u);
    EXPECT_EQ(app.counters.verified, 1);
    EXPECT_EQ(ui.last_counters.verified, 1);
    // Still one line, so the saved mark is written into the link's existing line rather than
    // appended as a new one.
    ASSERT_EQ(link_lines().size(), 1u);
    EXPECT_EQ(link_lines()[0].status, STATUS_SAVED);
    EXPECT_TRUE(ui.messages.empty());

    // A picture that was only queued gets its line now.
    downloaded("http://127.0.0.1/p/queued.jpg", "GIF", false);
    save_picture(app, SLOT);
    ASSERT_EQ(link_lines().size(), 2u);
    EXPECT_EQ(link_lines()[1].url, "http://127.0.0.1/p/queued.jpg");
    EXPECT_EQ(link_lines()[1].status, STATUS_SAVED);
}

// Rename takes the first free numbered name. sunset.jpg exists, so the first save gets
// sunset_1.jpg and the second, finding that taken too, gets sunset_2.jpg. regatta.jpeg appears
// only after the download but before the save, so the name is checked at save time and gives
// regatt_1.jpg.
TEST_F(PictureSavingTest, RenameFindsTheFirstFreeNameAndOverwriteReplaces) {
    write_file("pics/sunset.jpg", "old");
    use("rename");
    downloaded("http://127.0.0.1/p/sunset.jpg", "first");
    save_picture(app, SLOT);
    downloaded("http://127.0.0.1/q/sunset.jpg", "second");
    save_picture(app, SLOT);
    EXPECT_EQ(last_status(), " Saved 'pics/sunset_2.jpg'");
    downloaded("http://127.0.0.1/p/regatta.jpeg", "third");
    write_file("pics/regatta.jpeg", "old");
    save_picture(app, SLOT);

    EXPECT_EQ(read_file("pics/sunset.jpg"), "old");
    EXPECT_EQ(read_file("pics/sunset_1.jpg"), "first");
    EXPECT_EQ(read_file("pics/sunset_2.jpg"), "second");
    EXPECT_EQ(read_file("pics/regatt_1.jpg"), "third");

    use("overwrite");
    downloaded("http://127.0.0.1/r/sunset.jpg", "new");
    save_picture(app, SLOT);
    EXPECT_EQ(read_file("pics/sunset.jpg"), "new");
    // Five files: sunset.jpg, sunset_1.jpg, sunset_2.jpg, regatta.jpeg and regatt_1.jpg. Overwrite
    // replaced a file and added none.
    EXPECT_EQ(files_in("pics").size(), 5u);
}

TEST_F(PictureSavingTest, PathsOfTwoHundredFiftySixCharactersAreNotSaved) {
    // A directory of exactly 250 characters, made of shorter components.
    std::string directory;
    while (directory.size() < 250) {
        // Each step adds at most 49 'd's plus a slash. Sizes run 50, 100, 150, 200, and then 249 -
        // 200 = 49 brings the total to exactly 250.
        directory += std::string(std::min<std::size_t>(49, 249 - directory.size()), 'd') + "/";
        ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0) << directory;
    }
    ASSERT_EQ(directory.size(), 250u);
    app.project.directory = directory;

    downloaded("http://127.0.0.1/p/a.jpg", "fits");  // 255 characters
    save_picture(app, SLOT);
    EXPECT_EQ(read_file(directory + "a.jpg"), "fits");

    LinkRecord& link = downloaded("http://127.0.0.1/p/ab.jpg", "too long");  // 256
    // Cleared so that the empty-status check afterwards covers only the refused save.
    ui.statuses.clear();
    save_picture(app, SLOT);
    EXPECT_FALSE(file_exists(directory + "ab.jpg"));
    EXPECT_EQ(link.status, 0u);
    // A path that is too long fails silently: no status, no message box, and the link keeps status
    // 0.
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_TRUE(ui.messages.empty());

    // A longer directory is not cut to 250 characters: that would be another
    // place. Nothing is saved.
    app.project.directory = directory + "e/";
    ASSERT_EQ(::mkdir(app.project.directory.c_str(), 0755), 0);
    downloaded("http://127.0.0.1/p/b.jpg", "x");
    save_picture(app, SLOT);
    // The file appears neither in the longer directory nor in its 250-character prefix.
    EXPECT_EQ(files_in(app.project.directory).size(), 0u);
    EXPECT_FALSE(file_exists(directory + "b.jpg"));
}

// Addresses that end in a slash, end in ".." or ".", or have no slash at all are tried with every
// existing-file choice. existing_file_check must report false each time and the save must leave
// the link unmarked.
TEST_F(PictureSavingTest, NamesThatLeaveTheDownloadDirectoryAreNeverUsed) {
    write_file("pics/keep.jpg", "mine");
    const char* urls[] = {
        "http://127.0.0.1/p/",
        "http://127.0.0.1/p/..",
        "http://127.0.0.1/p/.",
        "no-slash.jpg",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        for (const char* choice : {"skip", "overwrite", "rename"}) {
            use(choice);
            LinkRecord& link = downloaded(url, "hostile");
            EXPECT_FALSE(existing_file_check(app, SLOT));
            save_picture(app, SLOT);
            EXPECT_EQ(link.status, 0u);
        }
    }
    EXPECT_EQ(files_in("pics"), std::set<std::string>{"keep.jpg"});
    // The temporary directory still holds only the project file and pics, so nothing was written
    // beside them either.
    EXPECT_EQ(files_in("."), (std::set<std::string>{"default.hnt", "pics"}));
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(app.counters.verified, 0);
}

// vanished/ is never created, so the write fails. The full path appears in one Error message, and
// the link, the counter and the link's line all stay unmarked.
TEST_F(PictureSavingTest, UnwritableDirectoryShowsTheErrorAndLeavesTheLink) {
    app.project.directory = "vanished/";
    LinkRecord& link = downloaded("http://127.0.0.1/p/boat.jpg", "bytes");
    save_picture(app, SLOT);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_EQ(ui.messages[0].second, "Unable to write to vanished/boat.jpg");
    EXPECT_EQ(link.status, 0u);
    EXPECT_EQ(app.counters.verified, 0);
    EXPECT_EQ(link_lines()[0].status, 0u);
}

// With skip chosen and pics/a.jpg already present, picture_check ends the transfer as soon as the
// name is known. It closes the socket, marks the link saved in memory and in its line, counts it
// as verified and posts one wake.
TEST_F(PictureSavingTest, SkipStopsTheTransferOfAPictureAlreadySaved) {
    use("skip");
    write_file("pics/a.jpg", "saved before");
    const std::string response = http_response(picture_fixture("jpeg-300x300.jpg"));

    // While the header is still arriving.
    LinkRecord& early = fetch("http://127.0.0.1/p/a.jpg");
    receive(response.substr(0, 20));
    EXPECT_EQ(picture_check(app, SLOT), PictureCheck::Ended);
    EXPECT_EQ(last_status(), " Duplicate Filename (Skipped)");
    EXPECT_TRUE(slot_closed());
    EXPECT_EQ(early.status, STATUS_SAVED);
    EXPECT_EQ(link_lines().back().status, STATUS_SAVED);
    EXPECT_EQ(app.counters.verified, 1);
    EXPECT_EQ(ui.last_counters.verified, 1);
    EXPECT_EQ(wakes(), 1);

    // Right after the picture verified.
    LinkRecord& verified = fetch("http://127.0.0.1/q/a.jpg");
    receive(response);
    EXPECT_EQ(picture_check(app, SLOT), PictureCheck::Ended);
    EXPECT_EQ(last_status(), " Duplicate Filename (Skipped)");
    // This transfer ends only after the whole picture arrived, so the check had already added
    // KIND_VERIFIED. The earlier file is left as it was.
    EXPECT_EQ(verified.kind, LINK_KIND_PICTURE | KIND_VERIFIED);
    EXPECT_EQ(link_lines().back().status, STATUS_SAVED);
    EXPECT_EQ(read_file("pics/a.jpg"), "saved before");

    // A name not yet taken: the transfer goes on.
    fetch("http://127.0.0.1/p/new.jpg");
    receive(response.substr(0, 20));
    EXPECT_EQ(picture_check(app, SLOT), PictureCheck::Continue);
    EXPECT_FALSE(slot_closed());
}

}  // namespace
}  // namespace snaphound
