// Real hunts: the built snaphound-cli against web servers on 127.0.0.1 (the
// fixture server, nginx, and the fixture server behind tinyproxy).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "links/link_line.h"
#include "links/link_record.h"
#include "store/project_file.h"
#include "support/files.h"
#include "support/fixture_server_process.h"
#include "support/test_support.h"

// Handed to posix_spawn so each child gets the environment of the test process.
extern char** environ;

namespace snaphound::testing {
namespace {

const std::string CLI = std::string(SNAPHOUND_BINARY_DIR) + "/src/cli/snaphound-cli";
// Source tree copy of the sample site, served by nginx in SampleSiteFromNginx.
const std::string SAMPLE_SITE = std::string(SNAPHOUND_SOURCE_DIR) + "/data/sample-site";

// A child process with its standard output and error on one pipe.
class Child {
public:
    // args is taken by value, so the char pointers in argv stay valid until posix_spawn has copied
    // them.
    explicit Child(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of the child; the dup2 actions still give it the
        // write end as standard output and error, since a dup2 copy is not close-on-exec. On
        // failure pid_ and output_ stay -1.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        // posix_spawn does not search PATH, so argv[0] must be a full path, as every caller gives.
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = fds[0];
    }
    // A child still running is killed and reaped here, so a failed assertion does not leave a
    // server or program behind.
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (output_ >= 0)
            ::close(output_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& output() const { return out_; }

    // Reads output until `text` has appeared or the output ends.
    bool read_until(const std::string& text) {
        // Searches the whole collected output each time, so text split across two reads is still
        // found.
        while (out_.find(text) == std::string::npos) {
            if (!read_some())
                return false;
        }
        return true;
    }
    // Reads everything, then collects the exit status (-1 unless it exited).
    int finish() {
        // Output is drained before waiting, so a child blocked on a full pipe can still finish.
        while (read_some()) {
        }
        return wait();
    }

private:
    bool read_some() {
        if (output_ < 0)
            return false;
        char block[4096];
        const ssize_t n = ::read(output_, block, sizeof block);
        // A read cut short by a signal is retried by the caller's loop rather than taken as end of
        // output.
        if (n < 0 && errno == EINTR)
            return true;
        // 0 means every writer has closed the pipe; an error ends reading too.
        if (n <= 0)
            return false;
        out_.append(block, static_cast<std::size_t>(n));
        return true;
    }
    int wait() {
        int raw = 0;
        // waitpid is repeated when a signal interrupts it.
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        // pid_ set to -1 keeps the destructor from killing or waiting a second time.
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string out_;
};

struct CliRun {
    int status = -1;
    std::string out;
};

// Runs the program from the build tree with -C `dir` before the test's own arguments.
CliRun run_cli(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {CLI, "-C", dir};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv);
    CliRun run;
    run.status = child.finish();
    run.out = child.output();
    return run;
}

// One link line as a comparable value; addresses relative to the server.
using Line =
    std::tuple<std::string, std::string, std::uint32_t, std::uint32_t, int, int, std::string>;

// A prefix test: with origin O, O + "/index.htm" becomes "/index.htm", while an address on another
// host stays whole.
std::string relative(const std::string& url, const std::string& origin) {
    return url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url;
}

std::multiset<Line> project_lines(const std::string& path, const std::string& origin,
                                  bool with_source = true) {
    const std::string text = read_file(path);
    std::multiset<Line> lines;
    // The fixed-size header is skipped; a file no longer than the header gives no lines.
    std::istringstream in(text.size() > PROJECT_HEADER_SIZE ? text.substr(PROJECT_HEADER_SIZE)
                                                            : std::string());
    std::string line;
    while (std::getline(in, line)) {
        LinkRecord r;
        // Lines parse_link_line refuses are skipped, so the result holds only whole link lines.
        if (!parse_link_line(line, r))
            continue;
        // A multiset ignores the order of lines but keeps duplicates; with_source false blanks the
        // source so runs with other fetch orders compare equal.
        lines.insert({r.title, relative(r.url, origin), r.kind, r.status, r.width, r.height,
                      with_source ? relative(r.source, origin) : std::string()});
    }
    return lines;
}

std::multiset<Line> without_sources(const std::multiset<Line>& lines) {
    std::multiset<Line> out;
    for (Line l : lines) {
        // Element 6 is the source page, as filled in project_lines.
        std::get<6>(l).clear();
        out.insert(l);
    }
    return out;
}

// One readable line per element, printed when a comparison fails.
std::string describe(const std::multiset<Line>& lines) {
    std::string out;
    for (const Line& l : lines) {
        out += std::get<0>(l) + " | " + std::get<1>(l) + " | " + std::to_string(std::get<2>(l)) +
               " | " + std::to_string(std::get<3>(l)) + " | " + std::to_string(std::get<4>(l)) +
               "x" + std::to_string(std::get<5>(l)) + " | " + std::get<6>(l) + "\n";
    }
    return out;
}

constexpr std::uint32_t PAGE_SEEN = KIND_PAGE | KIND_HEADER_SEEN;                    // 260
constexpr std::uint32_t GALLERY_SEEN = KIND_PAGE | KIND_HEADER_SEEN | KIND_GALLERY;  // 276
constexpr std::uint32_t VERIFIED_PICTURE = LINK_KIND_PICTURE | KIND_VERIFIED;        // 4168

// The sample site hunted for "boats" with verification, one Hound: the pages
// are visited in a fixed order, so each link's source page is known too.
// Pictures that fail verification during a hunt were only queued and leave
// no line; pictures under pics/ named from races/ are the same addresses.
std::multiset<Line> expected_sample_hunt() {
    // Source pages of the expected lines, relative to the server.
    const std::string ix = "/index.htm";
    const std::string hx = "/harbour/index.htm";
    const std::string fx = "/fleet/index.htm";
    const std::string gal = "/gallery.htm";
    return {
        {"The fleet of sailing boats", fx, PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"The harbour and its boats", hx, PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Gallery of sailing boats", gal, GALLERY_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Boats on film Boats on f", "/movies.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Framed tour of the boats", "/frames.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Map of the moorings Wher", "/map.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Choose a boat Choose one", "/form.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Caf\xE9 & Boats at Anchor Quay", "/entities.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"Races for sailing boats", "/races/index.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"For sale Second-hand boa", "/boats-for-sale.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        // Related only through the anchor text "Knots for boats".
        {"Knots and lines Knots an", "/knots.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, ix},
        {"The vegetable garden", "/garden.htm", PAGE_SEEN, STATUS_VISITED | STATUS_UNRELATED, 0, 0,
         ix},
        {"Old page that moved away", "/missing.htm", PAGE_SEEN,
         STATUS_VISITED | STATUS_BAD | STATUS_NOT_FOUND, 0, 0, ix},
        // The image-only anchor has no text before the end of the page.
        {"No Title", "/pics/harbour-640x480.jpg", VERIFIED_PICTURE, 0, 640, 480, ix},
        {"Moorings Moorings", "/harbour/moorings.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, hx},
        {"North quay North quay", "/harbour/north-quay.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         hx},
        {"South quay South quay", "/harbour/south-quay.htm", PAGE_SEEN, STATUS_VISITED, 0, 0, hx},
        {"North berths North berth", "/harbour/berths/north.htm", PAGE_SEEN, STATUS_VISITED, 0, 0,
         hx},
        {"Harbour logbook Harbour", "/harbour/logbook.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0, hx},
        {"The ketch Albatross The", "/fleet/ketch.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0, hx},
        // The start address is a seed, never stored: the page's own line
        // comes from the first page that links to it.
        {"Sailing Boats & Harbours", ix, GALLERY_SEEN, STATUS_VISITED, 0, 0, hx},
        // Binary: skipped without rewriting its line.
        {"Tide chart", "/harbour/tide-chart.htm", KIND_PAGE, 0, 0, 0, hx},
        {"A tour of the harbour's boats", "/movies/harbour-tour.mpg", LINK_KIND_MOVIE, 0, 0, 0,
         "/movies.htm"},
        {"Capsize drill", "/movies/capsize-drill.mpg", LINK_KIND_MOVIE, 0, 0, 0, "/movies.htm"},
        {"The sloop Kittiwake The", "/fleet/sloop.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         "/boats-for-sale.htm"},
        {"The dinghy Puffin The di", "/fleet/dinghy.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         "/boats-for-sale.htm"},
        {"The schooner Petrel The", "/fleet/schooner.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0, fx},
        {"The yawl Tern The yawl T", "/fleet/yawl.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0, fx},
        {"The catamaran Gannet The", "/fleet/catamaran.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         fx},
        {"schooner-400x320.jpg", "/pics/schooner-400x320.jpg", VERIFIED_PICTURE, 0, 400, 320, gal},
        {"yawl-300x300.jpg", "/pics/yawl-300x300.jpg", VERIFIED_PICTURE, 0, 300, 300, gal},
        {"catamaran-300x300.gif", "/pics/catamaran-300x300.gif", VERIFIED_PICTURE, 0, 300, 300,
         gal},
        {"logbook-500x400.jpg", "/pics/logbook-500x400.jpg", VERIFIED_PICTURE, 0, 500, 400, gal},
        // Not probed: the size declared in the page decides.
        {"regatta-800x600.jpeg", "/pics/regatta-800x600.jpeg", VERIFIED_PICTURE, 0, 800, 600, gal},
        {"Tour of the boats Welcome", "/frame-main.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         "/frames.htm"},
        // Declared 400x300 in the gallery (dropped there); found again here.
        {"sloop-400x300.gif", "/pics/sloop-400x300.gif", VERIFIED_PICTURE, 0, 400, 300,
         "/frame-main.htm"},
        {"The 2024 race The 2024 r", "/races/2024.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         "/races/index.htm"},
        {"The 2025 race The 2025 r", "/races/2025.htm", GALLERY_SEEN, STATUS_VISITED, 0, 0,
         "/races/index.htm"},
        // The EMBED of movies.htm declares a height of 240 and is dropped.
        {"The start", "/movies/regatta-start.mpg", LINK_KIND_MOVIE, 0, 0, 0, "/races/2024.htm"},
    };
}

// One hunt of the sample site for "boats" with verification, no search seeds and the given Hound
// count.
std::vector<std::string> sample_hunt_args(const std::string& origin, int hounds) {
    return {"hunt",     "--url",    origin + "/index.htm",  "--query",    "boats",
            "--verify", "--hounds", std::to_string(hounds), "--no-search"};
}

// Waits until something accepts connections on 127.0.0.1:port; false when
// nothing does within a generous while (a broken installation).
bool wait_for_listener(int port) {
    // 200 attempts 50 ms apart give the listener about 10 seconds.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // A new socket for each attempt, since a failed connect leaves the old one unusable for
        // another try.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool is_executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

using HuntE2e = TempDirTest;

TEST_F(HuntE2e, SampleSiteWithOneHoundGivesExactlyTheExpectedLines) {
    FixtureServerProcess server;
    // A port of 0 means the fixture server did not start.
    ASSERT_NE(server.port(), 0);
    const std::string origin = server.url("");
    const CliRun run = run_cli(dir(), sample_hunt_args(origin, 1));
    ASSERT_EQ(run.status, 0) << run.out;

    const std::multiset<Line> expected = expected_sample_hunt();
    const std::multiset<Line> actual = project_lines("default.hnt", origin);
    EXPECT_EQ(actual, expected) << "actual:\n" << describe(actual);

    // The end of the run as a script sees it.
    EXPECT_NE(run.out.find("Hound 1: Hunt Complete\n"), std::string::npos) << run.out;
    // The counters as the run prints them at its end, in this order.
    EXPECT_NE(run.out.find("Verified: 7\nPics: 0\nMovies: 3\nLinks: 29\nPending: 0\n"
                           "Related Pages: 26\nGallery Pages: 16\nUnrelated Links: 1\n"
                           "Bad Links: 1\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Project: " + dir() + "/default.hnt\n"), std::string::npos) << run.out;

    // What the dialogs set is saved: the header keeps address, query and
    // options, "shound.ini" the options and the Hounds.
    ProjectSettings saved;
    const std::string header = read_file("default.hnt").substr(0, PROJECT_HEADER_SIZE);
    std::istringstream in(header);
    // Header lines are padded with spaces; they are trimmed before being applied to the settings.
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        apply_project_header_line(line, saved);
    }
    EXPECT_EQ(saved.url, origin + "/index.htm");
    EXPECT_EQ(saved.keywords, "boats");
    EXPECT_EQ(saved.verify, 1);
    EXPECT_EQ(saved.search, 0);
    const std::string ini = read_file("shound.ini");
    // The Hound count and the verify option from the command line are saved in shound.ini.
    EXPECT_NE(ini.find("packcount=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("verify=1\n"), std::string::npos) << ini;
}

// Ten Hounds fetch in an order of their own; every line but its source page
// comes out the same.
TEST_F(HuntE2e, SampleSiteWithTenHoundsGivesTheSameLines) {
    FixtureServerProcess server;
    ASSERT_NE(server.port(), 0);
    const std::string origin = server.url("");
    const CliRun run = run_cli(dir(), sample_hunt_args(origin, 10));
    ASSERT_EQ(run.status, 0) << run.out;
    // Sources are left out of the comparison because with ten Hounds a link can be found first on
    // another page.
    const std::multiset<Line> actual = project_lines("default.hnt", origin, false);
    EXPECT_EQ(actual, without_sources(expected_sample_hunt())) << "actual:\n" << describe(actual);
    // Each of the ten Hounds must report its end.
    for (int hound = 1; hound <= 10; ++hound) {
        EXPECT_NE(run.out.find("Hound " + std::to_string(hound) + ": Hunt Complete\n"),
                  std::string::npos)
            << run.out;
    }
    // The project loads again with the counters its lines give.
    const CliRun status = run_cli(dir(), {"status"});
    EXPECT_EQ(status.status, 0) << status.out;
    EXPECT_NE(status.out.find("Verified: 7\nPics: 0\nMovies: 3\nLinks: 29\n"), std::string::npos)
        << status.out;
}

// A site whose start page links to every kind of failure.
TEST_F(HuntE2e, FailuresMarkTheirLinks) {
    // A loopback port with no listener, for the link that must be refused.
    const int refused = unused_loopback_port();
    ASSERT_NE(refused, 0);
    // The site is built inside the temporary directory and served from there.
    ASSERT_EQ(::mkdir("site", 0777), 0);
    write_file("site/index.htm",
               "<HTML><HEAD><TITLE>Boats and faults</TITLE></HEAD><BODY>\n"
               "<A HREF=\"/_fault/status/404\">boats 404</A>\n"
               "<A HREF=\"/_fault/status/403\">boats 403</A>\n"
               "<A HREF=\"/_fault/status/500\">boats 500</A>\n"
               "<A HREF=\"/_fault/binary/chart.htm\">boats chart</A>\n"
               "<A HREF=\"/_fault/stall-header\">boats stall</A>\n"
               "<A HREF=\"http://127.0.0.1:" +
                   std::to_string(refused) +
                   "/closed.htm\">boats closed</A>\n"
                   "</BODY></HTML>\n");
    write_file("site/target.htm",
               "<HTML><HEAD><TITLE>Moved boats</TITLE></HEAD><BODY>boats</BODY></HTML>\n");
    FixtureServerProcess::Options options;
    options.root = dir() + "/site";
    FixtureServerProcess server(options);
    ASSERT_NE(server.port(), 0);
    const std::string origin = server.url("");

    // The start address itself redirects: its target becomes a new line.
    // Request paths end at their first ':', so the colons of the target are
    // sent encoded.
    const std::string start = origin + "/_fault/redirect/302?to=http%3A//127.0.0.1%3A" +
                              std::to_string(server.port()) + "/target.htm";
    // The first hunt writes default.hnt, which holds only the redirect's target.
    const CliRun moved = run_cli(dir(), {"hunt", "--url", start, "--query", "boats", "--no-search",
                                         "--hounds", "3", "--timeout", "100"});
    ASSERT_EQ(moved.status, 0) << moved.out;
    // The only line is the target, with the start address as its source and the moved status.
    const std::multiset<Line> after_redirect = {
        {"Moved boats boats", "/target.htm", PAGE_SEEN, STATUS_MOVED | STATUS_VISITED, 0, 0,
         relative(start, origin)},
    };
    EXPECT_EQ(project_lines("default.hnt", origin), after_redirect)
        << describe(project_lines("default.hnt", origin));

    // A second project keeps the fault lines apart from the first hunt's.
    const CliRun run =
        run_cli(dir(), {"--project", "faults.hnt", "hunt", "--url", origin + "/index.htm",
                        "--query", "boats", "--no-search", "--hounds", "3", "--timeout", "100"});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string ix = "/index.htm";
    const std::string closed = "http://127.0.0.1:" + std::to_string(refused) + "/closed.htm";
    const std::multiset<Line> expected = {
        {"boats 404", "/_fault/status/404", PAGE_SEEN,
         STATUS_VISITED | STATUS_BAD | STATUS_NOT_FOUND, 0, 0, ix},
        {"boats 403", "/_fault/status/403", PAGE_SEEN, STATUS_VISITED | STATUS_BAD, 0, 0, ix},
        // A short answer of an unknown kind.
        {"boats 500", "/_fault/status/500", PAGE_SEEN, STATUS_VISITED | STATUS_BAD, 0, 0, ix},
        {"boats chart", "/_fault/binary/chart.htm", KIND_PAGE, 0, 0, 0, ix},
        {"boats stall", "/_fault/stall-header", KIND_PAGE, STATUS_TIMED_OUT | STATUS_BAD, 0, 0, ix},
        {"boats closed", closed, KIND_PAGE, STATUS_BAD, 0, 0, ix},
    };
    const std::multiset<Line> actual = project_lines("faults.hnt", origin);
    EXPECT_EQ(actual, expected) << "actual:\n" << describe(actual) << run.out;
    // The messages the run prints for each kind of failure.
    EXPECT_NE(run.out.find("File not found"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Forbidden Territory"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Timeout Error...(Abort)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Connection Refused"), std::string::npos) << run.out;
}

// Ctrl-C while the Hounds wait for a slow server: "Hunt Cancelled", the
// header and the settings saved, exit status 130, and a project that loads.
TEST_F(HuntE2e, InterruptCancelsAndSaves) {
    FixtureServerProcess::Options slow;
    // A 20-second delay keeps both Hounds waiting on the server when the interrupt arrives.
    slow.delay_ms = 20000;
    FixtureServerProcess server(slow);
    ASSERT_NE(server.port(), 0);
    const std::string start = server.url("/index.htm");
    Child child({CLI, "-C", dir(), "hunt", "--url", start, "--query", "boats", "--no-search",
                 "--hounds", "2"});
    // The signal is sent only after a Hound has started its request, so the cancel happens during
    // a hunt.
    ASSERT_TRUE(child.read_until("Requesting Object Header")) << child.output();
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    // Exit status 130 is the one the program gives when interrupted.
    EXPECT_EQ(child.finish(), 130) << child.output();
    EXPECT_NE(child.output().find("Hound 1: Hunt Cancelled\n"), std::string::npos)
        << child.output();
    EXPECT_NE(child.output().find("Hound 2: Hunt Cancelled\n"), std::string::npos)
        << child.output();

    const std::string header = read_file("default.hnt").substr(0, PROJECT_HEADER_SIZE);
    // The address must be followed by a space, so it was saved whole.
    EXPECT_NE(header.find("URL=" + start + " "), std::string::npos) << header;
    EXPECT_NE(read_file("shound.ini").find("packcount=2\n"), std::string::npos);
    const CliRun status = run_cli(dir(), {"status"});
    EXPECT_EQ(status.status, 0) << status.out;
}

// The sample site served by nginx from Debian.
TEST_F(HuntE2e, SampleSiteFromNginx) {
    const std::string nginx = "/usr/sbin/nginx";
    if (!is_executable(nginx))
        GTEST_SKIP() << "nginx is not installed";
    const int port = unused_loopback_port();
    ASSERT_NE(port, 0);
    ASSERT_EQ(::mkdir("nginx", 0777), 0);
    const std::string d = dir() + "/nginx";
    // Every path nginx writes is under the temporary directory; daemon off and master_process off
    // keep it in the foreground as the Child, so its destructor stops it.
    write_file("nginx/nginx.conf",
               "daemon off;\nmaster_process off;\npid " + d + "/nginx.pid;\nerror_log " + d +
                   "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log " + d +
                   "/access.log;\n  client_body_temp_path " + d + "/body;\n  proxy_temp_path " + d +
                   "/proxy;\n  fastcgi_temp_path " + d + "/fastcgi;\n  uwsgi_temp_path " + d +
                   "/uwsgi;\n  scgi_temp_path " + d +
                   "/scgi;\n  types { text/html htm; image/gif gif; image/jpeg jpg jpeg; "
                   "video/mpeg mpg; }\n  default_type application/octet-stream;\n"
                   "  server { listen 127.0.0.1:" +
                   std::to_string(port) + "; root " + SAMPLE_SITE + "; index index.htm; }\n}\n");
    // The Child owns the server process and kills it when the test ends.
    Child server({nginx, "-c", d + "/nginx.conf", "-p", d});
    // On failure nginx's own error log is shown.
    ASSERT_TRUE(wait_for_listener(port)) << read_file("nginx/error.log");

    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    const CliRun run = run_cli(dir(), sample_hunt_args(origin, 1));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::multiset<Line> actual = project_lines("default.hnt", origin);
    EXPECT_EQ(actual, expected_sample_hunt()) << "actual:\n" << describe(actual);
}

// The same hunt through tinyproxy: every request goes to the proxy.
TEST_F(HuntE2e, SampleSiteThroughTinyproxy) {
    const std::string tinyproxy = "/usr/bin/tinyproxy";
    if (!is_executable(tinyproxy))
        GTEST_SKIP() << "tinyproxy is not installed";
    FixtureServerProcess server;
    ASSERT_NE(server.port(), 0);
    const int proxy_port = unused_loopback_port();
    ASSERT_NE(proxy_port, 0);
    // tinyproxy listens only on the loopback host on the chosen port, with its log and pid file in
    // the temporary directory.
    write_file("tinyproxy.conf", "Port " + std::to_string(proxy_port) +
                                     "\nListen 127.0.0.1\nTimeout 60\nMaxClients 50\n"
                                     "Allow 127.0.0.1\nLogLevel Info\nLogFile \"" +
                                     dir() + "/tinyproxy.log\"\nPidFile \"" + dir() +
                                     "/tinyproxy.pid\"\n");
    // -d keeps tinyproxy in the foreground, so the Child can kill it when the test ends.
    Child proxy({tinyproxy, "-d", "-c", dir() + "/tinyproxy.conf"});
    ASSERT_TRUE(wait_for_listener(proxy_port)) << proxy.output();

    const std::string origin = server.url("");
    std::vector<std::string> args = sample_hunt_args(origin, 1);
    args.insert(args.end(), {"--proxy", "127.0.0.1", "--port", std::to_string(proxy_port)});
    const CliRun run = run_cli(dir(), args);
    ASSERT_EQ(run.status, 0) << run.out;
    // The run must say it contacts the proxy, not the server.
    EXPECT_NE(run.out.find("Hound 1: Contacting Proxy -> 127.0.0.1\n"), std::string::npos)
        << run.out;
    const std::multiset<Line> actual = project_lines("default.hnt", origin);
    EXPECT_EQ(actual, expected_sample_hunt()) << "actual:\n" << describe(actual);
    // The proxy saw the absolute request of the start page.
    EXPECT_NE(read_file("tinyproxy.log").find("GET " + origin + "/index.htm HTTP/1.0"),
              std::string::npos);
}

}  // namespace
}  // namespace snaphound::testing
