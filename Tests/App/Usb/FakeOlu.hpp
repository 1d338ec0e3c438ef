// A scripted USB bus for the adapter's tests: the printers olu_list reports and what olu_open does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Tests/UsbIOKit/TestTransport.hpp"

namespace orlix::test::FakeOlu {

struct Printer {
    uint64_t id = 0;
    std::string serialField; // raw bytes of the 64-byte field; no NUL is added when it holds 64
    int openError = 0;       // what olu_open reports; 0 opens a handle over `script`
    std::shared_ptr<PipeScript> script = std::make_shared<PipeScript>();
};

// Replaces the bus and forgets earlier opens.
void set(std::vector<Printer> printers);
// The ids olu_open was called with, in order.
std::vector<uint64_t> opened();

} // namespace orlix::test::FakeOlu
