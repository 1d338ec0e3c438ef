// The spool server against a scripted backend on a free port: every answer,
// log line and stored-file outcome of the wire, the hand-off to the main
// thread, and the mended faults (exclusive private files, accept errors that
// do not end the intake).
#include "App/Spool/SpoolServer.hpp"
#include "Tests/App/Spool/SpoolTestKit.hpp"
#include "Tests/zavrenorlix/Support/Loopback.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

// Present only when UndefinedBehaviorSanitizer's type check is linked in.
extern "C" void __ubsan_handle_dynamic_type_cache_miss_abort(void*, void*, void*) __attribute__((weak));
extern "C" void __ubsan_handle_dynamic_type_cache_miss(void*, void*, void*) __attribute__((weak));

namespace orlix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string headerLine(std::int64_t printer, std::int64_t size, std::string title = "t") {
    SpoolWire::Header h;
    h.printer = printer;
    h.size = size;
    h.title = std::move(title);
    h.user = "anna";
    h.cupsJob = "77";
    h.copies = 2;
    const auto bytes = SpoolWire::encode(h);
    return std::string(bytes.begin(), bytes.end());
}

std::string document(std::size_t size, unsigned seed = 1) {
    std::string doc(size, '\0');
    for (std::size_t i = 0; i < size; ++i) doc[i] = static_cast<char>((i * 37 + seed * 101 + i / 251) & 0xFF);
    return doc;
}

// One take call as the main thread saw it.
struct TakeCall {
    SpoolWire::Header header;
    std::string path;
    bool fileExisted = false;
    std::string fileBytes;
    bool onMainThread = false;
};

// A running server on a free port whose take answers from a script.
struct Rig {
    explicit Rig(std::function<std::optional<std::string>(int call)> decide = nullptr, fs::path dirOverride = {},
                 SpoolBounds bounds = SpoolBounds::standard())
        : dir("wire"), port(test::freeLoopbackPort()) {
        incoming = dirOverride.empty() ? dir.path() / "incoming" : dirOverride;
        server = std::make_unique<SpoolServer>(
            incoming.string(),
            [this, decide](const SpoolWire::Header& h, const std::string& path) -> std::optional<std::string> {
                std::lock_guard lock(mutex);
                TakeCall call{h, path, fs::exists(path), readFile(path), std::this_thread::get_id() == loop.id()};
                calls.push_back(call);
                const int n = static_cast<int>(calls.size());
                return decide ? decide(n) : std::optional<std::string>("20250101-" + std::to_string(n));
            },
            loop.executor(), port, std::make_shared<test::FixedClock>(1700000000.123456), std::move(bounds));
        started = server->start();
    }
    ~Rig() { server.reset(); }

    // Sends the bytes, optionally ends the sending side, and reads until the
    // server closes; the answer bytes (empty when it closed without one).
    std::string exchange(const std::string& bytes, bool endSending = false) {
        const int fd = test::connectLoopback(port);
        EXPECT_GE(fd, 0);
        test::sendAllTo(fd, bytes);
        if (endSending) ::shutdown(fd, SHUT_WR);
        std::string answer = test::readToEnd(fd);
        ::close(fd);
        return answer;
    }
    std::vector<TakeCall> takeCalls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::vector<fs::path> stored() const {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(incoming, ignored)) found.push_back(e.path());
        return found;
    }

    test::ScratchDir dir;
    fs::path incoming;
    std::uint16_t port;
    test::MainLoop loop;
    std::mutex mutex;
    std::vector<TakeCall> calls;
    std::unique_ptr<SpoolServer> server;
    bool started = false;
};

TEST(SpoolServer, StoresAGoodJobAndAnswersWithTheIdFromTake) {
    test::LogLines log;
    Rig rig;
    ASSERT_TRUE(rig.started);
    const std::string doc = document(1000);
    EXPECT_EQ(rig.exchange(headerLine(3, 1000, "Q3/Q4") + doc), "OK 20250101-1\n");

    const auto calls = rig.takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].onMainThread);
    EXPECT_EQ(calls[0].header,
              *SpoolWire::decode(headerLine(3, 1000, "Q3/Q4").substr(0, headerLine(3, 1000, "Q3/Q4").size() - 1)));
    EXPECT_TRUE(calls[0].fileExisted);
    EXPECT_TRUE(calls[0].fileBytes == doc);

    const auto files = rig.stored();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].string(), calls[0].path);
    EXPECT_EQ(files[0].parent_path(), fs::path(rig.server->dir()));
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex("p3-1700000000123-[0-9A-F]{8}\\.pdf")))
        << files[0].filename();
    EXPECT_TRUE(readFile(files[0]) == doc);
    struct stat st {};
    ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(rig.server->dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::vector<std::string> expected = {"I spool: listening on 127.0.0.1:" + std::to_string(rig.port)};
    EXPECT_EQ(log.lines(), expected);
}

