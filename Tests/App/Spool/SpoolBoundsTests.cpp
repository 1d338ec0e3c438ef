// The spool server's bounds against hostile and unlucky clients: connections
// of other users closed unanswered, a trickled header cut at its deadline,
// the connection after the limit answered busy, a document the disk has no
// room for refused with nothing left behind, and a flood of idle connections
// under the usual descriptor limit that does not keep a good job out.
#include "App/Spool/SpoolServer.hpp"
#include "Tests/App/Spool/SpoolTestKit.hpp"
#include "Tests/zavrenorlix/Support/Loopback.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uid_t nobody = 65534;

std::string headerLine(std::int64_t size, std::string title = "t") {
    SpoolWire::Header h;
    h.printer = 1;
    h.size = size;
    h.title = std::move(title);
    h.user = "anna";
    h.cupsJob = "77";
    const auto bytes = SpoolWire::encode(h);
    return std::string(bytes.begin(), bytes.end());
}

// A server on a free port whose take answers "job-N" and counts its calls.
struct Intake {
    explicit Intake(SpoolBounds bounds = SpoolBounds::standard()) : dir("bounds"), port(test::freeLoopbackPort()) {
        server = std::make_unique<SpoolServer>(
            (dir.path() / "incoming").string(),
            [this](const SpoolWire::Header&, const std::string&) -> std::optional<std::string> {
                return "job-" + std::to_string(++takes);
            },
            loop.executor(), port, WallClock::system(), std::move(bounds));
        started = server->start();
    }
    // Sends the bytes and reads until the server closes; the answer ("" for none).
    std::string exchange(const std::string& bytes, std::optional<uid_t> owner = std::nullopt) {
        const int fd = test::connectLoopback(port, owner);
        EXPECT_GE(fd, 0);
        test::sendAllTo(fd, bytes);
        std::string answer = test::readToEnd(fd);
        ::close(fd);
        return answer;
    }
    std::size_t stored() const {
        std::size_t n = 0;
        std::error_code ignored;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "incoming", ignored)) ++n;
        return n;
    }

    test::ScratchDir dir;
    std::uint16_t port;
    test::MainLoop loop;
    std::atomic<int> takes{0};
    std::unique_ptr<SpoolServer> server;
    bool started = false;
};

SpoolBounds narrowed(std::function<void(SpoolBounds&)> change) {
    SpoolBounds bounds = SpoolBounds::standard();
    change(bounds);
    return bounds;
}

TEST(SpoolBounds, AnotherUsersConnectionIsClosedUnansweredWithOneLogLine) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    test::LogLines log;
    Intake intake;
    ASSERT_TRUE(intake.started);
    log.clear();
    EXPECT_EQ(intake.exchange(headerLine(1000) + std::string(1000, 'x'), nobody), "");
    intake.server.reset();
    EXPECT_EQ(intake.takes.load(), 0);
    EXPECT_EQ(intake.stored(), 0u) << "nothing of the foreign document may stay";
    EXPECT_EQ(log.lines(), std::vector<std::string>{"W spool: closed a connection from another user (uid 65534)"});
}

TEST(SpoolBounds, OnlyTheAllowedOwnersAreServed) {
    struct Case {
        const char* why;
        std::optional<uid_t> owner; // what the probe says of the peer
        std::vector<uid_t> allowed;
        std::string answer;
        std::vector<std::string> log;
    };
    const uid_t me = ::geteuid();
    const Case cases[] = {
        {"this user", me, {0, me}, "OK job-1\n", {}},
        {"lp, the CUPS backend's user", 7, {0, me, 7}, "OK job-1\n", {}},
        {"a user not in the list", 1234, {0, me, 7}, "", {"W spool: closed a connection from another user (uid 1234)"}},
        {"an owner that cannot be found",
         std::nullopt,
         {0, me, 7},
         "",
         {"W spool: closed a connection from an unknown user"}},
    };
    for (const auto& c : cases) {
        test::LogLines log;
        Intake intake(narrowed([&](SpoolBounds& b) {
            b.peerOwners = [owner = c.owner](const std::vector<int>& connections) {
                return std::vector<std::optional<uid_t>>(connections.size(), owner);
            };
            b.allowedOwners = c.allowed;
        }));
        log.clear();
        EXPECT_EQ(intake.exchange(headerLine(3) + "abc"), c.answer) << c.why;
        intake.server.reset();
        EXPECT_EQ(log.lines(), c.log) << c.why;
        EXPECT_EQ(intake.stored(), c.answer.empty() ? 0u : 1u) << c.why;
    }
}

