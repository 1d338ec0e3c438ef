// The spool wire: the one piece of code the CUPS backend and the application
// share, so that both ends agree byte for byte on the endpoint, the job header
// line and the device URI that ties a CUPS queue to a printer number.
#pragma once

#include "SpoolWire/Layout.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::SpoolWire {

// TCP port on 127.0.0.1 where the application listens and the backend connects.
inline constexpr std::uint16_t port = 58632;
// Most bytes of a header line, the line feed not counted.
inline constexpr std::size_t maxHeader = 8192;
// Largest document size a header may announce (2 GiB, inclusive).
inline constexpr std::int64_t maxSize = 2147483648LL;
// Device-URI scheme; also the backend executable's file name.
inline constexpr std::string_view scheme = "zavrenorlix";
// Printer numbers that a queue, the printer book and the device URI can carry; the copies a job can ask.
inline constexpr std::int64_t firstPrinter = 1;
inline constexpr std::int64_t lastPrinter = 99;
inline constexpr std::int64_t maxCopies = 99;

// One job header as it travels on the wire.
struct Header {
    std::int64_t printer = 1; // printer number, 1 to lastPrinter
    std::string title;        // job name, already cleaned with cleanTitle by the writer
    std::string user;         // the CUPS user-name argument
    std::int64_t copies = 1;  // copies requested
    std::string cupsJob;      // the CUPS job-id argument, as text
    std::int64_t size = 0;    // document bytes that follow the header line
    Layout layout;            // the paper, scaling and pages the job's options ask for

    friend bool operator==(const Header&, const Header&) = default;
};

// "zavrenorlix:/" followed by the printer number in decimal.
std::string deviceUri(std::int64_t printer);

// The printer number a device URI names; 1 for every absent or unusable URI.
int printer(std::optional<std::string_view> ofDeviceUri);

// The complete header line, line feed included. Text fields that are not
// valid UTF-8 are repaired (each bad sequence becomes U+FFFD) first.
std::vector<std::uint8_t> encode(const Header& header);

// Reads a header line (without its line feed); absent when it is not a
// valid job header.
std::optional<Header> decode(std::string_view line);
std::optional<Header> decode(const std::vector<std::uint8_t>& line);

// The job name to put into Header::title.
std::string cleanTitle(std::string_view title);

// The application's answer after the document, one line: "OK " and the job id when the job is
// taken, "ERR " and a reason when it is not. "ERR busy" and the two reasons of room ask the backend to
// send the job again later; every other reason refuses the job. A refusal may come before the document
// is read, after which the application closes the connection.
namespace Answer {
inline constexpr std::string_view busy = "busy";
inline constexpr std::string_view noDiskSpace = "not enough disk space for the document";
inline constexpr std::string_view spoolFull = "no room in the spool for the document";
std::string ok(std::string_view jobId);     // line feed included
std::string error(std::string_view reason); // line feed included

// An answer line as the backend reads it (line feed removed).
struct Read {
    enum class Kind { ok, busy, later, refused } kind;
    std::string text; // the job id after "OK "; the reason after "ERR " for later; the whole line otherwise
};
Read read(std::string_view line);
} // namespace Answer

} // namespace orlix::SpoolWire
