// The real backend program against the real spool server on the fixed spool
// port: jobs go through end to end, a refusal reaches CUPS's status line, and
// a bounded load of concurrent backends loses nothing and leaks nothing.
#include "App/Spool/SpoolServer.hpp"
#include "Tests/App/Spool/SpoolTestKit.hpp"
#include "Tests/zavrenorlix/Support/Loopback.hpp"
#include "Tests/zavrenorlix/Support/ProcessRun.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <set>

namespace orlix {
namespace {

namespace fs = std::filesystem;

// The empty braces make the end-of-stream iterator, so the whole file is read byte for byte. A
// file that cannot be opened gives an empty string, which then fails the comparison with the
// document.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same size and seed give the same bytes, so a test can build a document again to compare
// instead of keeping it. resize pads with zero bytes, which remain between the short text and
// offset 24.
std::string document(std::size_t size, unsigned seed) {
    std::string doc = "%PDF-1.4\n% job " + std::to_string(seed) + "\n";
    doc.resize(size);
    // Starting at 24 leaves the text with the seed intact. For seed 1, byte 24 is (696 + 7919 + 0)
    // & 0xFF = 167. The i / 313 term shifts the pattern as it goes on, so that it does not simply
    // repeat every 256 bytes.
    for (std::size_t i = 24; i < size; ++i) doc[i] = static_cast<char>((i * 29 + seed * 7919 + i / 313) & 0xFF);
    return doc;
}

// Starts the backend the way CUPS does: job id, user, title, copies and options as arguments, the
// document on standard input and the queue's address in DEVICE_URI.
test::ProcessSpec backendJob(const std::string& cupsJob, const std::string& title, const std::string& copies,
                             int printer, std::string doc) {
    test::ProcessSpec spec;
    spec.program = ORLIX_BACKEND_PATH;
    // The job's user is the tests' own: the backend hands a document only to that user's application.
    spec.args = {cupsJob, test::currentUserName(), title, copies, "media=A4"};
    spec.input = std::move(doc);
    // The printer number travels in this address, since the arguments have no place for it.
    spec.environment["DEVICE_URI"] = SpoolWire::deviceUri(printer);
    spec.environment["ORLIX_TEST_CONNECT_WAIT_MS"] = "5000";
    spec.environment["ORLIX_TEST_CONNECT_RETRY_MS"] = "100";
    spec.limit = std::chrono::seconds(60);
    return spec;
}

// What take saw of one job.
struct Taken {
    SpoolWire::Header header;
    std::string path;
    std::string bytes;
    bool onMainThread = false;
};

// Plays the application behind the server: it records each job offered and accepts or refuses it.
// The function from take() keeps a pointer to this object, so an Intake must be declared before
// its server and outlive it.
struct Intake {
    std::mutex mutex;
    std::vector<Taken> taken; // guarded by mutex
    bool refuse = false;      // set before the server starts
    // Declared last and therefore destroyed first, while the mutex and the list that take uses
    // still exist.
    test::MainLoop loop;

    // A copy of what take saw so far (take runs on the loop thread).
    std::vector<Taken> seen() {
        std::lock_guard lock(mutex);
        return taken;
    }

