// Serial numbers as the adapter reads and compares them: the layer's fixed field decoded as UTF-8 (bad
// sequences replaced), upper-cased for reports, compared without regard to case.
#pragma once

#include <string>

namespace orlix::UsbSerial {

// The bytes of field up to the first NUL (all 64 when there is none), decoded as UTF-8 with invalid
// sequences replaced by U+FFFD.
std::string decode(const char (&field)[64]);

std::string upper(const std::string& utf8);

bool sameIgnoringCase(const std::string& a, const std::string& b);

} // namespace orlix::UsbSerial
