// The backend program run as CUPS runs it, against a scripted listener on the
// spool port: every argument rule, every answer and every failure path ends
// in its own status lines and exit status. Waits are shortened through the
// test-only environment so the whole suite takes seconds.
#include "SpoolWire/SpoolWire.hpp"
#include "Tests/Support/TestFolder.hpp"
#include "Tests/zavrenorlix/Support/Loopback.hpp"
#include "Tests/zavrenorlix/Support/ProcessRun.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/fsuid.h>
#include <unistd.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the backend as a child process with chosen arguments, input and environment, and compares
// its exit code and its status lines with literal text. job prepares the run, while OneConnection
// or RecordingListener plays the app from a thread on the spool port. Most tests bind the port,
// run the backend to its end, then join the listener and compare what each side saw. They share
// that one port, so a listener has to be gone before the next one binds it, and two of these tests
// cannot run at the same time.
constexpr const char* backend = ORLIX_BACKEND_PATH;
// Left open at the end: each test adds the job id from the answer and the closing bracket.
const std::string sent = "INFO: Sent to the Zavren Orlix app (";
// The state set here is taken back by a "-connecting-to-device" line once the backend gets
// through; when it gives up, no such line follows.
const std::string waiting = "STATE: +connecting-to-device\nINFO: Waiting for the Zavren Orlix app\n";
const std::string notRunning = "ERROR: The Zavren Orlix app is not running - open it; the job will be sent again\n";
const std::string closedLine = "ERROR: The Zavren Orlix app closed the connection\n";
const std::string noAnswer = "ERROR: No answer from the Zavren Orlix app\n";
const std::string refusedLine = "ERROR: The Zavren Orlix app refused the job: ";
const std::string busyLine = "ERROR: The Zavren Orlix app is busy - the job will be sent again\n";
const std::string laterLine = "ERROR: The Zavren Orlix app cannot take the job now: ";
const std::string tooLargeLine = "ERROR: The document is larger than 2 GiB - too large to print; the job is canceled\n";
// The job's user: the backend gives a document only to a listener of this user.
const std::string me = test::currentUserName();

test::ProcessSpec job(std::vector<std::string> args, std::string input = {}) {
    test::ProcessSpec spec;
    spec.program = backend;
    spec.args = std::move(args);
    spec.input = std::move(input);
    // An entry without a value stands for an absent variable, so a DEVICE_URI in the environment
    // of the test run cannot change the printer number.
    spec.environment["DEVICE_URI"] = std::nullopt;
    // Tests lean on these times: giving up takes at least 1500 ms, a foreign listener is tried
    // more than once at 100 ms steps, and an answer delayed by 6000 ms misses the 3000 ms limit.
    spec.environment["ORLIX_TEST_CONNECT_WAIT_MS"] = "1500";
    spec.environment["ORLIX_TEST_CONNECT_RETRY_MS"] = "100";
    spec.environment["ORLIX_TEST_IO_TIMEOUT_MS"] = "3000";
    return spec;
}

// What the listener saw of one connection.
struct Received {
    std::optional<std::string> line; // the header line without its line feed
    std::string doc;                 // the document bytes read
};

// Accepts one connection on the spool port and plays `script` on it. The port
// is bound before the constructor returns, unless the start waits for `gate`
// (and then `startAfter` more).
class OneConnection {
public:
    using Script = std::function<void(int fd, Received&)>;
    explicit OneConnection(Script script, std::shared_future<void> gate = {},
                           std::chrono::milliseconds startAfter = 0ms) {
        // Bound here and not in the thread: otherwise the backend could try the port too early and
        // print its waiting lines, which the exact comparisons do not expect.
        if (!gate.valid()) listener_ = std::make_unique<test::LoopbackListener>(SpoolWire::port);
        thread_ = std::thread([this, script = std::move(script), gate, startAfter] {
            if (!listener_) {
                gate.wait();
                std::this_thread::sleep_for(startAfter);
                listener_ = std::make_unique<test::LoopbackListener>(SpoolWire::port);
            }
            // The limit keeps the join from hanging when the backend never connects; the result
            // then stays empty and the comparisons in the test fail.
            const int fd = listener_->accept(10s);
            if (fd < 0) return;
            script(fd, received_);
            ::close(fd);
        });
    }
    // Joins only if finish was not called, for example when the test returned early. The thread
    // uses the members through this, so it must end before they go.
    ~OneConnection() {
        if (thread_.joinable()) thread_.join();
    }
    // The join comes first because the thread writes received_ until its end. Dropping the
    // listener then frees the port for the next case. Call it once at most, since a second join
    // would throw.
    Received finish() {
        thread_.join();
        listener_.reset();
        return received_;
    }

private:
    Received received_;
    std::unique_ptr<test::LoopbackListener> listener_;
    std::thread thread_;
};