    // An id accepts the job and nullopt refuses it. A refused job is recorded too.
    SpoolServer::Take take() {
        return [this](const SpoolWire::Header& h, const std::string& path) -> std::optional<std::string> {
            std::lock_guard lock(mutex);
            // The file is read here, during the call, to capture what the application would find
            // at the moment of the handover. The values follow the field order of Taken.
            taken.push_back({h, path, readFile(path), std::this_thread::get_id() == loop.id()});
            if (refuse) return std::nullopt;
            // The job is already in the list and the lock still held, so the first id ends in 1
            // and no two jobs get the same one.
            return "20250517-" + std::to_string(taken.size());
        };
    }
};

TEST(BackendToServer, AJobGoesThroughAndTheBackendReportsTheId) {
    test::ScratchDir dir("e2e");
    Intake intake;
    SpoolServer server((dir.path() / "incoming").string(), intake.take(), intake.loop.executor());
    ASSERT_TRUE(server.start());

    const std::string doc = document(250000, 1);
    const auto r = test::runProcess(backendJob("812", "Plan 2025/26", "3", 5, doc));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole error output is compared, so an additional message would fail the test as well.
    EXPECT_EQ(r.err, "INFO: Sent to the Zavren Orlix app (20250517-1)\n");

    const auto taken = intake.seen();
    ASSERT_EQ(taken.size(), 1u);
    const Taken& t = taken[0];
    EXPECT_TRUE(t.onMainThread);
    EXPECT_EQ(t.header.printer, 5);
    EXPECT_EQ(t.header.cupsJob, "812");
    EXPECT_EQ(t.header.user, test::currentUserName());
    EXPECT_EQ(t.header.title, "Plan 2025/26");
    EXPECT_EQ(t.header.copies, 3);
    EXPECT_EQ(t.header.size, 250000);
    // Compared inside EXPECT_TRUE so that a failure does not print 250000 bytes.
    EXPECT_TRUE(t.bytes == doc);
    EXPECT_EQ(fs::path(t.path).parent_path(), dir.path() / "incoming");
    // rfind with position 0 tests for a prefix: the file name begins with the printer number, here
    // 5.
    EXPECT_EQ(fs::path(t.path).filename().string().rfind("p5-", 0), 0u);
    EXPECT_TRUE(readFile(t.path) == doc) << "the file belongs to the job once taken";
}

TEST(BackendToServer, ARefusedJobEndsTheBackendWithFailureAndLeavesNoFile) {
    test::ScratchDir dir("e2e-refused");
    Intake intake;
    intake.refuse = true;
    SpoolServer server((dir.path() / "incoming").string(), intake.take(), intake.loop.executor());
    ASSERT_TRUE(server.start());
    const auto r = test::runProcess(backendJob("813", "t", "1", 1, document(5000, 2)));
    // Exit code 1 tells CUPS that the job failed, unlike the 6 for a lack of room, which asks for
    // another try.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ERROR: The Zavren Orlix app refused the job: ERR refused\n");
    // is_empty throws when the directory is missing, so this also needs the server to have created
    // it.
    EXPECT_TRUE(fs::is_empty(dir.path() / "incoming"));
}

TEST(BackendToServer, NoRoomForTheDocumentIsReportedAndTheJobSentAgainLater) {
    // The server refuses after the header, before the 32 MB it could not keep; the backend, still
    // sending, reads that answer instead of reporting a closed connection.
    struct Case {
        const char* why;
        // Changes a single bound, so that the remaining ones keep their standard values.
        std::function<void(SpoolBounds&)> narrow;
        std::string reason;
    };
    // The first case reports 1 MiB free for a document of 32 MiB. The second leaves the disk alone
    // and has the spool itself answer that it can make no room.
    const Case cases[] = {
        {"the disk is full",
         [](SpoolBounds& b) { b.freeSpace = [](const std::string&) { return std::optional<std::int64_t>(1 << 20); }; },
         "not enough disk space for the document"},
        {"the spool is at its cap",
         [](SpoolBounds& b) {
             b.makeRoom = [](std::int64_t, std::int64_t) { return SpoolBounds::Room{false, 4LL << 30}; };
         },
         "no room in the spool for the document"},
    };
    // Built once for both cases, because the document is large and does not differ between them.
    const test::ProcessSpec spec = backendJob("815", "t", "1", 1, document(32 << 20, 5));
    for (const Case& c : cases) {
        test::ScratchDir dir("e2e-room");
        Intake intake;
        SpoolBounds bounds = SpoolBounds::standard();
        c.narrow(bounds);
        // The bounds are the last parameter, so the port and the clock before them have to be
        // spelled out.
        SpoolServer server((dir.path() / "incoming").string(), intake.take(), intake.loop.executor(), SpoolWire::port,
                           WallClock::system(), std::move(bounds));
        ASSERT_TRUE(server.start());
        const auto r = test::runProcess(spec);
        // 6 is the CUPS code for trying the job again later, which matches the end of the message.
        EXPECT_EQ(r.exitCode, 6) << c.why;
        EXPECT_EQ(r.err,
                  "ERROR: The Zavren Orlix app cannot take the job now: " + c.reason +
                      " - the job will be sent again\n")
            << c.why;
        // The refusal comes from the server's own check, before the application is asked.
        EXPECT_TRUE(intake.seen().empty()) << c.why;
        EXPECT_TRUE(fs::is_empty(dir.path() / "incoming")) << c.why;
    }
}

TEST(BackendToServer, AJobGoesThroughOnceAnotherUsersAppFreesThePort) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    constexpr uid_t nobody = 65534;
    // Another user's application holds the port when ours starts: ours waits for it, and the backend
    // gives that other program nothing while it waits too.
    auto other = std::make_unique<test::LoopbackListener>(SpoolWire::port, std::chrono::seconds(30), nobody);
    test::ScratchDir dir("e2e-port");
    Intake intake;
    SpoolServer server((dir.path() / "incoming").string(), intake.take(), intake.loop.executor());
    // start reports failure while the port is taken, yet the server goes on trying; the check of
    // listening() at the end relies on that.
    EXPECT_FALSE(server.start());

