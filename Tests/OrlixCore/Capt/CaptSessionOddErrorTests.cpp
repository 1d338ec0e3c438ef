// Errors no link is expected to throw, met where the session catches what goes wrong to finish a run
// (asking for the failing unit, telling the printer to cancel): the run ends as it does when the link
// fails there, and the log says what was caught. A link error there stays quiet, as expected.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Tests/OrlixCore/Capt/SessionBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// The test printer's link, failing with the test's error whenever one packet is sent.
class OddLink : public CaptLink {
public:
    OddLink(TestPrinterLink& inner, std::string packet, std::function<void()> fail)
        : inner_(inner), packet_(std::move(packet)), fail_(std::move(fail)) {}
    void send(const Bytes& p) override {
        if (CaptPackets::name(p) == packet_) fail_();
        inner_.send(p);
    }
    std::optional<Bytes> receive(int max, double timeout) override { return inner_.receive(max, timeout); }
    void wait(double seconds) override { inner_.wait(seconds); }
    double now() override { return inner_.now(); }
    std::chrono::system_clock::time_point date() override { return inner_.date(); }

private:
    TestPrinterLink& inner_;
    std::string packet_;
    std::function<void()> fail_;
};

enum class Where { serviceQuery, cancelAfterAFailure, cancelOfAStoppedPage };

struct Case {
    const char* what;
    Where where;
    std::function<void()> fail;
    CaptOutcome outcome;
    std::string detail;
    std::string line; // the log line that says what was caught; "" for none
};

void linkFails() { throw CaptLinkError("the bus is gone"); }
void oddFails() { throw std::runtime_error("the bus hiccupped"); }
void nothingLikeAnError() { throw 7; }

} // namespace

TEST(CaptSessionOddErrors, AreLoggedWhereTheRunCatchesThem) {
    const char* unknownUnit = "capt: the service unit stays unknown: ";
    const char* notTold = "capt: the printer was not told to cancel: ";
    const Case cases[] = {
        {"service query, link", Where::serviceQuery, linkFails, CaptOutcome::serviceError, "unknown unit", ""},
        {"service query, odd", Where::serviceQuery, oddFails, CaptOutcome::serviceError, "unknown unit",
         std::string(unknownUnit) + "the bus hiccupped"},
        {"service query, no error", Where::serviceQuery, nothingLikeAnError, CaptOutcome::serviceError, "unknown unit",
         std::string(unknownUnit) + "unknown error"},
        {"cancel after a failure, link", Where::cancelAfterAFailure, linkFails, CaptOutcome::failed, "", ""},
        {"cancel after a failure, odd", Where::cancelAfterAFailure, oddFails, CaptOutcome::failed, "",
         std::string(notTold) + "the bus hiccupped"},
        {"cancel after a failure, no error", Where::cancelAfterAFailure, nothingLikeAnError, CaptOutcome::failed, "",
         std::string(notTold) + "unknown error"},
        {"cancel of a stopped page, link", Where::cancelOfAStoppedPage, linkFails, CaptOutcome::linkLost,
         "the bus is gone", "capt: link lost: the bus is gone"},
        {"cancel of a stopped page, odd", Where::cancelOfAStoppedPage, oddFails, CaptOutcome::canceled, "canceled",
         "capt: the bus hiccupped"},
        {"cancel of a stopped page, no error", Where::cancelOfAStoppedPage, nothingLikeAnError, CaptOutcome::canceled,
         "canceled", "capt: unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionBench b;
        b.document(3);
        // The service query is A2A2; the cancel on the printer ends with E0A9, which nothing before it sends.
        OddLink link(b.link, c.where == Where::serviceQuery ? "A2A2" : "E0A9", c.fail);
        std::vector<std::string> logs;
        CaptSession session(link, [&](const std::string& line) { logs.push_back(line); });
        CancelFlag cancel;
        switch (c.where) {
        case Where::serviceQuery: {
            FaultScript service;
            service.kind = PrinterFault::serviceError;
            service.atPage = 1;
            b.printer.script(service);
            break;
        }
        case Where::cancelAfterAFailure: session.ringBudget = 1; break; // every page is too large
        case Where::cancelOfAStoppedPage: break;
        }
        const CaptResult r = session.print(
            3,
            [&](int index) {
                if (c.where == Where::cancelOfAStoppedPage) {
                    cancel.cancel();
                    throw CaptPageUnavailable("page " + std::to_string(index + 1) + " cannot be rendered: canceled");
                }
                return b.pages.at(static_cast<size_t>(index));
            },
            nullptr, cancel);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.where == Where::cancelAfterAFailure) {
            EXPECT_EQ(r.failure, CaptFailure::pageTooLarge);
            EXPECT_EQ(r.detail.rfind("page 1 is too large", 0), 0u) << r.detail;
        } else {
            EXPECT_EQ(r.detail, c.detail);
        }
        const auto caught = [&](const std::string& prefix) {
            return std::count_if(logs.begin(), logs.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        };
        if (c.line.empty()) {
            EXPECT_EQ(caught(unknownUnit) + caught(notTold), 0);
        } else {
            EXPECT_EQ(std::count(logs.begin(), logs.end(), c.line), 1);
        }
    }
}