struct WireCase {
    const char* why;
    std::string bytes;  // what the backend sends
    bool endSending;    // then ends its sending side
    std::string answer; // what it reads back before the close ("" for none)
    std::size_t takeCalls;
    std::vector<std::string> log; // lines after the listening line
};

TEST(SpoolServer, WireCasesTable) {
    const std::string tooLong(8193, 'x');
    // A valid header padded with blanks to exactly 8192 bytes before its line feed.
    std::string exact = headerLine(1, 5);
    exact.pop_back();
    exact = std::string(8192 - exact.size(), ' ') + exact + "\n";
    const WireCase cases[] = {
        {"header too long", tooLong, false, "ERR header too long\n", 0, {}},
        {"header too long, then more", tooLong + "\n" + headerLine(1, 5), false, "ERR header too long\n", 0, {}},
        {"header of exactly 8192 bytes", exact + "12345", false, "OK 20250101-1\n", 1, {}},
        {"not a job header",
         "hello\n",
         false,
         "ERR not a job header\n",
         0,
         {"W spool: refused a connection that is not a job"}},
        {"size above the limit",
         "{\"printer\":1,\"size\":2147483649,\"v\":1}\n",
         false,
         "ERR not a job header\n",
         0,
         {"W spool: refused a connection that is not a job"}},
        {"empty line", "\n", false, "ERR not a job header\n", 0, {"W spool: refused a connection that is not a job"}},
        {"nothing, then close", "", true, "", 0, {}},
        {"header without line feed, then close", headerLine(1, 5).substr(0, 20), true, "", 0, {}},
        {"body shorter than announced, then close",
         headerLine(2, 1000) + document(600),
         true,
         "",
         0,
         {"W spool: the backend stopped half-way (600 of 1000 B)"}},
        {"header only, then close",
         headerLine(2, 1000),
         true,
         "",
         0,
         {"W spool: the backend stopped half-way (0 of 1000 B)"}},
        {"bytes beyond size", headerLine(1, 10) + "0123456789EXTRA BYTES", false, "OK 20250101-1\n", 1, {}},
    };
    for (const auto& c : cases) {
        test::LogLines log;
        Rig rig;
        ASSERT_TRUE(rig.started);
        log.clear();
        EXPECT_EQ(rig.exchange(c.bytes, c.endSending), c.answer) << c.why;
        rig.server.reset(); // waits for the connection thread, so the log and folder are final
        EXPECT_EQ(rig.takeCalls().size(), c.takeCalls) << c.why;
        EXPECT_EQ(log.lines(), c.log) << c.why;
        const auto files = rig.stored();
        EXPECT_EQ(files.size(), c.takeCalls) << c.why << ": only a taken job leaves a file";
        if (c.takeCalls == 1 && files.size() == 1) {
            const auto decoded = rig.takeCalls()[0].header;
            EXPECT_EQ(fs::file_size(files[0]), static_cast<std::uintmax_t>(decoded.size)) << c.why;
        }
    }
}

TEST(SpoolServer, ExactlySizeBytesAreStoredAcrossTheBufferBoundary) {
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, std::size_t{3 * 65536 + 5}}) {
        Rig rig;
        const std::string doc = document(size, static_cast<unsigned>(size));
        EXPECT_EQ(rig.exchange(headerLine(1, static_cast<std::int64_t>(size)) + doc + "trailing"), "OK 20250101-1\n");
        const auto files = rig.stored();
        ASSERT_EQ(files.size(), 1u) << size;
        EXPECT_TRUE(readFile(files[0]) == doc) << size;
    }
}

