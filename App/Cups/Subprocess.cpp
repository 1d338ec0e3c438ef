// posix_spawn with pipes and poll: no fork of a threaded process, no shell, and a hard stop for a
// tool that hangs (a stuck cupsd must not freeze the window that asked for the queue list).
#include "App/Cups/Subprocess.hpp"

#include <cerrno>
#include <optional>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orlix::Subprocess {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() { closeBoth(); }
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    void closeBoth() {
        closeRead();
        closeWrite();
    }
};

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const auto& [key, value] : set) {
            (void)value;
            if (entry.size() > key.size() && entry.compare(0, key.size(), key) == 0 && entry[key.size()] == '=') {
                replaced = true;
                break;
            }
        }
        if (!replaced) env.push_back(std::move(entry));
    }
    for (const auto& [key, value] : set) env.push_back(key + "=" + value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// False when the status could not be had (someone else reaped the child): then nothing is known of
// how it ended, and it must not read as a success.
bool reap(pid_t pid, int& status) {
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return true;
        if (errno != EINTR) return false;
    }
}

using Clock = std::chrono::steady_clock;

// Starts the program with standard input from /dev/null and its output into the pipes asked for (or
// /dev/null), with default signal handling whatever the application set for itself. Returns 0 or the
// error number of the start.
int spawn(const Request& request, Pipe& outPipe, Pipe& errPipe, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.captureStdout) posix_spawn_file_actions_adddup2(&actions, outPipe.write, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (request.captureStderr) posix_spawn_file_actions_adddup2(&actions, errPipe.write, 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> args = request.argv;
    std::vector<std::string> env = environmentWith(request.setEnv);
    auto argp = pointers(args);
    auto envp = pointers(env);
    const int rc = ::posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    outPipe.closeWrite();
    errPipe.closeWrite();
    return rc;
}

// Reads both pipes until the program closes them, keeping at most maxCapture bytes of each. False
// when the deadline (if any) passed first.
bool collect(const Request& request, Pipe& outPipe, Pipe& errPipe, Outcome& outcome,
             std::optional<Clock::time_point> deadline) {
    struct Stream {
        Pipe* pipe;
        std::string* into;
    };
    Stream streams[2] = {{&outPipe, &outcome.out}, {&errPipe, &outcome.err}};
    char buffer[16384];
    for (;;) {
        pollfd fds[2];
        int count = 0;
        Stream* owners[2];
        for (auto& s : streams) {
            if (s.pipe->read < 0) continue;
            fds[count] = {s.pipe->read, POLLIN, 0};
            owners[count++] = &s;
        }
        if (count == 0) return true;
        int waitMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            waitMs = static_cast<int>(std::min<long long>(left, 60'000));
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(count), waitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return true;
        }
        for (int i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                owners[i]->pipe->closeRead();
                continue;
            }
            const std::size_t room = request.maxCapture - std::min(request.maxCapture, owners[i]->into->size());
            owners[i]->into->append(buffer, std::min(room, static_cast<std::size_t>(n)));
        }
    }
}

// Waits for the program to exit, within what is left of its time when it has a limit; one that
// overstays is killed. Fills the exit code (-1 when it cannot be known) and the time-out flag.
void finish(pid_t pid, std::optional<Clock::time_point> deadline, Outcome& outcome) {
    int status = 0;
    bool reaped = false;
    if (outcome.timedOut) {
        ::kill(pid, SIGKILL);
        reaped = reap(pid, status);
    } else if (deadline) {
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                reaped = true;
                break;
            }
            if (done < 0 && errno != EINTR) break;
            if (Clock::now() >= *deadline) {
                outcome.timedOut = true;
                ::kill(pid, SIGKILL);
                reaped = reap(pid, status);
                break;
            }
            ::usleep(5000);
        }
    } else {
        reaped = reap(pid, status);
    }
    outcome.exitCode = reaped ? exitCodeOf(status) : -1;
}

} // namespace

Outcome run(const Request& request) {
    Outcome outcome;
    if (request.argv.empty()) {
        outcome.startError = EINVAL;
        return outcome;
    }
    Pipe outPipe;
    Pipe errPipe;
    if ((request.captureStdout && !outPipe.open()) || (request.captureStderr && !errPipe.open())) {
        outcome.startError = errno;
        return outcome;
    }
    pid_t pid = -1;
    if (const int rc = spawn(request, outPipe, errPipe, pid); rc != 0) {
        outcome.startError = rc;
        return outcome;
    }
    outcome.started = true;
    std::optional<Clock::time_point> deadline;
    if (request.timeLimit) deadline = Clock::now() + *request.timeLimit;
    outcome.timedOut = !collect(request, outPipe, errPipe, outcome, deadline);
    finish(pid, deadline, outcome);
    return outcome;
}

} // namespace orlix::Subprocess