// Reads the header and the document it announces, then answers.
OneConnection::Script answerAfterDocument(std::string answer, std::chrono::milliseconds delay = 0ms) {
    return [answer = std::move(answer), delay](int fd, Received& r) {
        r.line = test::readLineFrom(fd);
        // Without a usable header no document is read but the answer still goes out, so a bad
        // header shows up as a failed comparison and not as a hang.
        const auto header = r.line ? SpoolWire::decode(*r.line) : std::nullopt;
        // The size in the header marks the end of the document, so the answer does not have to
        // wait for the backend to close its side.
        if (header) r.doc = test::readBytes(fd, static_cast<std::size_t>(header->size));
        std::this_thread::sleep_for(delay);
        test::sendAllTo(fd, answer);
    };
}

// The encoded header ends in a line feed, which is cut off because readLineFrom also returns the
// line without it.
std::string headerLine(const SpoolWire::Header& h) {
    const auto bytes = SpoolWire::encode(h);
    return std::string(bytes.begin(), bytes.end() - 1);
}

// The folder of the test program's files, removed when the program ends.
const fs::path& scratchDir() {
    static const test::TestFolder folder("orlix-backend");
    return folder.path();
}

fs::path scratchFile(const std::string& name, const std::string& bytes) {
    const fs::path dir = scratchDir();
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a backend opens it. An existing file of the same name is replaced.
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return dir / name;
}

TEST(Backend, DiscoveryPrintsOneLineAndNothingElse) {
    const auto r = test::runProcess(job({}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "direct zavrenorlix:/1 \"Zavren Orlix\" \"Zavren Orlix\"\n");
    EXPECT_EQ(r.err, "");
}

TEST(Backend, WrongArgumentCountsGiveTheUsageLine) {
    // Five arguments, with the document on standard input, and six, with a file, are the accepted
    // counts. No argument at all asks for discovery, so the wrong counts tried are 1, 4 and 7.
    const std::vector<std::vector<std::string>> counts = {
        {"1"}, {"1", me, "t", "1"}, {"1", me, "t", "1", "o", "f", "extra"}};
    for (const auto& args : counts) {
        const auto r = test::runProcess(job(args, "%PDF"));
        EXPECT_EQ(r.exitCode, 1) << args.size();
        EXPECT_EQ(r.err, "Usage: zavrenorlix job-id user title copies options [file]\n") << args.size();
        EXPECT_EQ(r.out, "") << args.size();
    }
}

TEST(Backend, EmptyDocumentIsDoneWithoutConnecting) {
    // Nothing should connect, yet the port is open: a connection made by mistake then shows as
    // pending, where a closed port would hide it.
    test::LoopbackListener listener(SpoolWire::port);
    const auto empty = scratchFile("empty.pdf", "");
    // Both ways of passing a document have to notice that it is empty: standard input and a named
    // file.
    for (const auto& spec : {job({"1", me, "t", "1", ""}), job({"1", me, "t", "1", "", empty.string()})}) {
        const auto r = test::runProcess(spec);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "INFO: empty document - nothing to print\n");
        EXPECT_FALSE(listener.pending()) << "a connection was made";
    }
}

