// The spool's cap at the server: a document is stored only when the main thread has made room for it
// and the documents still arriving; otherwise it is refused before it is read, with the reason the
// backend turns into "sent again later".
#include "App/Spool/SpoolServer.hpp"
#include "Tests/App/Spool/SpoolTestKit.hpp"
#include "Tests/zavrenorlix/Support/Loopback.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string capHeader(std::int64_t size) {
    SpoolWire::Header h;
    h.printer = 1;
    h.size = size;
    h.title = "t";
    h.user = "anna";
    h.cupsJob = "77";
    const auto bytes = SpoolWire::encode(h);
    return std::string(bytes.begin(), bytes.end());
}

// A server whose spool holds `held` bytes under a cap of 2000, and records every request for room.
struct CappedIntake {
    CappedIntake() : dir("cap"), port(test::freeLoopbackPort()) {
        SpoolBounds bounds = SpoolBounds::standard();
        bounds.spoolCap = 2000;
        bounds.makeRoom = [this](std::int64_t needed, std::int64_t cap) {
            std::lock_guard lock(mutex);
            asked.push_back(needed);
            onMain = onMain && std::this_thread::get_id() == loop.id();
            return SpoolBounds::Room{held + needed <= cap, held};
        };
        server = std::make_unique<SpoolServer>(
            (dir.path() / "incoming").string(),
            [this](const SpoolWire::Header&, const std::string&) -> std::optional<std::string> {
                return "job-" + std::to_string(++takes);
            },
            loop.executor(), port, WallClock::system(), std::move(bounds));
        started = server->start();
    }
    std::string exchange(const std::string& bytes) {
        const int fd = test::connectLoopback(port);
        test::sendAllTo(fd, bytes);
        std::string answer = test::readToEnd(fd);
        ::close(fd);
        return answer;
    }
    std::vector<fs::path> stored() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir.path() / "incoming")) found.push_back(e.path());
        return found;
    }

    test::ScratchDir dir;
    std::uint16_t port;
    test::MainLoop loop;
    std::mutex mutex;
    std::int64_t held = 1500;        // what the spool holds, as the main thread reports it
    std::vector<std::int64_t> asked; // the bytes each request for room asked for
    bool onMain = true;              // every request ran on the main thread
    std::atomic<int> takes{0};
    std::unique_ptr<SpoolServer> server;
    bool started = false;
};

TEST(SpoolCap, ADocumentBeyondTheSpoolsCapIsRefusedBeforeItIsRead) {
    test::LogLines log;
    CappedIntake intake;
    ASSERT_TRUE(intake.started);
    log.clear();
    EXPECT_EQ(intake.exchange(capHeader(500) + std::string(500, 'a')), "OK job-1\n") << "exactly the cap";
    const std::string refused = intake.exchange(capHeader(501) + std::string(501, 'b'));
    // The refusal comes before the document is read; the client's bytes may reset the connection.
    EXPECT_TRUE(refused == "ERR no room in the spool for the document\n" || refused.empty()) << refused;
    intake.server.reset();
    EXPECT_EQ(intake.takes.load(), 1);
    EXPECT_EQ(intake.stored().size(), 1u) << "a refused document leaves nothing behind";
    EXPECT_EQ(intake.asked, (std::vector<std::int64_t>{500, 501}));
    EXPECT_TRUE(intake.onMain) << "room is made on the main thread, where the print service lives";
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"W spool: refused a document of 501 B - the spool holds 1500 B of its 2000 B"});
}

TEST(SpoolCap, TheDocumentsStillArrivingCountAgainstTheCap) {
    CappedIntake intake;
    intake.held = 0;
    // The first document: 1000 bytes announced, 400 of them sent.
    const int first = test::connectLoopback(intake.port);
    test::sendAllTo(first, capHeader(1000) + std::string(400, 'f'));
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        const auto files = intake.stored();
        if (files.size() == 1 && fs::file_size(files[0]) == 400) break;
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(intake.stored().size(), 1u);
    ASSERT_EQ(fs::file_size(intake.stored()[0]), 400u) << "the first 400 bytes are on disk";
    // The second asks for its own 300 and the first's 600 still to come (the 400 on disk are the
    // main thread's to count).
    EXPECT_EQ(intake.exchange(capHeader(300) + std::string(300, 's')), "OK job-1\n");
    test::sendAllTo(first, std::string(600, 'f'));
    EXPECT_EQ(test::readToEnd(first), "OK job-2\n");
    ::close(first);
    EXPECT_EQ(intake.exchange(capHeader(10) + std::string(10, 't')), "OK job-3\n");
    std::lock_guard lock(intake.mutex);
    EXPECT_EQ(intake.asked, (std::vector<std::int64_t>{1000, 900, 10}));
}

} // namespace
} // namespace orlix
