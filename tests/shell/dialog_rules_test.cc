/*
 * Tests the rules behind the dialogs. They check how each form is filled from AppState when it
 * opens, which controls the current values enable, and how storing a form converts, clamps and
 * writes back its fields. That includes creating a download directory after a confirmation.
 * Preferences, the exclude list, find, and the URL library list and editor are covered too. The
 * library code works on a chain of fixed-layout library lines. Every test uses a fresh temporary
 * directory and a RecordingUi whose confirm answer it sets.
 */
#include "shell/dialog_rules.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/files.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::RecordingUi;

class DialogRulesTest : public testing::TempDirTest {
protected:
    // The query is parsed into the project's fields and the keyword list is rebuilt from the
    // stored keywords, as the dialogs read both.
    void set_query(const std::string& query) {
        parse_query_text("example.com", query, app.project);
        build_keyword_list(app.project.keywords, app.keyword_list);
    }

    RecordingUi ui;
    AppState app{ui};
};

bool is_directory(const std::string& path) {
    struct stat info;
    // This is false for a path that does not exist and for any entry that is not a directory.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- Search Parameters ----

TEST_F(DialogRulesTest, EmptyQueryDisablesSearchEnginesAndStoresZero) {
    // With an empty query, opening the dialog resets project.search to 0 and shows the box off and
    // disabled. Even when a front end sets it, storing keeps 0. Once a query exists, the box is
    // enabled and its value is stored.
    app.project.search = 1;
    set_query("");
    SearchParametersForm form = open_search_parameters(app);
    EXPECT_EQ(app.project.search, 0);
    EXPECT_FALSE(form.search);
    EXPECT_FALSE(search_parameters_enabling(form, app).search);

    form.search = true;  // whatever a front end lets through
    ASSERT_TRUE(store_search_parameters(form, app));
    EXPECT_EQ(app.project.search, 0);

    set_query("boats");
    form = open_search_parameters(app);
    EXPECT_TRUE(search_parameters_enabling(form, app).search);
    form.search = true;
    ASSERT_TRUE(store_search_parameters(form, app));
    EXPECT_EQ(app.project.search, 1);
}

TEST_F(DialogRulesTest, SearchParametersEnablingFollowsTheFields) {
    // With no URL, pictures off and downloading off, the limit, sizes and download group are all
    // disabled. Setting the URL, the picture box and the Download option enables all three.
    set_query("boats");
    app.project.url.clear();
    app.project.pic = 0;
    app.project.download = 0;
    SearchParametersForm form = open_search_parameters(app);
    SearchParametersEnabling enabling = search_parameters_enabling(form, app);
    EXPECT_FALSE(enabling.limit);
    EXPECT_FALSE(enabling.sizes);
    EXPECT_FALSE(enabling.download_group);

    app.project.url = "http://example.com/";
    form.pic = true;
    form.verify = VerifyOption::Download;
    enabling = search_parameters_enabling(form, app);
    EXPECT_TRUE(enabling.limit);
    EXPECT_TRUE(enabling.sizes);
    EXPECT_TRUE(enabling.download_group);
}

TEST_F(DialogRulesTest, OpeningShowsTheRadioGroupsByPrecedence) {
    struct Case {
        int verify, download, skip, overwrite;
        VerifyOption shown_verify;
        ExistingFilesOption shown_existing;
    };
    // The cases show precedence when opening. Download outranks verify in the verify group, and
    // for existing files skip outranks overwrite, which outranks rename.
    const Case cases[] = {
        {1, 1, 1, 1, VerifyOption::Download, ExistingFilesOption::Skip},
        {1, 0, 0, 1, VerifyOption::Yes, ExistingFilesOption::Overwrite},
        {0, 0, 0, 0, VerifyOption::No, ExistingFilesOption::Rename},
    };
    for (const Case& c : cases) {
        app.project.verify = c.verify;
        app.project.download = c.download;
        app.project.skip = c.skip;
        app.project.overwrite = c.overwrite;
        const SearchParametersForm form = open_search_parameters(app);
        EXPECT_EQ(form.verify, c.shown_verify);
        EXPECT_EQ(form.existing, c.shown_existing);
    }
}

TEST_F(DialogRulesTest, GoStoresRadioGroupsDirectoryAndSizes) {
    struct Case {
        VerifyOption verify;
        ExistingFilesOption existing;
        int want_verify, want_download, want_skip, want_overwrite;
    };
    // Each option sets the four project flags with at most one existing-file flag on; rename sets
    // neither. The directory gets a trailing '/', maxx 12000 is clamped to 9999 and maxy -5 to 0.
    // No temporary file is left in the directory.
    const Case cases[] = {
        {VerifyOption::Yes, ExistingFilesOption::Skip, 1, 0, 1, 0},
        {VerifyOption::No, ExistingFilesOption::Overwrite, 0, 0, 0, 1},
        {VerifyOption::Download, ExistingFilesOption::Rename, 0, 1, 0, 0},
    };
    ::mkdir("pics", 0777);
    for (const Case& c : cases) {
        SearchParametersForm form = open_search_parameters(app);
        form.verify = c.verify;
        form.existing = c.existing;
        form.directory = "pics";
        form.maxx = "12000";
        form.maxy = "-5";
        ASSERT_TRUE(store_search_parameters(form, app));
        EXPECT_EQ(app.project.verify, c.want_verify);
        EXPECT_EQ(app.project.download, c.want_download);
        EXPECT_EQ(app.project.skip, c.want_skip);
        EXPECT_EQ(app.project.overwrite, c.want_overwrite);
        EXPECT_EQ(app.project.directory, "pics/");
        EXPECT_EQ(app.project.maxx, 9999);
        EXPECT_EQ(app.project.maxy, 0);
    }
    EXPECT_FALSE(file_exists("pics/img.tmp"));
}

TEST(DownloadDirectory, NonEmptyEndsWithASlash) {
    // A separator is added only to a non-empty name that lacks one.
    EXPECT_EQ(directory_with_separator(""), "");
    EXPECT_EQ(directory_with_separator("pics"), "pics/");
    EXPECT_EQ(directory_with_separator("/tmp/pics/"), "/tmp/pics/");
}

TEST_F(DialogRulesTest, MissingDirectoryAnsweredNoKeepsTheDialogOpen) {
    // Answering no to creating the directory makes storing fail, so the dialog stays open. Fields
    // are stored in order up to the directory: the download flag and directory are set, but maxx
    // stays 300 instead of 50 and the movie flag keeps its old value.
    ui.confirm_answer = false;
    SearchParametersForm form = open_search_parameters(app);
    form.verify = VerifyOption::Download;
    form.directory = "missing";
    form.maxx = "50";
    form.movie = !form.movie;
    const int old_movie = app.project.movie;

    EXPECT_FALSE(store_search_parameters(form, app));
    ASSERT_EQ(ui.confirmations.size(), 1u);
    EXPECT_EQ(ui.confirmations[0].first, "Confirmation");
    EXPECT_EQ(ui.confirmations[0].second,
              "The Download Directory Does not Exist. Do you wish to Create It?");
    EXPECT_FALSE(is_directory("missing"));
    // Stored up to the directory; not after it.
    EXPECT_EQ(app.project.download, 1);
    EXPECT_EQ(app.project.directory, "missing/");
    EXPECT_EQ(app.project.maxx, 300);
    EXPECT_EQ(app.project.movie, old_movie);
}

TEST_F(DialogRulesTest, MissingDirectoryAnsweredYesIsCreated) {
    // When the answer is yes, the single directory level is created without leaving a temporary
    // file. maxx is stored and the hunt mode becomes Download with no message.
    ui.confirm_answer = true;
    DownloadForm form = open_download(app);
    form.directory = "new";
    form.maxx = "40";
    ASSERT_TRUE(store_download(form, app));
    EXPECT_TRUE(is_directory("new"));
    EXPECT_FALSE(file_exists("new/img.tmp"));
    EXPECT_EQ(app.project.maxx, 40);
    EXPECT_EQ(app.hunt_mode, HuntMode::Download);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogRulesTest, DirectoryThatCannotBeCreatedFailsWithError) {
    // The nested path cannot be created, so storing fails with one error message. Nothing after
    // the directory is stored, and the hunt mode stays Hunt.
    ui.confirm_answer = true;
    app.hunt_mode = HuntMode::Hunt;
    DownloadForm form = open_download(app);
    form.directory = "no/such/place";  // one level only is created
    form.maxx = "40";
    EXPECT_FALSE(store_download(form, app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Error");
    EXPECT_EQ(ui.messages[0].second, "Unable to Create Download Directory");
    EXPECT_EQ(app.project.maxx, 300);
    EXPECT_EQ(app.hunt_mode, HuntMode::Hunt);
}

TEST_F(DialogRulesTest, VerifyImagesRunOnlyAfterGo) {
    // Opening the dialog resets the hunt mode to Hunt and shows maxx as text; only storing
    // switches to Verify. Numbers come from their leading digits: "640x" gives 640 and "abc" gives
    // 0.
    app.hunt_mode = HuntMode::Download;
    VerifyImagesForm form = open_verify_images(app);
    EXPECT_EQ(app.hunt_mode, HuntMode::Hunt);
    EXPECT_EQ(form.maxx, "300");
    form.maxx = "640x";
    form.maxy = "abc";
    store_verify_images(form, app);
    EXPECT_EQ(app.hunt_mode, HuntMode::Verify);
    EXPECT_EQ(app.project.maxx, 640);
    EXPECT_EQ(app.project.maxy, 0);
}

// ---- Preferences ----

TEST_F(DialogRulesTest, PreferencesClampTheConnectionCount) {
    // The connection count is clamped to 1 through 20, and text that is not a number gives 1.
    const std::pair<const char*, int> cases[] = {{"25", 20},  {"0", 1}, {"-3", 1},
                                                 {"many", 1}, {"7", 7}, {"20", 20}};
    for (const auto& [typed, stored] : cases) {
        PreferencesForm form = open_preferences(app, {});
        form.packcount = typed;
        store_preferences(form, app);
        EXPECT_EQ(app.settings.packcount, stored) << typed;
    }
}

TEST_F(DialogRulesTest, LoweringTheConnectionsRetiresTheHoundsAbove) {
    // Every slot starts busy with a link. Lowering the count from 10 to 4 blanks the status and
    // drops the link of every slot from index 4 up, leaves the first four as they were, and sends
    // the UI sixteen blank status updates for those slots.
    for (HoundSlot& slot : app.slots) {
        slot.statusText = " busy";
        slot.link = std::make_unique<LinkRecord>();
    }
    app.settings.packcount = 10;
    PreferencesForm form = open_preferences(app, {});
    form.packcount = "4";
    store_preferences(form, app);

    EXPECT_EQ(app.settings.packcount, 4);
    for (int i = 0; i < HOUND_SLOTS; ++i) {
        const HoundSlot& slot = app.slots[static_cast<std::size_t>(i)];
        EXPECT_EQ(slot.statusText, i < 4 ? " busy" : " ") << i;
        EXPECT_EQ(slot.link != nullptr, i < 4) << i;
    }
    int cleared_lines = 0;
    // The condition adds 0 or 1 for each recorded status update.
    for (const auto& [slot, text] : ui.statuses) cleared_lines += slot >= 4 && text == " ";
    EXPECT_EQ(cleared_lines, 16);
}

TEST_F(DialogRulesTest, PreferencesFieldsRoundTrip) {
    app.settings.browser = "firefox";
    app.settings.proxy.clear();
    // The offered browsers come back without the empty name and in the order shown. The port field
    // is enabled only for a non-empty proxy.
    PreferencesForm form = open_preferences(app, {"xdg-open", "firefox", ""});
    EXPECT_EQ(form.browsers, (std::vector<std::string>{"firefox", "xdg-open"}));
    EXPECT_FALSE(preferences_port_enabled(form.proxy));
    EXPECT_TRUE(preferences_port_enabled("proxy.local"));

    form.browser = "chromium";
    form.proxy = "127.0.0.1";
    form.port = "3128";
    form.timeout = "250";
    form.new_window = true;
    // Storing writes the browser, proxy, port, timeout and new-window flag, and leaves the keyword
    // list built.
    store_preferences(form, app);
    EXPECT_EQ(app.settings.browser, "chromium");
    EXPECT_EQ(app.settings.proxy, "127.0.0.1");
    EXPECT_EQ(app.settings.port, 3128);
    EXPECT_EQ(app.settings.timeout, 250);
    EXPECT_EQ(app.settings.open_in_new_window, 1);
    EXPECT_TRUE(app.keyword_list.built);
}

// ---- Exclude List and Find ----

TEST_F(DialogRulesTest, ExcludeListOfThreeLinesRoundTrips) {
    // Lines are joined with commas and opening splits them back into lines, so a round trip is
    // stable. CR LF counts as one break, and an empty line is kept as an empty entry.
    store_exclude_list("ads.example\ntracker.test\nspam", app);
    EXPECT_EQ(app.settings.exclude, "ads.example,tracker.test,spam");
    const std::string shown = open_exclude_list(app);
    EXPECT_EQ(shown, "ads.example\ntracker.test\nspam");
    store_exclude_list(shown, app);
    EXPECT_EQ(app.settings.exclude, "ads.example,tracker.test,spam");

    store_exclude_list("a\r\n\r\nb", app);  // an empty line is an empty entry
    EXPECT_EQ(app.settings.exclude, "a,,b");
}

TEST_F(DialogRulesTest, FindOkNeedsText) {
    // OK needs at least one character, even a space; the dialog opens with the last find text.
    EXPECT_FALSE(find_ok_enabled(""));
    EXPECT_TRUE(find_ok_enabled("sunset"));
    EXPECT_TRUE(find_ok_enabled(" "));
    app.settings.lastfind = "sunset, beach";
    EXPECT_EQ(open_find(app), "sunset, beach");
}

// ---- URL Library ----

std::string library_line(const std::string& title, const std::string& url, int pics) {
    // The title is padded or cut to 50 columns and followed by the <n>-tagged fields, with the
    // picture count at <7>. snprintf truncates anything past 511 characters.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "%-50.50s<1>%s<2>    0<3>   64<4>    0<5>    0<6>http://src/<7>%i<8>2<9>0<10>15"
                  "<11>03/04/25 10:11:12<12>2048<13>Tue, 01 Apr 2025",
                  title.c_str(), url.c_str(), pics);
    return buffer;
}

TEST_F(DialogRulesTest, LibraryRowShowsTheEntry) {
    const std::vector<std::string> chain = {
        library_line("  Boats &amp; &lt;Sails&gt;  ", "http://a/", 7)};
    // The row takes its date from the first eight characters of the scan time and its counts from
    // the <7>, <8> and <10> fields. The title is sized to LIBRARY_TITLE_WIDTH, and its first 20
    // characters are compared.
    const LibraryRow row = library_row(chain, 0);
    EXPECT_EQ(row.date, "03/04/25");
    EXPECT_EQ(row.pictures, "7");
    EXPECT_EQ(row.movies, "2");
    EXPECT_EQ(row.links, "15");
    EXPECT_EQ(row.address, "http://a/");
    ASSERT_EQ(row.title.size(), LIBRARY_TITLE_WIDTH);
    EXPECT_EQ(row.title.substr(0, 20), "Boats & <Sails&gt;..");
}

TEST_F(DialogRulesTest, LibraryPagesHoldSixteenEntries) {
    std::vector<std::string> chain;
    // Twenty entries make a full page of 16 and a second page of 4 that starts at index 16. Next
    // from the last page stays there, previous stops at 0, and an empty chain gives no rows.
    for (int i = 0; i < 20; ++i)
        chain.push_back(library_line("t", "http://h/" + std::to_string(i), i));
    EXPECT_EQ(library_page(chain, 0).size(), 16u);
    const int second = library_next_page(0, chain.size());
    EXPECT_EQ(second, 16);
    const std::vector<LibraryRow> rows = library_page(chain, second);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].address, "http://h/16");
    EXPECT_EQ(library_next_page(second, chain.size()), 16);  // no page beyond the last
    EXPECT_EQ(library_previous_page(second), 0);
    EXPECT_EQ(library_previous_page(0), 0);
    EXPECT_TRUE(library_page({}, 0).empty());
}