TEST(Backend, UnreadableFileFailsWithItsPath) {
    test::LoopbackListener listener(SpoolWire::port);
    const auto dir = scratchFile("x", "x").parent_path();
    // The second path is a folder. On Linux a folder can be opened for reading and fails only at
    // the first read, so a check of the open alone would miss it.
    for (const std::string& path : {(dir / "missing.pdf").string(), dir.string()}) {
        const auto r = test::runProcess(job({"1", me, "t", "1", "", path}, "stdin is not read"));
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_EQ(r.err, "ERROR: cannot read " + path + "\n");
        EXPECT_FALSE(listener.pending());
    }
}

// One backend run and the header it must produce. With fromFile set the document is passed as the
// sixth argument, otherwise on standard input.
struct HeaderCase {
    const char* why;
    std::optional<std::string> deviceUri;
    std::vector<std::string> args; // job-id user title copies options
    bool fromFile;
    std::string doc;
    std::string expectedLine; // the raw header line, byte for byte
};

SpoolWire::Header make(std::int64_t printer, std::string title, std::string user, std::int64_t copies, std::string job,
                       std::int64_t size) {
    SpoolWire::Header h;
    h.printer = printer;
    h.title = std::move(title);
    h.user = std::move(user);
    h.copies = copies;
    h.cupsJob = std::move(job);
    h.size = size;
    return h;
}