// The machine's steady time, moved on by the test.
class SteadyDial : public WallClock {
public:
    Date now() const override { return WallClock::system()->now(); }
    CivilTime local(Date date) const override { return WallClock::system()->local(date); }
    SteadyTime steadyNow() const override { return Steady::now() + Steady::duration(ahead_.load()); }
    void advance(std::chrono::seconds by) { ahead_ += Steady::duration(by).count(); }

private:
    std::atomic<Steady::rep> ahead_{0};
};

TEST(SpoolBounds, AFloodOfAnotherUsersConnectionsIsLoggedOncePerPeriodWithItsCount) {
    test::LogLines log;
    std::atomic<bool> hostile{true};
    const uid_t me = ::geteuid();
    const auto dial = std::make_shared<SteadyDial>();
    test::ScratchDir dir("flood");
    test::MainLoop loop;
    std::atomic<int> takes{0};
    SpoolBounds bounds = narrowed([&](SpoolBounds& b) {
        b.peerOwners = [&](const std::vector<int>& connections) {
            return std::vector<std::optional<uid_t>>(connections.size(), hostile ? std::optional<uid_t>(1234) : me);
        };
        b.allowedOwners = {me};
    });
    const std::uint16_t port = test::freeLoopbackPort();
    SpoolServer server((dir.path() / "incoming").string(),
                       [&](const SpoolWire::Header&, const std::string&) -> std::optional<std::string> {
                           return "job-" + std::to_string(++takes);
                       },
                       loop.executor(), port, dial, std::move(bounds));
    ASSERT_TRUE(server.start());
    log.clear();
    const auto exchange = [&](const std::string& bytes) {
        const int fd = test::connectLoopback(port);
        EXPECT_GE(fd, 0);
        test::sendAllTo(fd, bytes);
        std::string answer = test::readToEnd(fd); // each ends when the server closes it
        ::close(fd);
        return answer;
    };
    for (int i = 0; i < 300; ++i) ASSERT_EQ(exchange(headerLine(3) + "abc"), "") << i;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"W spool: closed a connection from another user (uid 1234)"})
        << "one line for the first of 300, the rest counted";

    // A minute later the count is logged, before the next connection is served.
    dial->advance(61s);
    hostile = false;
    EXPECT_EQ(exchange(headerLine(3) + "abc"), "OK job-1\n");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "W spool: closed a connection from another user (uid 1234)",
                  "W spool: closed 299 more connections from another user (uid 1234) in the last 61 s",
              }));
    EXPECT_EQ(takes.load(), 1);
}

// Trickles `bytes` one at a time every `pause` on its own thread until they
// are all sent or the server closed; the time from connecting until the
// server's close, and what the server answered.
struct Trickle {
    std::chrono::milliseconds closedAfter{0};
    std::string answer;
    std::size_t sent = 0;
};

Trickle trickle(std::uint16_t port, const std::string& bytes, std::chrono::milliseconds pause,
                const std::string& atOnce = {}) {
    const int fd = test::connectLoopback(port);
    EXPECT_GE(fd, 0);
    if (!atOnce.empty()) test::sendAllTo(fd, atOnce);
    const timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto start = Clock::now();
    Trickle result;
    std::atomic<bool> closed{false};
    std::thread writer([&] {
        for (std::size_t i = 0; i < bytes.size() && !closed; ++i) {
            if (!test::sendAllTo(fd, std::string_view(&bytes[i], 1))) break;
            result.sent = i + 1;
            std::this_thread::sleep_for(pause);
        }
    });
    result.answer = test::readToEnd(fd); // ends when the server closes
    result.closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    closed = true;
    writer.join();
    ::close(fd);
    return result;
}

TEST(SpoolBounds, AHeaderTrickledPastItsDeadlineIsCut) {
    Intake intake(narrowed([](SpoolBounds& b) { b.headerWithin = 1000ms; }));
    const std::string header = headerLine(3);
    const Trickle t = trickle(intake.port, header + "abc", 50ms); // the header alone would take about 4 s
    EXPECT_EQ(t.answer, "");
    EXPECT_GE(t.closedAfter, 1000ms);
    EXPECT_LT(t.sent, header.size()) << "the server waited for the whole header";
    intake.server.reset();
    EXPECT_EQ(intake.takes.load(), 0);
    EXPECT_EQ(intake.stored(), 0u);
}

TEST(SpoolBounds, AHeaderAtOneBytePerSecondIsCutAtTenSeconds) {
    Intake intake; // the application's own bounds
    const std::string header = headerLine(3);
    const Trickle t = trickle(intake.port, header + "abc", 1000ms);
    EXPECT_EQ(t.answer, "");
    EXPECT_GE(t.closedAfter, 10s);
    EXPECT_LT(t.closedAfter, 40s) << "closed only after " << t.closedAfter.count() << " ms";
    EXPECT_LT(t.sent, 40u);
    EXPECT_EQ(intake.takes.load(), 0);
}