TEST(SpoolServer, ARefusalFromTakeDeletesTheFile) {
    test::LogLines log;
    Rig rig([](int) { return std::nullopt; });
    log.clear();
    EXPECT_EQ(rig.exchange(headerLine(4, 100) + document(100)), "ERR refused\n");
    rig.server.reset();
    const auto calls = rig.takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].fileExisted) << "take must see the stored document";
    EXPECT_FALSE(fs::exists(calls[0].path));
    EXPECT_TRUE(rig.stored().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(SpoolServer, AnIncomingFolderThatCannotBeMadeRefusesToStore) {
    test::ScratchDir scratch("blocked");
    fs::create_directories(scratch.path());
    std::ofstream(scratch.path() / "plain-file") << "x";
    Rig rig(nullptr, scratch.path() / "plain-file" / "incoming");
    ASSERT_TRUE(rig.started);
    EXPECT_EQ(rig.exchange(headerLine(1, 100) + document(100)), "ERR cannot store the document\n");
    EXPECT_TRUE(rig.takeCalls().empty());
}

TEST(SpoolServer, AFailingWriteDeletesThePartialFileAndSaysSo) {
    // A file-size limit makes the second chunk's write fail, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        test::LogLines log;
        Rig rig;
        log.clear();
        EXPECT_EQ(rig.exchange(headerLine(1, 300000) + document(300000)), "ERR cannot store the document\n");
        rig.server.reset();
        EXPECT_TRUE(rig.stored().empty());
        EXPECT_TRUE(rig.takeCalls().empty());
        EXPECT_TRUE(log.lines().empty());
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
}

TEST(SpoolServer, TwoBackendsAtOnceGetTwoFilesAndTwoIds) {
    Rig rig;
    std::string a, b;
    std::thread first([&] { a = rig.exchange(headerLine(1, 200000) + document(200000, 1)); });
    std::thread second([&] { b = rig.exchange(headerLine(2, 200000) + document(200000, 2)); });
    first.join();
    second.join();
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == "OK 20250101-1\n" && b == "OK 20250101-2\n") ||
                (a == "OK 20250101-2\n" && b == "OK 20250101-1\n"))
        << a << b;
    const auto files = rig.stored();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].filename(), files[1].filename());
    for (const auto& call : rig.takeCalls()) {
        EXPECT_TRUE(call.onMainThread);
        EXPECT_TRUE(readFile(call.path) == document(200000, static_cast<unsigned>(call.header.printer)));
    }
}

TEST(SpoolServer, TakeRunsOnlyOnTheMainThreadOneAtATime) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    Rig rig([&](int n) -> std::optional<std::string> {
        if (inside.fetch_add(1) != 0) overlaps++;
        std::this_thread::sleep_for(5ms);
        inside.fetch_sub(1);
        return "id" + std::to_string(n);
    });
    std::vector<std::thread> clients;
    std::atomic<int> ok{0};
    for (int i = 0; i < 12; ++i) {
        clients.emplace_back([&, i] {
            if (rig.exchange(headerLine(1 + i, 50) + document(50)).rfind("OK id", 0) == 0) ok++;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(ok.load(), 12);
    EXPECT_EQ(overlaps.load(), 0);
    for (const auto& call : rig.takeCalls()) EXPECT_TRUE(call.onMainThread);
}

TEST(SpoolServer, ABackendGoneBeforeTheAnswerDoesNotStopTheServer) {
    // The answer then meets a reset connection. The broken-pipe signal keeps
    // its default action here, so a send that raised it would end the test.
    std::signal(SIGPIPE, SIG_DFL);
    Rig rig([](int n) -> std::optional<std::string> {
        std::this_thread::sleep_for(200ms);
        return "late-" + std::to_string(n);
    });
    for (std::size_t i = 0; i < 3; ++i) {
        const int fd = test::connectLoopback(rig.port);
        ASSERT_GE(fd, 0);
        test::sendAllTo(fd, headerLine(1, 4) + "abcd");
        // Gone once its job is in take: the server checked who it was while it was still there.
        for (int k = 0; k < 1000 && rig.takeCalls().size() <= i; ++k) std::this_thread::sleep_for(5ms);
        test::closeWithReset(fd);
    }
    // The connections run on threads of their own, so the last one need not be taken last.
    const std::string answer = rig.exchange(headerLine(1, 4) + "wxyz");
    EXPECT_TRUE(answer == "OK late-1\n" || answer == "OK late-2\n" || answer == "OK late-3\n" ||
                answer == "OK late-4\n")
        << answer;
    rig.server.reset();
    EXPECT_EQ(rig.takeCalls().size(), 4u);
    EXPECT_EQ(rig.stored().size(), 4u) << "a taken job keeps its file even when the answer is lost";
}

TEST(SpoolServer, AHandOffThatIsDroppedLeavesNoFileAndNoAnswer) {
    test::ScratchDir dir("dropped");
    const std::uint16_t port = test::freeLoopbackPort();
    std::atomic<int> takes{0};
    SpoolServer server((dir.path() / "incoming").string(),
                       [&](const SpoolWire::Header&, const std::string&) -> std::optional<std::string> {
                           takes++;
                           return "never";
                       },
                       [](std::function<void()> task) { task = nullptr; }, // the main thread went away
                       port);
    ASSERT_TRUE(server.start());
    const int fd = test::connectLoopback(port);
    test::sendAllTo(fd, headerLine(1, 10) + "0123456789");
    EXPECT_EQ(test::readToEnd(fd), "");
    ::close(fd);
    EXPECT_EQ(takes.load(), 0);
    EXPECT_TRUE(dir.files().size() == 1 && fs::is_empty(dir.path() / "incoming"));
}

// Waits for a condition of the server (not for a log line that tells of it), as long as the test's
// own time-out allows, so that a loaded machine only makes it slower.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(SpoolServer, ASecondServerWaitsForATakenPortAndListensOnceItIsFree) {
    test::LogLines log;
    auto first = std::make_unique<Rig>();
    ASSERT_TRUE(first->started);
    log.clear();
    test::ScratchDir dir("second");
    test::MainLoop loop;
    SpoolServer second(
        (dir.path() / "incoming").string(),
        [](const SpoolWire::Header&, const std::string&) { return std::optional<std::string>("second"); },
        loop.executor(), first->port);
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.listening());
    const std::vector<std::string> expected = {"E spool: cannot listen on 127.0.0.1:" + std::to_string(first->port) +
                                               " (errno " + std::to_string(EADDRINUSE) +
                                               ") - is another copy of the app running? Trying again until it is free"};
    EXPECT_EQ(log.lines(), expected);
    // The first server still takes jobs, for as long as it holds the port.
    EXPECT_EQ(first->exchange(headerLine(1, 3) + "abc"), "OK 20250101-1\n");
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(second.listening());

    const std::uint16_t port = first->port;
    first.reset(); // the first copy quits
    ASSERT_TRUE(waitFor([&] { return second.listening(); }));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[1],
                                 std::regex("I spool: listening on 127\\.0\\.0\\.1:" + std::to_string(port) +
                                            " after waiting [0-9]+\\.[0-9] s for the port")))
        << lines[1];
    const int fd = test::connectLoopback(port);
    ASSERT_GE(fd, 0);
    test::sendAllTo(fd, headerLine(1, 3) + "xyz");
    EXPECT_EQ(test::readToEnd(fd), "OK second\n");
    ::close(fd);
}

