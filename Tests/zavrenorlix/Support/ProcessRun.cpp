// posix_spawn keeps this safe to call from many threads at once (the load
// tests run several backends concurrently); one poll loop feeds standard
// input and drains both output pipes so no pipe can fill up and stall.
#include "Tests/zavrenorlix/Support/ProcessRun.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child process with its three standard streams redirected, feeds and drains them until
// both outputs end or the time limit passes, then reaps it and reports status, output, time and
// peak memory. The child's environment is this process's own with the overrides of the spec
// applied. Failing to create a pipe or start the program throws, while a timeout or a bad exit is
// reported in the result.
extern char** environ;

namespace orlix::test {

namespace {

// Inherited entries named in the spec are left out first, so an override never appears twice and a
// nullopt value simply leaves the variable unset.
std::vector<std::string> environmentFor(const ProcessSpec& spec) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        if (!spec.environment.count(key)) env.push_back(entry);
    }
    for (const auto& [key, value] : spec.environment) {
        if (value) env.push_back(key + "=" + *value);
    }
    return env;
}

// Close-on-exec keeps children started at the same moment by other threads from inheriting these
// ends; a stray write end would hold back end of file. The dup2 copies made for the child do not
// carry the flag.
void pipeOrThrow(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

} // namespace

ProcessResult runProcess(const ProcessSpec& spec) {
    using Clock = std::chrono::steady_clock;
    // A child that stops reading its input must not kill the test with SIGPIPE.
    static const bool pipeSignalIgnored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)pipeSignalIgnored;
    const auto started = Clock::now();
    int in[2], out[2], err[2];
    pipeOrThrow(in);
    pipeOrThrow(out);
    pipeOrThrow(err);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (spec.inputFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    } else {
        // The file wins over spec.input: the input pipe then has no reader, so writing to it fails
        // and feeding stops.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, spec.inputFile.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<std::string> argStore{spec.program};
    argStore.insert(argStore.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    // These pointers refer into argStore, which must not change until the spawn is done; envp
    // depends on envStore the same way.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = environmentFor(spec);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // The program is a path, with no search through PATH. Errors come back as the return value,
    // not in errno.
    const int spawned = posix_spawn(&pid, spec.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's copies of the child's ends are closed next, since an output pipe reports end of
    // file only once every write end is closed.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + spec.program + ": " + std::strerror(spawned));
    }

    ProcessResult result;
    int inFd = in[1];
    std::size_t written = 0;
    if (spec.input.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    int outFd = out[0], errFd = err[0];
    const auto deadline = started + spec.limit;
    // Input is not part of the condition, as a child may finish without reading everything it was
    // offered.
    while (outFd >= 0 || errFd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Checked before poll, which would take a negative timeout as no limit. Output still in
        // the pipes at this point is not collected.
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            // Hang-ups and errors also set revents, so the read below gets to see the end of a
            // pipe that has no data left.
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                // The descriptor is non-blocking, so this takes what fits and returns. If 65536 of
                // 100000 bytes fit, the remaining 34464 wait for later rounds while output is
                // still drained.
                const ssize_t w = ::write(inFd, spec.input.data() + written, spec.input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN && errno != EINTR) written = spec.input.size(); // reader gone
                if (written == spec.input.size()) {
                    ::close(inFd);
                    // Closing gives the child its end of file; -1 keeps the descriptor out of the
                    // next poll.
                    inFd = -1;
                }
                continue;
            }
            char buffer[65536];
            const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                (fds[i].fd == outFd ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
                // The callback gets the whole text so far and runs inside this loop, so feeding,
                // draining and the limit check wait until it returns.
                if (fds[i].fd == errFd && spec.onErr) spec.onErr(result.err);
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    // Descriptors are left open here only after a timeout or a failed poll.
    for (int fd : {inFd, outFd, errFd}) {
        if (fd >= 0) ::close(fd);
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and also yields the resource usage of that one child, from which the
    // peak memory is taken.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    result.maxResidentKiB = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return result;
}

} // namespace orlix::test