    const std::string foreign = "INFO: The program on the spool port is not the Zavren Orlix app of " +
        test::currentUserName() + " - it is not given the job\n";
    // set_value throws when called a second time, so the flag lets just the first sighting of the
    // message through.
    std::promise<void> met;
    bool told = false;
    auto spec = backendJob("814", "t", "1", 1, document(5000, 4));
    // Replaces the usual 5000, so that the backend is still waiting when the port changes hands.
    spec.environment["ORLIX_TEST_CONNECT_WAIT_MS"] = "50000";
    spec.onErr = [&](const std::string& err) {
        if (!told && err.find(foreign) != std::string::npos) {
            told = true;
            met.set_value();
        }
    };
    // Written by the backend thread and read after join, so it needs no lock.
    test::ProcessResult r;
    std::thread backend([&] { r = test::runProcess(spec); });
    // The other application quits once the backend has met it.
    met.get_future().wait();
    // Destroying the listener frees the port, which lets our server take it and the backend find
    // the right program.
    other.reset();
    backend.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The order matters: the foreign program is named first, the connecting state is set while
    // waiting and cleared again before the job is reported as sent.
    EXPECT_EQ(r.err,
              foreign +
                  "STATE: +connecting-to-device\nINFO: Waiting for the Zavren Orlix app\n"
                  "STATE: -connecting-to-device\nINFO: Sent to the Zavren Orlix app (20250517-1)\n");
    EXPECT_TRUE(server.listening());
    ASSERT_EQ(intake.seen().size(), 1u);
    EXPECT_TRUE(intake.seen()[0].bytes == document(5000, 4));
}

TEST(BackendToServer, CopiesOutOfRangeAreClampedByTheServer) {
    test::ScratchDir dir("e2e-copies");
    Intake intake;
    SpoolServer server((dir.path() / "incoming").string(), intake.take(), intake.loop.executor());
    ASSERT_TRUE(server.start());
    // Copies end up between 1 and 99: 0 is raised to 1, 250 is cut to 99, text that is no number
    // becomes 1, and 7 passes unchanged.
    for (const auto& [copies, expected] :
         std::vector<std::pair<std::string, std::int64_t>>{{"0", 1}, {"250", 99}, {"many", 1}, {"7", 7}}) {
        const auto r = test::runProcess(backendJob("9", "t", copies, 1, document(100, 3)));
        EXPECT_EQ(r.exitCode, 0) << copies;
        const auto taken = intake.seen();
        ASSERT_FALSE(taken.empty());
        // The list grows over the loop, and each backend has finished before the next starts, so
        // the last entry belongs to this run.
        EXPECT_EQ(taken.back().header.copies, expected) << copies;
    }
}

TEST(BackendToServer, LoadOf200JobsFrom8ConcurrentBackendsLosesNothing) {
    constexpr int jobs = 200;
    constexpr int concurrent = 8;
    // Counted before the directory, the server and the threads exist, to be compared once they
    // have been torn down.
    const int descriptorsBefore = test::openDescriptors();
    test::ScratchDir dir("load");
    std::map<std::string, std::string> documents; // CUPS job id -> bytes sent
    for (int i = 0; i < jobs; ++i) {
        // Sizes run from 1000 bytes for job 0 to 305669 for job 199. The map is complete before
        // the threads start, so their lookups find existing keys and insert nothing.
        documents[std::to_string(1000 + i)] =
            document(1000 + static_cast<std::size_t>(i) * 1531, static_cast<unsigned>(i));
    }
    // Sized in advance so that each thread writes to elements of its own and the vector does not
    // move.
    std::vector<test::ProcessResult> results(jobs);
    {
        // The inner block destroys the server and the intake before the descriptors are counted
        // again.
        Intake intake;
        SpoolServer server((dir.path() / "incoming").string(), intake.take(), intake.loop.executor());
        ASSERT_TRUE(server.start());
        std::atomic<int> next{0};
        std::vector<std::thread> backends;
        for (int b = 0; b < concurrent; ++b) {
            backends.emplace_back([&] {
                // The atomic counter hands out each index once, whichever thread is free. A thread
                // stops at its first index of 200 or more.
                for (int i = next++; i < jobs; i = next++) {
                    const std::string id = std::to_string(1000 + i);
                    // Printer numbers cycle from 1 to 99: job 98 goes to printer 99, job 99 to
                    // printer 1 again.
                    results[static_cast<std::size_t>(i)] =
                        test::runProcess(backendJob(id, "load " + id, "1", 1 + i % 99, documents[id]));
                }
            });
        }
        for (auto& t : backends) t.join();

        std::set<std::string> answered;
        for (int i = 0; i < jobs; ++i) {
            const auto& r = results[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.exitCode, 0) << i << ": " << r.err;
            const std::string prefix = "INFO: Sent to the Zavren Orlix app (";
            ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
            // The lines differ just in the id, so as many distinct lines as jobs means as many
            // distinct ids.
            answered.insert(r.err);
        }
        EXPECT_EQ(answered.size(), static_cast<std::size_t>(jobs)) << "two backends got the same id";

        const auto taken = intake.seen();
        ASSERT_EQ(taken.size(), static_cast<std::size_t>(jobs));
        std::set<std::string> paths;
        for (const auto& t : taken) {
            EXPECT_TRUE(t.onMainThread);
            // Jobs arrive in no fixed order, so the printer is worked out from the CUPS job id:
            // 1099 is index 99 and belongs to printer 1.
            EXPECT_EQ(t.header.printer, 1 + (std::stoi(t.header.cupsJob) - 1000) % 99);
            EXPECT_TRUE(t.bytes == documents[t.header.cupsJob]) << t.header.cupsJob;
            paths.insert(t.path);
        }
        EXPECT_EQ(paths.size(), static_cast<std::size_t>(jobs));
        std::size_t stored = 0;
        // Counting the files also reveals leftovers, such as a partial file that was not handed to
        // take.
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "incoming")) ++stored;
        EXPECT_EQ(stored, static_cast<std::size_t>(jobs));
    }
    EXPECT_EQ(test::openDescriptors(), descriptorsBefore) << "a descriptor leaked";
}

} // namespace
} // namespace orlix