TEST(SpoolServer, AServerWaitingForThePortCanStop) {
    Rig first;
    ASSERT_TRUE(first.started);
    test::ScratchDir dir("waiting");
    test::MainLoop loop;
    auto second = std::make_unique<SpoolServer>(
        (dir.path() / "incoming").string(),
        [](const SpoolWire::Header&, const std::string&) { return std::optional<std::string>("x"); }, loop.executor(),
        first.port);
    EXPECT_FALSE(second->start());
    second.reset(); // wakes the waiting thread (a hang here ends the test at its time-out)
    EXPECT_EQ(first.exchange(headerLine(1, 3) + "abc"), "OK 20250101-1\n");
}

TEST(SpoolServer, RunningOutOfDescriptorsDoesNotEndTheIntake) {
    // UndefinedBehaviorSanitizer's type check borrows a pipe whenever its small cache misses, and
    // reports a sound object as broken when no descriptor is left for it; this test takes them all
    // on purpose. It runs in every build without that check.
    if (&__ubsan_handle_dynamic_type_cache_miss_abort != nullptr || &__ubsan_handle_dynamic_type_cache_miss != nullptr)
        GTEST_SKIP() << "the type check of UndefinedBehaviorSanitizer needs descriptors of its own";
    test::LogLines log;
    Rig rig;
    ASSERT_TRUE(rig.started);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(test::openDescriptors() + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);

    // The client's socket first; then every other descriptor is taken, so the
    // server's accept meets EMFILE.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    const timeval limit{20, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::vector<int> fillers;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        fillers.push_back(fd);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(rig.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // The server has met EMFILE once its count of failed accepts moves; it then pauses and tries again.
    const bool failed = waitFor([&] { return rig.server->acceptFailures() > 0; });
    for (const int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_TRUE(failed) << "accept never met EMFILE";
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "E spool: accept failed (errno " + std::to_string(EMFILE) + ")"),
              lines.end());

    test::sendAllTo(client, headerLine(1, 3) + "abc");
    EXPECT_EQ(test::readToEnd(client), "OK 20250101-1\n");
    ::close(client);
    EXPECT_EQ(rig.exchange(headerLine(1, 3) + "xyz"), "OK 20250101-2\n");
}

} // namespace
} // namespace orlix