TEST(SpoolBounds, AHeaderInTimeStillCountsWhenItsBytesArriveSlowly) {
    Intake intake(narrowed([](SpoolBounds& b) { b.headerWithin = 20s; }));
    const Trickle t = trickle(intake.port, headerLine(3) + "abc", 5ms);
    EXPECT_EQ(t.answer, "OK job-1\n");
}

TEST(SpoolBounds, ADocumentSlowerThanTheLeastRateIsCutAtItsDeadline) {
    test::LogLines log;
    // 1000 bytes at 1000 B/s at least, after a grace of 500 ms: all of it within 1.5 s.
    Intake intake(narrowed([](SpoolBounds& b) {
        b.bodyGrace = 500ms;
        b.bodyRate = 1000;
    }));
    ASSERT_TRUE(intake.started);
    log.clear();
    // The header at once, then 50 B/s: behind the least rate from about 0.53 s on.
    const Trickle t = trickle(intake.port, std::string(1000, 'x'), 20ms, headerLine(1000));
    EXPECT_EQ(t.answer, "") << "a document that does not come whole gets no answer";
    EXPECT_GE(t.closedAfter, 500ms);
    EXPECT_LT(t.sent, 1000u) << "the server waited for the whole document";
    intake.server.reset();
    EXPECT_EQ(intake.takes.load(), 0);
    EXPECT_EQ(intake.stored(), 0u) << "the part that came is deleted";
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(
        lines.back(), std::regex("W spool: the document came too slowly \\([0-9]+ of 1000 B in [0-9]+\\.[0-9] s\\)")))
        << lines.back();
}

