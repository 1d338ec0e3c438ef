// The adapter over the simulated bus in real time: the listing, exclusive opening, link faults coming
// through the layer as link errors, and a CAPT session printing a short job whose pages the test
// printer decodes back to the rasters that were sent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "App/Usb/UsbPort.hpp"
#include "App/Usb/UsbPorts.hpp"
#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"
#include "Tests/App/Usb/LinkErrorOf.hpp"
#include "Tests/Support/SimUsb/SimUsb.hpp"
#include "Tests/Support/TestFolder.hpp"

using namespace orlix;
using orlix::test::linkErrorOf;
namespace fs = std::filesystem;

namespace {

// A fast printer so a job takes about a second of real time.
TestPrinterConfig quick() {
    TestPrinterConfig c;
    c.decodeSeconds = 0.05;
    c.pageSeconds = 0.25;
    c.finishSeconds = 0.2;
    c.closeSeconds = 0.1;
    return c;
}

// Starts a fresh simulated printer with these environment settings.
void freshPrinter(const char* faults = "", const char* out = nullptr) {
    // The variables are set before the restart so that the new printer starts with them. The
    // environment outlives a test, so the output folder is unset when none is given; otherwise a
    // folder from an earlier test would still be in force.
    setenv("ORLIX_SIM_FAULTS", faults, 1);
    if (out != nullptr) setenv("ORLIX_SIM_OUT", out, 1);
    else unsetenv("ORLIX_SIM_OUT");
    SimUsb::restart(quick());
}

// An A5 raster with a different block of black on each page.
Bytes raster(int page) {
    const CaptPage& p = CaptPage::A5;
    Bytes r(size_t(p.rasterBytes()), 0);
    for (int64_t y = 200 + 300 * page; y < 900 + 300 * page; ++y) {
        for (int64_t x = 20 + 10 * page; x < 200; ++x) r[size_t(y * p.lineSize() + x)] = 0xFF;
    }
    return r;
}

} // namespace

TEST(SimUsb, ListsOnePrinterWithTheSerialFromTheEnvironment) {
    freshPrinter();
    unsetenv("ORLIX_SIM_SERIAL");
    EXPECT_EQ(UsbPorts().connected(), std::vector<std::string>{"SIM0001"});
    // There is no restart between the two listings, so the serial has to be read from the
    // environment anew each time. It is listed in upper case.
    setenv("ORLIX_SIM_SERIAL", "abc-42", 1);
    EXPECT_EQ(UsbPorts().connected(), std::vector<std::string>{"ABC-42"});
    UsbPorts().open("ABC-42")->close();
    unsetenv("ORLIX_SIM_SERIAL");
    // With the variable gone the bus lists SIM0001 again, so the serial that opened a moment ago
    // now matches nothing.
    EXPECT_THROW(UsbPorts().open("ABC-42"), UsbGone);
    int err = 0;
    // Goes below the adapter to the layer itself: an id that is not on the bus gives a null handle
    // and reports -4 through the pointer.
    EXPECT_EQ(olu_open(2, &err), nullptr);
    EXPECT_EQ(err, -4);
}

TEST(SimUsb, SecondOpenWhilePortIsHeldIsBusy) {
    freshPrinter();
    auto port = UsbPorts().open("SIM0001");
    EXPECT_THROW(UsbPorts().open("SIM0001"), UsbPortBusy);
    // Closing has to free the printer, or the next open would be busy as well.
    port->close();
    UsbPorts().open("SIM0001")->close();
}

TEST(SimUsb, StatusLookOverThePort) {
    freshPrinter();
    auto port = UsbPorts().open("SIM0001");
    CaptSession session(*port);
    // The session talks through the port, so the port is closed only after the status has been
    // read.
    const CaptSnapshot snap = session.readStatus();
    EXPECT_EQ(snap.condition(), CaptCondition::ready);
    port->close();
}

TEST(SimUsb, LinkFaultsComeThroughAsLinkErrors) {
    freshPrinter("writeFailure");
    auto port = UsbPorts().open("SIM0001");
    EXPECT_EQ(linkErrorOf([&] { port->send(CaptPackets::A0A8); }), "USB write failed");
    port->close();

    // Each fault gets a fresh printer, and the port is closed before the restart so that no open
    // port is carried over to the next one.
    freshPrinter("readError");
    port = UsbPorts().open("SIM0001");
    // The send succeeds here; this fault only shows when the reply is read.
    port->send(CaptPackets::A0A8);
    EXPECT_EQ(linkErrorOf([&] { port->receive(512, 2.0); }), "USB read failed");
    port->close();

    freshPrinter("noReply");
    port = UsbPorts().open("SIM0001");
    port->send(CaptPackets::A0A8);
    // A missing reply is not a link error: the wait of 0.1 s runs out and the result is empty.
    EXPECT_EQ(port->receive(512, 0.1), std::nullopt);
    port->close();
}

TEST(SimUsb, SessionPrintsAShortJobInRealTime) {
    const test::TestFolder folder("orlix-simusb");
    const fs::path& out = folder.path();
    freshPrinter("", out.c_str());

    std::vector<Bytes> rasters = {raster(0), raster(1)};
    const CaptPage& page = CaptPage::A5;
    auto port = UsbPorts().open("SIM0001");
    CaptSession session(*port);
    CancelFlag cancel;
    std::vector<CaptProgress> reports;
    // The session asks for each page by an index from 0, and the page is compressed only then.
    // Line count and HiScoa settings come from the same CaptPage as the raster, as the decoded
    // page could not match otherwise.
    const CaptResult result = session.print(
        2, [&](int i) { return CaptPageData(page, HiScoa::encode(rasters[size_t(i)], page.lines, page.hiScoa())); },
        [&](const CaptProgress& p) { reports.push_back(p); }, cancel);
    port->close();

    EXPECT_EQ(result.outcome, CaptOutcome::printed) << result.detail;
    EXPECT_EQ(result.pagesDone, 2);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().pagesDone, 2);

    auto printer = SimUsb::printer();
    // Matching pages alone would not be enough: the test printer also keeps a list of violations,
    // which has to be empty after the whole session.
    EXPECT_EQ(printer->violations(), std::vector<std::string>{});
    const auto printed = printer->printed();
    ASSERT_EQ(printed.size(), 2u);
    for (size_t i = 0; i < printed.size(); ++i) {
        // The printer counts pages of the job from 1, while the rasters are indexed from 0.
        EXPECT_EQ(printed[i].jobPage, int(i) + 1);
        EXPECT_EQ(printed[i].raster, rasters[i]) << "page " << i + 1;
        // The same page as a PBM file.
        std::ifstream f(out / ("page-000" + std::to_string(i + 1) + ".pbm"), std::ios::binary);
        ASSERT_TRUE(f) << i;
        // A binary PBM starts with P4, then width and height in pixels; the packed bits follow
        // after a single line break.
        const std::string header = "P4\n" + std::to_string(page.widthPx) + " " + std::to_string(page.lines) + "\n";
        std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Stops on a wrong size, because the comparison below steps past the header and would
        // leave the string if the file were shorter.
        ASSERT_EQ(file.size(), header.size() + rasters[i].size());
        EXPECT_EQ(file.substr(0, header.size()), header);
        EXPECT_TRUE(Bytes(file.begin() + long(header.size()), file.end()) == rasters[i]) << "file of page " << i + 1;
    }
}
