// The CUPS backend: CUPS runs it once to discover the device and once per job
// of a queue with our device URI. It carries the job over the spool wire to
// the running application and turns the answer into CUPS status lines and a
// backend exit status. Single-threaded; every call blocks, each socket call
// bounded by a time-out; it keeps nothing between runs. The document is held
// on disk, never in memory, and handed only to a program of the job's user.
#include "SpoolWire/SocketTable.hpp"
#include "SpoolWire/SpoolWire.hpp"
#include "SpoolWire/Utf8.hpp"
#include "zavrenorlix/HeldDocument.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orlix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// CUPS backend exit statuses (CANCEL makes the scheduler cancel the job).
enum Exit : int { OK = 0, FAILED = 1, CANCEL = 5, RETRY = 6 };

// How long to wait for the application and for each socket call, and the
// largest document. Tests may lower them through the environment (never
// raise them).
struct Timings {
    milliseconds connectWait{90'000};          // give up connecting after this
    milliseconds retryEvery{2'000};            // pause between connection attempts
    milliseconds io{120'000};                  // each send and each receive
    std::int64_t maxSize = SpoolWire::maxSize; // largest document the wire carries
};

long long lowered(const char* name, long long standard) {
    const char* value = std::getenv(name);
    if (!value) return standard;
    long long n = 0;
    const std::string_view text(value);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n <= 0 || n > standard) return standard;
    return n;
}

milliseconds shortened(const char* name, milliseconds standard) {
    return milliseconds(lowered(name, standard.count()));
}

Timings timingsFromEnvironment() {
    Timings t;
    t.connectWait = shortened("ORLIX_TEST_CONNECT_WAIT_MS", t.connectWait);
    t.retryEvery = shortened("ORLIX_TEST_CONNECT_RETRY_MS", t.retryEvery);
    t.io = shortened("ORLIX_TEST_IO_TIMEOUT_MS", t.io);
    t.maxSize = lowered("ORLIX_TEST_MAX_SIZE", t.maxSize);
    return t;
}

// The state of one run.
struct Run {
    std::vector<std::string> args; // command line, program name first
    HeldDocument doc;              // the document, held on disk
    std::optional<uid_t> owner;    // the uid of the job's user; none when there is no such user
    SpoolWire::Header header;      // the header to send
    int fd = -1;                   // the connected socket; -1 until a connect succeeds
    Clock::time_point deadline;    // after this moment waiting for the application stops
    bool said = false;             // the waiting lines were already written
    bool saidForeign = false;      // the line about another user's listener was already written
    Timings timings;               // connect wait, retry pause, socket time-outs
};

bool writeAll(int out, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(out, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One status line for CUPS: the text and a line feed in one write.
void say(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    writeAll(STDERR_FILENO, line);
}

// The uid of a user name, the way CUPS names the job's user.
std::optional<uid_t> uidOf(const std::string& user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return found->pw_uid;
}

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && dir[0] == '/' ? std::string(dir) : std::string("/tmp");
}

// A decimal integer with an optional leading sign and nothing around it.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

timeval timeval_of(milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

// One attempt; the connected socket or -1.
int tryConnect(const Timings& timings) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const timeval io = timeval_of(timings.io);
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &io, sizeof io);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &io, sizeof io);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(SpoolWire::port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return s;
    ::close(s);
    return -1;
}

// True when the program that accepted the connection belongs to the job's
// user; anyone else's listener on the port gets nothing, not even the header.
bool ownedByTheJobsUser(int s, const Run& run) {
    const auto peer = SocketTable::peerOwner(s);
    return run.owner && peer && *peer == *run.owner;
}

// Sends every byte; false when a send call fails (error, time-out, closed peer).
bool sendAll(int s, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The answer line without its line feed, at most 1024 bytes, or absent when
// nothing arrived before the peer closed, an error or the time-out. With
// `arrived` only what has already arrived is read, without waiting.
std::optional<std::string> readLine(int s, bool arrived = false) {
    std::string line;
    while (line.size() < 1024) {
        char byte = 0;
        const ssize_t n = ::recv(s, &byte, 1, arrived ? MSG_DONTWAIT : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (byte == '\n') return Utf8::repaired(line);
        line.push_back(byte);
    }
    if (line.empty()) return std::nullopt;
    return Utf8::repaired(line);
}

enum class Sent { whole, sendFailed, readFailed };

// The held document, in chunks, exactly its size in bytes.
Sent sendDocument(int s, const HeldDocument& doc) {
    std::vector<char> buffer(65536);
    std::int64_t left = doc.size;
    while (left > 0) {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
        const ssize_t n = ::read(doc.fd, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Sent::readFailed;
        if (!sendAll(s, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return Sent::sendFailed;
        left -= n;
    }
    return Sent::whole;
}

// The application's answer as a status line for CUPS, and the exit status that fits it: a job that
// waits for room or for the application is sent again later, a refused one is not.
int report(const std::string& answer) {
    const SpoolWire::Answer::Read read = SpoolWire::Answer::read(answer);
    switch (read.kind) {
    case SpoolWire::Answer::Read::Kind::busy:
        say("ERROR: The Zavren Orlix app is busy - the job will be sent again");
        return RETRY;
    case SpoolWire::Answer::Read::Kind::later:
        say("ERROR: The Zavren Orlix app cannot take the job now: " + read.text + " - the job will be sent again");
        return RETRY;
    case SpoolWire::Answer::Read::Kind::ok: say("INFO: Sent to the Zavren Orlix app (" + read.text + ")"); return OK;
    case SpoolWire::Answer::Read::Kind::refused: break;
    }
    say("ERROR: The Zavren Orlix app refused the job: " + read.text);
    return FAILED;
}

int discover() {
    const std::string line = "direct " + SpoolWire::deviceUri(1) + " \"Zavren Orlix\" \"Zavren Orlix\"\n";
    writeAll(STDOUT_FILENO, line);
    return OK;
}

int forward(Run& run) {
    std::signal(SIGPIPE, SIG_IGN);

    const Hold hold = run.args.size() == 7 ? holdFile(run.args[6], run.timings.maxSize, temporaryFolder())
                                           : holdStream(STDIN_FILENO, run.timings.maxSize, temporaryFolder());
    switch (hold.failure) {
    case Hold::Failure::none: break;
    case Hold::Failure::unreadable:
        // A read error must not pass a truncated document on as a whole one.
        say(run.args.size() == 7 ? "ERROR: cannot read " + run.args[6]
                                 : std::string("ERROR: cannot read standard input"));
        return FAILED;
    case Hold::Failure::tooLarge:
        // Larger than the wire can carry: sending it again would fail again.
        say("ERROR: The document is larger than 2 GiB - too large to print; the job is canceled");
        return CANCEL;
    case Hold::Failure::cannotKeep:
        say(std::string("ERROR: cannot keep the document for sending: ") + std::strerror(hold.error));
        return RETRY;
    }
    run.doc = *hold.document;
    if (run.doc.size == 0) {
        say("INFO: empty document - nothing to print");
        return OK;
    }

    const char* uri = std::getenv("DEVICE_URI");
    run.header.printer = SpoolWire::printer(uri ? std::optional<std::string_view>(uri) : std::nullopt);
    run.header.cupsJob = run.args[1];
    run.header.user = run.args[2];
    run.header.title = SpoolWire::cleanTitle(run.args[3]);
    run.header.copies = parseInteger(run.args[4]).value_or(1);
    run.header.size = run.doc.size;
    // The queue hands a PDF over as it was printed; the paper, scaling and pages the person chose
    // travel with it for the application to apply.
    run.header.layout = SpoolWire::layoutOf(run.args[5]);
    run.owner = uidOf(run.args[2]);

    run.deadline = Clock::now() + run.timings.connectWait;
    run.said = false;
    for (;;) {
        run.fd = tryConnect(run.timings);
        if (run.fd >= 0 && ownedByTheJobsUser(run.fd, run)) break;
        if (run.fd >= 0) {
            ::close(run.fd);
            run.fd = -1;
            if (!run.saidForeign) {
                say("INFO: The program on the spool port is not the Zavren Orlix app of " + run.args[2] +
                    " - it is not given the job");
                run.saidForeign = true;
            }
        }
        if (!run.said) {
            say("STATE: +connecting-to-device");
            say("INFO: Waiting for the Zavren Orlix app");
            run.said = true;
        }
        if (Clock::now() > run.deadline) {
            say("ERROR: The Zavren Orlix app is not running - open it; the job will be sent again");
            return RETRY;
        }
        std::this_thread::sleep_for(run.timings.retryEvery);
    }
    if (run.said) say("STATE: -connecting-to-device");

    const int s = run.fd;
    const auto head = SpoolWire::encode(run.header);
    const std::string_view headText(reinterpret_cast<const char*>(head.data()), head.size());
    const Sent sent = sendAll(s, headText) ? sendDocument(s, run.doc) : Sent::sendFailed;
    if (sent == Sent::readFailed) {
        say(run.args.size() == 7 ? "ERROR: cannot read " + run.args[6]
                                 : std::string("ERROR: cannot read standard input"));
        return FAILED;
    }
    if (sent == Sent::sendFailed) {
        // The application answers a refusal before the document and closes; its line arrived before the
        // close did, so it is there to be read.
        if (const auto answer = readLine(s, true)) return report(*answer);
        say("ERROR: The Zavren Orlix app closed the connection");
        return RETRY;
    }

    const auto answer = readLine(s);
    if (!answer) {
        say("ERROR: No answer from the Zavren Orlix app");
        return RETRY;
    }
    return report(*answer);
}

} // namespace
} // namespace orlix

int main(int argc, char** argv) {
    using namespace orlix;
    Run run;
    run.args.assign(argv, argv + argc);
    run.timings = timingsFromEnvironment();
    if (argc == 1) return discover();
    if (argc != 6 && argc != 7) {
        say("Usage: zavrenorlix job-id user title copies options [file]");
        return FAILED;
    }
    return forward(run);
}