TEST(SpoolBounds, ADocumentAtTheLeastRateStillCounts) {
    // 100 bytes every 50 ms is 2000 B/s, twice the least rate; 3000 bytes take about 1.5 s, the
    // grace leaves room for a sender slowed down by a busy machine.
    Intake intake(narrowed([](SpoolBounds& b) {
        b.bodyGrace = 2s;
        b.bodyRate = 1000;
    }));
    const int fd = test::connectLoopback(intake.port);
    test::sendAllTo(fd, headerLine(3000));
    for (int i = 0; i < 30; ++i) {
        test::sendAllTo(fd, std::string(100, 'p'));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(test::readToEnd(fd), "OK job-1\n");
    ::close(fd);
}

TEST(SpoolBounds, SixteenTricklingDocumentsDoNotHoldTheIntake) {
    // Every slot taken by a document that sends a byte now and then; once their deadlines pass, a
    // good job is served. Before documents had a deadline, each byte bought 120 s more.
    Intake intake(narrowed([](SpoolBounds& b) { b.bodyGrace = 300ms; }));
    ASSERT_TRUE(intake.started);
    std::vector<std::thread> tricklers;
    for (int i = 0; i < 16; ++i)
        tricklers.emplace_back([&] { trickle(intake.port, std::string(100'000, 't'), 200ms, headerLine(100'000)); });
    std::string answer;
    const auto until = Clock::now() + 60s;
    while (answer != "OK job-1\n" && Clock::now() < until) {
        answer = intake.exchange(headerLine(3) + "abc");
        if (answer != "OK job-1\n") std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(answer, "OK job-1\n");
    for (auto& t : tricklers) t.join();
    EXPECT_EQ(intake.takes.load(), 1);
}

TEST(SpoolBounds, TheConnectionAfterTheLimitIsAnsweredBusy) {
    Intake intake; // 16 at once
    ASSERT_TRUE(intake.started);
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) idle.push_back(test::connectLoopback(intake.port));
    // Accepted in order, so the 17th meets 16 connections being served.
    EXPECT_EQ(intake.exchange(headerLine(3) + "abc"), "ERR busy\n");
    EXPECT_EQ(intake.takes.load(), 0);
    ::close(idle.back());
    idle.pop_back();
    // The slot is free once the server has seen that close; until then the answer is busy.
    std::string answer;
    for (int i = 0; i < 200 && answer != "OK job-1\n"; ++i) {
        answer = intake.exchange(headerLine(3) + "abc");
        if (answer != "OK job-1\n") std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(answer, "OK job-1\n");
    for (const int fd : idle) ::close(fd);
}

TEST(SpoolBounds, ADocumentLargerThanTheRoomOnTheDiskIsRefused) {
    constexpr std::int64_t reserve = 1 << 20;
    std::atomic<std::int64_t> free{reserve + 1000};
    test::LogLines log;
    Intake intake(narrowed([&](SpoolBounds& b) {
        b.freeSpaceReserve = reserve;
        b.freeSpace = [&](const std::string&) -> std::optional<std::int64_t> { return free.load(); };
    }));
    log.clear();
    struct Case {
        const char* why;
        std::int64_t size;
        std::string answer;
    };
    const Case cases[] = {
        {"one byte more than the room", 1001, "ERR not enough disk space for the document\n"},
        {"exactly the room", 1000, "OK job-1\n"},
        {"far more than the disk", 2'000'000'000LL, "ERR not enough disk space for the document\n"},
    };
    for (const auto& c : cases) {
        const std::string body(static_cast<std::size_t>(std::min<std::int64_t>(c.size, 1001)), 'd');
        const std::string answer = intake.exchange(headerLine(c.size) + body);
        // The refusal comes before the document is read; what the client still sends may reset the
        // connection, so an empty answer is the other way the refusal can end here.
        EXPECT_TRUE(answer == c.answer || (answer.empty() && c.answer.rfind("ERR", 0) == 0)) << c.why << ": " << answer;
    }
    intake.server.reset();
    EXPECT_EQ(intake.takes.load(), 1);
    EXPECT_EQ(intake.stored(), 1u) << "a refused document leaves nothing behind";
    const std::vector<std::string> expected = {
        "W spool: refused a document of 1001 B - room for 1000 B on the disk",
        "W spool: refused a document of 2000000000 B - room for 1000 B on the disk",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST(SpoolBounds, DocumentsArrivingTogetherShareTheRoom) {
    constexpr std::int64_t reserve = 1 << 20;
    std::atomic<int> probed{0};
    Intake intake(narrowed([&](SpoolBounds& b) {
        b.freeSpaceReserve = reserve;
        b.freeSpace = [&](const std::string&) -> std::optional<std::int64_t> {
            ++probed;
            return reserve + 1500;
        };
    }));
    // The first document's header arrives, its body not yet: once the server looked at the disk
    // for it, its 1000 bytes are promised.
    const int first = test::connectLoopback(intake.port);
    test::sendAllTo(first, headerLine(1000));
    for (int i = 0; i < 1000 && probed.load() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(probed.load(), 1);
    const std::string second = intake.exchange(headerLine(1000) + std::string(1000, 's'));
    EXPECT_TRUE(second == "ERR not enough disk space for the document\n" || second.empty()) << second;
    EXPECT_EQ(probed.load(), 2);
    test::sendAllTo(first, std::string(1000, 'f'));
    EXPECT_EQ(test::readToEnd(first), "OK job-1\n");
    ::close(first);
    // With the first document on disk its promise is released.
    const std::string third = intake.exchange(headerLine(1000) + std::string(1000, 't'));
    EXPECT_EQ(third, "OK job-2\n");
}

// Opens `count` connections to the port in a child process (its own
// descriptors) and keeps them open, sending nothing, until stopped.
class IdleFlood {
public:
    IdleFlood(std::uint16_t port, int count) {
        int ready[2], stop[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(stop, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here on.
            ::close(ready[0]);
            ::close(stop[1]);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            char opened = 0;
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                if (fd < 0) ::_exit(2);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) ::_exit(3);
            }
            opened = 1;
            (void)::write(ready[1], &opened, 1);
            char byte = 0;
            while (::read(stop[0], &byte, 1) < 0 && errno == EINTR) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char opened = 0;
        ok_ = ::read(ready[0], &opened, 1) == 1 && opened == 1;
        ::close(ready[0]);
    }
    ~IdleFlood() {
        ::close(stop_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool ok_ = false;
};

TEST(SpoolBounds, ElevenHundredIdleConnectionsDoNotKeepAGoodJobOut) {
    test::LogLines log;
    Intake intake(narrowed([](SpoolBounds& b) { b.headerWithin = 2s; }));
    ASSERT_TRUE(intake.started);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    {
        IdleFlood flood(intake.port, 1100);
        rlimit usual = old;
        usual.rlim_cur = 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
        ASSERT_TRUE(flood.ok()) << "the child could not open its connections";
        // The good job is answered busy while the idle ones hold the slots, then taken once their
        // headers are overdue.
        std::string answer;
        const auto until = Clock::now() + 60s;
        while (answer != "OK job-1\n" && Clock::now() < until) {
            answer = intake.exchange(headerLine(3) + "abc");
            if (answer != "OK job-1\n") std::this_thread::sleep_for(200ms);
        }
        EXPECT_EQ(answer, "OK job-1\n");
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("accept failed"), std::string::npos) << line;
}

} // namespace
} // namespace orlix