TEST_F(DialogRulesTest, EditorStoresTheFieldsAsALibraryLine) {
    const std::string old_line = library_line("Old", "http://old/", 1);
    // The editor shows the size with " Bytes" added, along with the scan and update texts.
    LibraryEditorFields fields = library_editor_fields(old_line);
    EXPECT_EQ(fields.page_size, "2048 Bytes");
    EXPECT_EQ(fields.last_scanned, "03/04/25 10:11:12");
    EXPECT_EQ(fields.page_updated, "Tue, 01 Apr 2025");

    fields.title = "Ships <b>";
    fields.url = "http://new/";
    fields.pictures = "9";
    fields.page_size = "4096 Bytes";
    // Storing writes '<' in the title as "&lt;" and pads the title to 50 columns: 12 characters
    // plus 38 spaces. The size loses " Bytes", fields the editor did not change are copied from
    // the old line, and reading the title back decodes it.
    const std::string stored = store_library_editor_fields(fields, old_line);
    EXPECT_EQ(stored, std::string("Ships &lt;b>") + std::string(38, ' ') +
                          "<1>http://new/<2>    0<3>   64<4>    0<5>    0<6>http://src/<7>9<8>2<9>0"
                          "<10>15<11>03/04/25 10:11:12<12>4096<13>Tue, 01 Apr 2025");
    EXPECT_EQ(library_editor_fields(stored).title, "Ships <b>");

    // With no old line and an empty size, the size is stored as 0. The newline in the URL is
    // removed so the record stays on one line.
    fields.page_size.clear();
    fields.url = "http://x/\nnext";
    const std::string plain = store_library_editor_fields(fields, "");
    EXPECT_EQ(plain.find('\n'), std::string::npos);
    EXPECT_NE(plain.find("<12>0<13>"), std::string::npos);
}