std::string binaryDocument(std::size_t size) {
    std::string doc(size, '\0');
    // The factor 131 spreads neighbouring bytes (0, 131, 6, ...) and i / 977 shifts the pattern
    // every 977 bytes, so a lost, doubled or swapped block does not line up with the original.
    for (std::size_t i = 0; i < size; ++i) doc[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return doc;
}

TEST(Backend, SendsTheHeaderAndDocumentExactly) {
    const std::string pdf = "%PDF-1.4\n\x00\xFF binary\r\n%%EOF\n";
    // The extra 17 bytes keep the size off any round block size, so the last block sent is a
    // partial one.
    const std::string big = binaryDocument(3 * 1024 * 1024 + 17);
    // The cases fix these rules: the scheme may be in capitals, and printers 7 and 99 are taken
    // while 100 falls back to 1. Copies "many" and " 3" become 1 and "+3" becomes 3, but 0 and 250
    // pass unchanged, so the backend does not clamp them. In a title, a carriage return and a line
    // feed become a blank each, "(stdin)" becomes "document", and a broken UTF-8 byte becomes
    // U+FFFD. Lines spelled out as JSON also check the encoder, which headerLine itself relies on.
    const HeaderCase cases[] = {
        {"no DEVICE_URI gives printer 1",
         std::nullopt,
         {"41", me, "Report", "1", "opt"},
         false,
         pdf,
         headerLine(make(1, "Report", me, 1, "41", static_cast<std::int64_t>(pdf.size())))},
        {"printer from the URI",
         "zavrenorlix:/7",
         {"42", me, "Q3/Q4 plan", "2", ""},
         true,
         pdf,
         headerLine(make(7, "Q3/Q4 plan", me, 2, "42", static_cast<std::int64_t>(pdf.size())))},
        {"unusable URI gives printer 1",
         "zavrenorlix:/100",
         {"43", me, "t", "1", ""},
         false,
         pdf,
         headerLine(make(1, "t", me, 1, "43", static_cast<std::int64_t>(pdf.size())))},
        {"copies not a number",
         "zavrenorlix:/2",
         {"44", me, "t", "many", ""},
         false,
         pdf,
         headerLine(make(2, "t", me, 1, "44", static_cast<std::int64_t>(pdf.size())))},
        {"copies 0 is sent as 0",
         std::nullopt,
         {"45", me, "t", "0", ""},
         false,
         pdf,
         "{\"copies\":0,\"job\":\"45\",\"printer\":1,\"size\":" + std::to_string(pdf.size()) +
             ",\"title\":\"t\",\"user\":\"" + me + "\",\"v\":1}"},
        {"copies 250 is sent as 250",
         std::nullopt,
         {"46", me, "t", "250", ""},
         false,
         pdf,
         "{\"copies\":250,\"job\":\"46\",\"printer\":1,\"size\":" + std::to_string(pdf.size()) +
             ",\"title\":\"t\",\"user\":\"" + me + "\",\"v\":1}"},
        {"copies with a sign",
         std::nullopt,
         {"47", me, "t", "+3", ""},
         false,
         pdf,
         headerLine(make(1, "t", me, 3, "47", static_cast<std::int64_t>(pdf.size())))},
        {"copies with blanks",
         std::nullopt,
         {"48", me, "t", " 3", ""},
         false,
         pdf,
         headerLine(make(1, "t", me, 1, "48", static_cast<std::int64_t>(pdf.size())))},
        {"title cleaned",
         std::nullopt,
         {"49", me, "  (stdin) ", "1", ""},
         false,
         pdf,
         headerLine(make(1, "document", me, 1, "49", static_cast<std::int64_t>(pdf.size())))},
        {"title line breaks",
         std::nullopt,
         {"50", me, "a\r\nb", "1", ""},
         false,
         pdf,
         headerLine(make(1, "a  b", me, 1, "50", static_cast<std::int64_t>(pdf.size())))},
        {"invalid UTF-8 repaired",
         std::nullopt,
         {"51", me, "t\xC3", "1", ""},
         false,
         pdf,
         headerLine(make(1, "t\xEF\xBF\xBD", me, 1, "51", static_cast<std::int64_t>(pdf.size())))},
        {"large binary document from a file",
         "ZAVRENORLIX:/99",
         {"52", me, "big", "1", ""},
         true,
         big,
         headerLine(make(99, "big", me, 1, "52", static_cast<std::int64_t>(big.size())))},
        {"large binary document on stdin",
         std::nullopt,
         {"53", me, "big", "1", ""},
         false,
         big,
         headerLine(make(1, "big", me, 1, "53", static_cast<std::int64_t>(big.size())))},
        // The paper, scaling and pages the job's options ask for go with the document.
        {"the layout of the job's options",
         std::nullopt,
         {"54", me, "t", "1",
          "finishings=3 media=A4 number-up=1 page-ranges=2-3,5 ColorModel=Gray PageSize=A4 fit-to-page "
          "outputorder=reverse"},
         true,
         pdf,
         "{\"copies\":1,\"job\":\"54\",\"pageRanges\":\"2-3,5\",\"paper\":\"A4\",\"printer\":1,\"reverse\":true,"
         "\"scaling\":\"fit\",\"size\":" +
             std::to_string(pdf.size()) + ",\"title\":\"t\",\"user\":\"" + me + "\",\"v\":1}"},
    };
    for (const auto& c : cases) {
        // Made anew for each case and before the backend starts, so the port is already listening
        // at the first attempt.
        OneConnection server(answerAfterDocument("OK 20250101-0007\n"));
        auto spec = job(c.args);
        spec.environment["DEVICE_URI"] = c.deviceUri;
        if (c.fromFile) {
            spec.args.push_back(scratchFile("doc.pdf", c.doc).string());
            // Other text on standard input shows that a named file wins: if the input were read,
            // the size and the document would both differ.
            spec.input = "not this";
        } else {
            spec.input = c.doc;
        }
        const auto r = test::runProcess(spec);
        const auto got = server.finish();
        EXPECT_EQ(r.exitCode, 0) << c.why << "\n" << r.err;
        EXPECT_EQ(r.err, sent + "20250101-0007)\n") << c.why;
        // An assertion, because the next line reads through the optional.
        ASSERT_TRUE(got.line) << c.why;
        EXPECT_EQ(*got.line, c.expectedLine) << c.why;
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of
        // binary data.
        EXPECT_TRUE(got.doc == c.doc) << c.why << ": document differs (" << got.doc.size() << " bytes)";
    }
}

// What the listener does with the connection, and the exit code and status text that must follow
// from it.
struct AnswerCase {
    const char* why;
    OneConnection::Script script;
    int exitCode;
    std::string err;
};

TEST(Backend, EveryAnswerBecomesItsStatusLineAndExit) {
    // Only "OK" in capitals is success. "ERR busy" must match in full to be sent again later, so
    // "ERR busy now" is a refusal with exit 1. Silence, by closing or by time-out, gives 6 because
    // the job may still succeed later. The long answer shows a cut at 1024 bytes: "OK " takes
    // three, which leaves 1021 of the 1997 letters.
    const AnswerCase cases[] = {
        {"job id", answerAfterDocument("OK 20250101-0001\n"), 0, sent + "20250101-0001)\n"},
        {"OK alone", answerAfterDocument("OK\n"), 0, sent + ")\n"},
        {"OK without line feed, then close", answerAfterDocument("OK"), 0, sent + ")\n"},
        {"carriage return kept", answerAfterDocument("OK id\r\n"), 0, sent + "id\r)\n"},
        {"invalid UTF-8 repaired", answerAfterDocument("OK \xFFx\n"), 0, sent + "\xEF\xBF\xBDx)\n"},
        {"only the first line", answerAfterDocument("OK a\nOK b\n"), 0, sent + "a)\n"},
        {"2000 bytes without line feed", answerAfterDocument("OK " + std::string(1997, 'x')), 0,
         sent + std::string(1021, 'x') + ")\n"},
        {"refusal", answerAfterDocument("ERR not a job header\n"), 1, refusedLine + "ERR not a job header\n"},
        {"refused", answerAfterDocument("ERR refused\n"), 1, refusedLine + "ERR refused\n"},
        {"busy: sent again later", answerAfterDocument("ERR busy\n"), 6, busyLine},
        {"busy with more text is a refusal", answerAfterDocument("ERR busy now\n"), 1, refusedLine + "ERR busy now\n"},
        {"no disk space: sent again later", answerAfterDocument("ERR not enough disk space for the document\n"), 6,
         laterLine + "not enough disk space for the document - the job will be sent again\n"},
        {"shorter than OK", answerAfterDocument("O\n"), 1, refusedLine + "O\n"},
        {"empty line", answerAfterDocument("\n"), 1, refusedLine + "\n"},
        {"lower-case ok", answerAfterDocument("ok 1\n"), 1, refusedLine + "ok 1\n"},
        {"closed without answer", answerAfterDocument(""), 6, noAnswer},
        {"answer after the receive time-out", answerAfterDocument("OK late\n", 6000ms), 6, noAnswer},
        {"answer before the document is read",
         [](int fd, Received& r) {
             // Here the answer is on its way before the document has been read. The backend must
             // still send all of it, which the comparison of got.doc at the end of the loop
             // checks.
             r.line = test::readLineFrom(fd);
             test::sendAllTo(fd, "OK early\n");
             r.doc = test::readBytes(fd, static_cast<std::size_t>(SpoolWire::decode(*r.line)->size));
         },
         0, sent + "early)\n"},
    };
    const std::string doc = "%PDF-1.7 test document\n%%EOF\n";
    for (const auto& c : cases) {
        OneConnection server(c.script);
        const auto r = test::runProcess(job({"9", me, "t", "1", ""}, doc));
        const auto got = server.finish();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.why;
        EXPECT_EQ(r.err, c.err) << c.why;
        // Every script reads the document, so this holds for the refusals and the silent cases
        // too.
        EXPECT_EQ(got.doc, doc) << c.why;
    }
}

TEST(Backend, WaitsForTheAppAndAnnouncesItOnce) {
    // The app starts listening only once the backend has said it waits, and 600 ms later.
    std::promise<void> waited;
    // The future is the gate: the listener thread does not bind the port until the promise is
    // kept, so the backend's first attempts find nothing there.
    OneConnection server(answerAfterDocument("OK 7\n"), waited.get_future().share(), 600ms);
    auto spec = job({"9", me, "t", "1", ""}, "%PDF");
    // Far longer than the usual 1500 ms, so a slow machine does not make the backend give up
    // before the listener is up.
    spec.environment["ORLIX_TEST_CONNECT_WAIT_MS"] = "20000";
    bool told = false;
    // The flag guards set_value, which throws when called a second time.
    spec.onErr = [&](const std::string& err) {
        if (!told && err.find("INFO: Waiting for the Zavren Orlix app\n") != std::string::npos) {
            told = true;
            waited.set_value();
        }
    };
    const auto r = test::runProcess(spec);
    // If the waiting line never came, the listener thread is still held at the gate; without this
    // release finish would block for ever.
    if (!told) waited.set_value();
    server.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, waiting + "STATE: -connecting-to-device\n" + sent + "7)\n");
    // The listener opens 600 ms after the waiting line, so a shorter run could not have waited for
    // it. 500 leaves some slack.
    EXPECT_GE(r.elapsed, 500ms);
}

