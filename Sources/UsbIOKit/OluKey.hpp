// Keys and serials of listed interfaces, kept apart from libusb so they can be checked without a bus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orlix {

// A stable 64-bit key for a device's position on the bus: the bus number in the top byte, then one
// byte per port from the root down (a USB port path has at most 7 ports). The same printer on the same
// port keeps its key across replugs and restarts, and the key is never 0 for a real bus (numbered
// from 1).
uint64_t oluKey(uint8_t bus, const uint8_t* ports, int depth);

// Writes a USB string descriptor (bLength, bDescriptorType, UTF-16LE text) as NUL-terminated UTF-8
// into out[64]. Unpaired surrogates become U+FFFD; a text that does not fit, or a malformed
// descriptor, leaves out empty. Returns whether a text was written.
bool oluSerialFromDescriptor(const uint8_t* desc, size_t size, char (&out)[64]);

} // namespace orlix