TEST_F(DialogRulesTest, EditorMovesThroughTheChain) {
    std::vector<std::string> chain = {library_line("A", "http://a/", 1),
                                      library_line("B", "http://b/", 2),
                                      library_line("C", "http://c/", 3)};
    // The URL is read back through the editor's parser, so the checks see each line as the editor
    // does.
    auto url_at = [&chain](int i) {
        return library_editor_fields(chain[static_cast<std::size_t>(i)]).url;
    };

    LibraryEditorFields fields = library_editor_fields(chain[1]);
    fields.url = "http://b2/";
    // next first writes the edited fields into the current line, then advances; on the last line
    // it stays.
    EXPECT_EQ(library_editor_next(chain, 1, fields), 2);
    EXPECT_EQ(url_at(1), "http://b2/");
    EXPECT_EQ(library_editor_next(chain, 2, library_editor_fields(chain[2])), 2);

    // move_up swaps with the line above and returns the new index. move_down from the last line
    // and move_up from the first stay where they are.
    EXPECT_EQ(library_editor_move_up(chain, 2, library_editor_fields(chain[2])), 1);
    EXPECT_EQ(url_at(1), "http://c/");
    EXPECT_EQ(url_at(2), "http://b2/");
    EXPECT_EQ(library_editor_move_down(chain, 2, library_editor_fields(chain[2])), 2);
    EXPECT_EQ(library_editor_move_up(chain, 0, library_editor_fields(chain[0])), 0);

    // new appends an empty line and returns its index. delete returns the index to show next: the
    // same one, the one before it after the last line is removed, or -1 once the chain is empty.
    EXPECT_EQ(library_editor_new(chain, 0, library_editor_fields(chain[0])), 3);
    EXPECT_TRUE(chain[3].empty());
    EXPECT_EQ(library_editor_delete(chain, 0), 0);
    EXPECT_EQ(url_at(0), "http://c/");
    EXPECT_EQ(library_editor_delete(chain, 2), 1);
    EXPECT_EQ(library_editor_delete(chain, 0), 0);
    EXPECT_EQ(library_editor_delete(chain, 0), -1);
    EXPECT_TRUE(chain.empty());
}

}  // namespace
}  // namespace snaphound