TEST(Backend, GivesUpWhenTheAppNeverListens) {
    const auto r = test::runProcess(job({"9", me, "t", "1", ""}, "%PDF"));
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.err, waiting + notRunning);
    // 1500 ms is the connect wait set by job. The upper bound leaves room for starting the process
    // but catches a backend that keeps waiting.
    EXPECT_GE(r.elapsed, 1500ms);
    EXPECT_LT(r.elapsed, 5000ms);
}

TEST(Backend, AConnectionLostWhileSendingAsksForARetry) {
    OneConnection server([](int fd, Received& r) {
        // Only the header is read, then the connection is reset while the document is still being
        // sent.
        r.line = test::readLineFrom(fd);
        test::closeWithReset(fd);
    });
    // 32 MiB is more than the socket buffers are expected to take, so the backend is still sending
    // when the reset arrives. A short document could already be handed over, and the loss would
    // then show only in the wait for an answer.
    const auto r = test::runProcess(job({"9", me, "t", "1", ""}, binaryDocument(32 << 20)));
    server.finish();
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.err, closedLine);
}

TEST(Backend, ARefusalBeforeTheDocumentIsReportedWithItsReasonAndFittingExit) {
    // The application answers after the header and closes with the document unread: the backend's
    // next send fails, and the answer that came before the close is what it reports.
    struct Case {
        const char* why;
        std::string answer;
        int exitCode;
        std::string err;
    };
    // Without a look at the answer after the failed send, each of these would end as a closed
    // connection with exit 6. A lack of space and a busy app keep exit 6 but name their reason,
    // without the leading "ERR "; other answers are final and give 1.
    const Case cases[] = {
        {"no disk space: sent again later", "ERR not enough disk space for the document\n", 6,
         laterLine + "not enough disk space for the document - the job will be sent again\n"},
        {"spool full: sent again later", "ERR no room in the spool for the document\n", 6,
         laterLine + "no room in the spool for the document - the job will be sent again\n"},
        {"busy: sent again later", "ERR busy\n", 6, busyLine},
        {"a document it cannot store: refused", "ERR cannot store the document\n", 1,
         refusedLine + "ERR cannot store the document\n"},
        {"a header it cannot use: refused", "ERR not a job header\n", 1, refusedLine + "ERR not a job header\n"},
    };
    // One document for every case: a test that forks keeps its own memory small (the child counts it
    // until it runs the backend, and a later test measures that).
    const test::ProcessSpec spec = job({"9", me, "t", "1", ""}, binaryDocument(32 << 20));
    for (const Case& c : cases) {
        // The script returns without reading the document, and OneConnection then closes the
        // socket with those bytes unread.
        OneConnection server([&c](int fd, Received& r) {
            r.line = test::readLineFrom(fd);
            test::sendAllTo(fd, c.answer);
        });
        const auto r = test::runProcess(spec);
        server.finish();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.why;
        EXPECT_EQ(r.err, c.err) << c.why;
    }
}

