// libFuzzer target for the spool header reader: the application reads this
// line from any local process that connects to the spool port, so no input
// may crash it, and whatever it accepts must keep the header's limits and
// survive a write-and-read-again unchanged.
#include "SpoolWire/SpoolWire.hpp"
#include "SpoolWire/Utf8.hpp"

#include "Tests/Fuzz/FuzzTarget.hpp"

namespace orlix::fuzz {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = text(data, size);

    if (const auto header = SpoolWire::decode(input)) {
        require(size <= SpoolWire::maxHeader);
        require(header->printer >= 1 && header->printer <= 99);
        require(header->size >= 1 && header->size <= SpoolWire::maxSize);
        require(header->copies >= 1 && header->copies <= 99);
        const auto line = SpoolWire::encode(*header);
        require(!line.empty() && line.back() == '\n');
        const auto again =
            SpoolWire::decode(std::string_view(reinterpret_cast<const char*>(line.data()), line.size() - 1));
        require(again && *again == *header);
    }

    // The same bytes as a title or a raw text: always valid UTF-8 out.
    const std::string repaired = Utf8::repaired(input);
    require(Utf8::repaired(repaired) == repaired);
    const std::string title = SpoolWire::cleanTitle(input);
    require(!title.empty() && Utf8::repaired(title) == title);
}

} // namespace orlix::fuzz
