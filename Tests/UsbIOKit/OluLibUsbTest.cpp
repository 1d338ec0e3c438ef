// The product's transport on a machine without USB: no printers, nothing opens, nothing breaks.
#include <gtest/gtest.h>
#include <unistd.h>

#include "UsbIOKit/UsbIOKit.hpp"

using namespace orlix;

#ifndef ORLIX_SIMULATED_USB
TEST(OluLibUsb, MachineWithoutUsbListsAndOpensNothing) {
    if (access("/dev/bus/usb", F_OK) == 0) GTEST_SKIP() << "this machine has a USB bus";
    olu_info_t list[16];
    for (int round = 0; round < 2; ++round) {  // a failed start is tried again, harmlessly
        EXPECT_EQ(olu_list(list, 16), 0);
        for (uint64_t id : {0ull, 0x0101000000000000ull, ~0ull}) {
            int err = 0;
            EXPECT_EQ(olu_open(id, &err), nullptr);
            EXPECT_EQ(err, -4);
        }
    }
    EXPECT_EQ(olu_list(nullptr, 16), 0);
    EXPECT_EQ(olu_list(list, 0), 0);
}
#endif