// A listener on the spool port owned by `owner` that records every
// connection and every byte that arrives on it, until destroyed.
class RecordingListener {
public:
    explicit RecordingListener(std::optional<uid_t> owner)
        : listener_(std::make_unique<test::LoopbackListener>(SpoolWire::port, 30s, owner)) {
        // The user is changed inside the thread because setfsuid acts on the calling thread only
        // on Linux; the rest of the test program keeps its own user.
        thread_ = std::thread([this, owner] {
            // Accepted sockets belong to whoever accepts them: this thread acts as the owner throughout.
            if (owner) ::setfsuid(*owner);
            while (!stop_) {
                // A short limit, so that the loop looks at stop_ often and the destructor does not
                // wait long for it.
                const int fd = listener_->accept(50ms);
                if (fd < 0) continue;
                // Reads until the backend closes its side. A connection is therefore counted only
                // when it is over, and its bytes are added under the same lock as the count.
                const std::string bytes = test::readToEnd(fd);
                ::close(fd);
                std::lock_guard lock(mutex_);
                ++connections_;
                bytes_ += bytes;
            }
        });
    }
    ~RecordingListener() {
        // The flag must be set before the join, or the loop would never end; the join must come
        // before the members the thread uses are destroyed.
        stop_ = true;
        thread_.join();
    }
    int connections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }
    std::string bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::unique_ptr<test::LoopbackListener> listener_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int connections_ = 0;
    std::string bytes_;
    std::thread thread_;
};

