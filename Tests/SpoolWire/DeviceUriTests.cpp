// Device URIs tie a CUPS queue to a printer number; an unusable one must
// land on printer 1, never on a wrong printer.
#include "SpoolWire/SpoolWire.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(DeviceUri, WritesSchemeSlashAndNumber) {
    EXPECT_EQ(SpoolWire::deviceUri(12), "zavrenorlix:/12");
    EXPECT_EQ(SpoolWire::deviceUri(1), "zavrenorlix:/1");
    EXPECT_EQ(SpoolWire::printer(SpoolWire::deviceUri(12)), 12);
    // Every number in the valid range survives the round trip, so no queue can drift to another
    // printer.
    for (int n = 1; n <= 99; ++n) EXPECT_EQ(SpoolWire::printer(SpoolWire::deviceUri(n)), n) << n;
}

struct UriCase {
    const char* uri; // nullptr: absent
    int printer;
};

// The scheme matches in either case, and none, one or three slashes may follow it. A plus and
// leading zeros are allowed, so "/007" is 7. The number must fill the rest of the URI and lie in 1
// to 99, which rules out "3x", "3/" and " 3".
TEST(DeviceUri, PrinterOfUriTable) {
    const UriCase cases[] = {
        {"zavrenorlix:/3", 3},
        {"zavrenorlix:///3", 3},
        {"zavrenorlix:3", 3},
        {"ZAVRENORLIX:/4", 4},
        {"ZavrenOrlix:/99", 99},
        {"zavrenorlix:/+5", 5},
        {"zavrenorlix:/007", 7},
        {"zavrenorlix:/0", 1},
        {"zavrenorlix:/100", 1},
        {"zavrenorlix:/-3", 1},
        {"zavrenorlix:/3x", 1},
        {"zavrenorlix:/3/", 1},
        {"zavrenorlix:/", 1},
        {"zavrenorlix:", 1},
        {"zavrenorlix:/ 3", 1},
        {"zavrenorlix:/+-3", 1},
        {"zavrenorlix:/+", 1},
        {"zavrenorlix:/99999999999999999999999", 1},
        {"zavrenorlix/3", 1},
        {"ipp://localhost/3", 1},
        {"usb:/3", 1},
        {"", 1},
        {nullptr, 1},
    };
    for (const auto& c : cases) {
        // A string_view cannot be built from a null pointer, so the absent case has to become
        // nullopt here.
        const auto uri = c.uri ? std::optional<std::string_view>(c.uri) : std::nullopt;
        EXPECT_EQ(SpoolWire::printer(uri), c.printer) << (c.uri ? c.uri : "(absent)");
    }
}

} // namespace
} // namespace orlix
