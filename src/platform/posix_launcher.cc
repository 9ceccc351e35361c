#include "platform/posix_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace snaphound {

namespace {

// Where programs are looked for when the environment names no PATH.
constexpr const char* FALLBACK_PATH = "/usr/local/bin:/usr/bin:/bin";

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Keeps a descriptor clear of 0-2, which the started program's /dev/null
// takes over; a process started with a closed standard stream would
// otherwise hand one of them to the pipe.
int above_standard_streams(int fd) {
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

struct ErrorPipe {
    int read_end = -1;
    int write_end = -1;

    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read_end = above_standard_streams(fds[0]);
        write_end = above_standard_streams(fds[1]);
        return read_end >= 0 && write_end >= 0;
    }
    void close_write() {
        if (write_end >= 0)
            ::close(write_end);
        write_end = -1;
    }
    ~ErrorPipe() {
        close_write();
        if (read_end >= 0)
            ::close(read_end);
    }
};

// Everything below runs between fork and exec, in a copy of a process that
// may have had other threads: only async-signal-safe calls are allowed.
[[noreturn]] void report_and_exit(int write_end, int error) {
    ssize_t ignored = ::write(write_end, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

void restore_default_signals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        ::sigaction(signal_number, &action, nullptr);  // SIGKILL/SIGSTOP refuse harmlessly
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void detach_standard_streams() {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0)
        return;
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    if (null_fd > STDERR_FILENO)
        ::close(null_fd);
}

// Sockets and files of the hunt must not live on in the browser.
void close_inherited_descriptors() {
#ifdef CLOSE_RANGE_CLOEXEC
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
}

[[noreturn]] void run_program(const std::string& path, char* const argv[], int write_end) {
    restore_default_signals();
    detach_standard_streams();
    close_inherited_descriptors();
    ::execv(path.c_str(), argv);
    report_and_exit(write_end, errno);
}

[[noreturn]] void run_intermediate(const std::string& path, char* const argv[], int write_end) {
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0)
        report_and_exit(write_end, errno);
    if (program == 0)
        run_program(path, argv, write_end);
    ::_exit(0);
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Blocks until the program has been loaded (the pipe closes with the exec)
// or its start failed (an errno arrives).
bool start_succeeded(int read_end) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(read_end, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == 0;
}

}  // namespace

std::optional<std::string> resolve_program(const std::string& program) {
    if (program.empty())
        return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (is_executable_file(program))
            return program;
        return std::nullopt;
    }
    const char* variable = std::getenv("PATH");
    std::string_view search = variable != nullptr ? variable : FALLBACK_PATH;
    while (true) {
        const std::size_t colon = search.find(':');
        const std::string_view dir = search.substr(0, colon);
        std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
        candidate += '/';
        candidate += program;
        if (is_executable_file(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return std::nullopt;
        search.remove_prefix(colon + 1);
    }
}

bool PosixLauncher::program_exists(const std::string& program) const {
    return resolve_program(program).has_value();
}

bool PosixLauncher::start_detached(const std::string& program,
                                   const std::vector<std::string>& arguments) {
    const std::optional<std::string> path = resolve_program(program);
    if (!path)
        return false;

    // Built before forking: the child may not allocate.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ErrorPipe pipe;
    if (!pipe.open())
        return false;
    const pid_t intermediate = ::fork();
    if (intermediate < 0)
        return false;
    if (intermediate == 0)
        run_intermediate(*path, argv.data(), pipe.write_end);

    pipe.close_write();
    reap(intermediate);
    return start_succeeded(pipe.read_end);
}

}  // namespace snaphound