// The name in the line is the job's user as given on the command line, even when no such user
// exists.
std::string foreignLine(const std::string& user) {
    return "INFO: The program on the spool port is not the Zavren Orlix app of " + user +
        " - it is not given the job\n";
}

constexpr uid_t nobody = 65534;

TEST(Backend, AListenerOfAnotherUserIsNeverGivenTheJob) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    struct Case {
        const char* why;
        std::optional<uid_t> listenerOwner; // none: the tests' own user
        std::string jobUser;
    };
    // The test runs as root, so in the last two cases the listener belongs to root: even that is
    // no match for a job of another user. A user name that cannot be found matches no listener
    // either.
    const Case cases[] = {
        {"nobody's listener, the tests' user's job", nobody, me},
        {"the tests' user's listener, a job of a user that does not exist", std::nullopt, "no-such-user-orlix"},
        {"the tests' user's listener, nobody's job", std::nullopt, "nobody"},
    };
    for (const auto& c : cases) {
        RecordingListener listener(c.listenerOwner);
        const auto r = test::runProcess(job({"9", c.jobUser, "salary letter", "1", ""}, "%PDF secret"));
        EXPECT_EQ(r.exitCode, 6) << c.why;
        // The line about the foreign program comes once, ahead of the waiting lines, however often
        // the backend connects. To the user the job then ends as if no app were running.
        EXPECT_EQ(r.err, foreignLine(c.jobUser) + waiting + notRunning) << c.why;
        EXPECT_GE(listener.connections(), 2) << c.why << ": the backend tries again while it waits";
        EXPECT_EQ(listener.bytes(), "") << c.why << ": not even the header may reach it";
    }
}

TEST(Backend, WhenTheForeignListenerGoesTheOwnersAppGetsTheJob) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    auto foreign = std::make_unique<RecordingListener>(nobody);
    test::ProcessResult r;
    auto spec = job({"9", me, "t", "1", ""}, "%PDF mine");
    spec.environment["ORLIX_TEST_CONNECT_WAIT_MS"] = "20000";
    // The backend runs in its own thread because the listener has to be exchanged while it is
    // waiting. r belongs to that thread until the join.
    std::thread backendRun([&] { r = test::runProcess(spec); });
    // Up to 500 steps of 10 ms, about 5 seconds, for the first contact. The loop ends early once
    // the backend has met the foreign listener.
    for (int i = 0; i < 500 && foreign->connections() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(foreign->connections(), 1);
    // The foreign listener must release the port before the next line binds it. Attempts in
    // between find nothing listening, and the backend goes on waiting.
    foreign.reset();
    OneConnection own(answerAfterDocument("OK 20250101-0009\n"));
    const auto got = own.finish();
    backendRun.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The wait announced because of the foreign listener is taken back when the right one answers,
    // just as after a wait for a closed port.
    EXPECT_EQ(r.err, foreignLine(me) + waiting + "STATE: -connecting-to-device\n" + sent + "20250101-0009)\n");
    EXPECT_EQ(got.doc, "%PDF mine");
}

