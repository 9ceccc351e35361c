#pragma once
// The program-wide state, passed by reference to every operation. Members are
// declared in the order they depend on each other. No globals: a test builds
// as many independent instances as it likes.

#include <array>
#include <string>
#include <vector>

#include "engine/hound_slot.h"
#include "engine/hunt_counters.h"
#include "links/engine_table.h"
#include "links/hunt_file.h"
#include "links/scheduler_state.h"
#include "links/url_set.h"
#include "page/keyword_list.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "store/global_settings.h"
#include "store/project_settings.h"

namespace snaphound {

inline constexpr const char* DEFAULT_PROJECT = "default.hnt";
inline constexpr int REPORT_SNIPPETS = 5;

struct AppState {
    explicit AppState(Ui& ui_) : ui(ui_) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Ui& ui;
    Platform* platform = nullptr;  // set by the front end before a hunt begins

    // Settings first: everything below reads them.
    GlobalSettings settings;
    ProjectSettings project;
    std::string project_path = DEFAULT_PROJECT;

    // What the main window's address and query fields hold; the project
    // settings take them over when saved or when a hunt starts.
    std::string url_field;
    std::string query_field;

    // The link store of the open project.
    HuntFile hunt_file;
    UrlSet url_set;
    UrlSet library_set;  // LibrarySet: pages added to the library this hunt
    std::vector<std::string> library_lines;  // the library chain held by the dialogs

    // Page analysis and scheduling.
    KeywordList keyword_list;
    EngineTable engines;
    SchedulerState scheduler;

    // The hunt.
    HuntMode hunt_mode = HuntMode::Hunt;
    HuntCounters counters;
    std::array<HoundSlot, HOUND_SLOTS> slots;
    bool running = false;
    bool stop_flag = false;
    int depth = 0;

    // Facts of the response handled last, for the URL library entry.
    long last_content_size = 0;
    std::string last_modified;

    // Reports and the keyword find.
    std::array<std::string, REPORT_SNIPPETS> snippets;  // ReportSnippet
    std::array<std::string, 49> find_list;  // FindList
    int find_count = 0;                     // keywords in find_list
    long find_entries = 0;                  // rows the last find run wrote

    // Browser launching and the vendor service, for this run of the program.
    ProgramLauncher* launcher = nullptr;  // set by the front end
    bool browser_busy = false;            // an open is in progress
    bool vendor_reply_processed = false;
};

}  // namespace snaphound