// A file of `size` bytes that takes no room on disk.
fs::path sparseFile(const std::string& name, std::int64_t size) {
    const fs::path path = scratchFile(name, "");
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
    return path;
}

TEST(Backend, ADocumentBeyondTheWireIsCanceledAtOnce) {
    // 2 GiB is 2,147,483,648 bytes, so this size is a little over the limit.
    const fs::path huge = sparseFile("huge.pdf", 2'200'000'000LL);
    test::LoopbackListener listener(SpoolWire::port);
    auto asArgument = job({"9", me, "t", "1", "", huge.string()});
    auto onInput = job({"9", me, "t", "1", ""});
    // Here standard input is the file itself and not a pipe, so both runs offer the backend a
    // document whose size it can learn without reading.
    onInput.inputFile = huge.string();
    for (const auto& spec : {asArgument, onInput}) {
        const auto r = test::runProcess(spec);
        EXPECT_EQ(r.exitCode, 5) << "CUPS_BACKEND_CANCEL: never sent again";
        EXPECT_EQ(r.err, tooLargeLine);
        EXPECT_FALSE(listener.pending()) << "a connection was made";
        // Far below the 2.2 GB a read into memory would take, with room for a sanitizer build.
        EXPECT_LT(r.maxResidentKiB, 256 * 1024) << "the document was read into memory";
    }
}

TEST(Backend, APipedDocumentIsHeldOnDiskUpToTheLimit) {
    // The limit lowered to 1000 bytes, so a pipe can pass it cheaply.
    const fs::path temp = scratchDir() / "tmp";
    fs::create_directories(temp);
    // The limit is inclusive: 1000 bytes are sent and 1001 are refused.
    for (const std::size_t size : {std::size_t{1000}, std::size_t{1001}}) {
        const std::string doc = binaryDocument(size);
        auto spec = job({"9", me, "t", "1", ""}, doc);
        spec.environment["ORLIX_TEST_MAX_SIZE"] = "1000";
        // A folder used by this test alone, so anything the backend leaves behind is found by the
        // check at the end of the loop.
        spec.environment["TMPDIR"] = temp.string();
        if (size == 1000) {
            OneConnection server(answerAfterDocument("OK 1\n"));
            const auto r = test::runProcess(spec);
            const auto got = server.finish();
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(got.doc == doc);
        } else {
            // A plain listener that accepts nothing: OneConnection would wait 10 seconds for a
            // connection that must not come.
            test::LoopbackListener listener(SpoolWire::port);
            const auto r = test::runProcess(spec);
            EXPECT_EQ(r.exitCode, 5);
            EXPECT_EQ(r.err, tooLargeLine);
            EXPECT_FALSE(listener.pending());
        }
        EXPECT_TRUE(fs::is_empty(temp)) << "the held copy outlived the backend";
    }
}

TEST(Backend, ADocumentThatCannotBeHeldIsSentAgainLater) {
    test::LoopbackListener listener(SpoolWire::port);
    auto spec = job({"9", me, "t", "1", ""}, "%PDF");
    // The folder is never created, so the piped document has nowhere to be held while it is read.
    spec.environment["TMPDIR"] = (scratchDir() / "missing-folder").string();
    const auto r = test::runProcess(spec);
    // Unlike an unreadable file named on the command line, which gives 1, this failure lies in the
    // temporary folder and not in the document, so the job stays and is tried again.
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.err, "ERROR: cannot keep the document for sending: No such file or directory\n");
    EXPECT_FALSE(listener.pending());
}

} // namespace
} // namespace orlix
