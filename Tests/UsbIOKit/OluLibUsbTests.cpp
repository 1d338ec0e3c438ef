// The product's transport on a machine without USB: no printers, nothing opens, nothing breaks. In a
// simulated build: the one simulated printer instead.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "UsbIOKit/UsbIOKit.hpp"

using namespace orlix;

#ifndef ORLIX_SIMULATED_USB
TEST(OluLibUsb, MachineWithoutUsbListsAndOpensNothing) {
    if (access("/dev/bus/usb", F_OK) == 0) GTEST_SKIP() << "this machine has a USB bus";
    olu_info_t list[16];
    for (int round = 0; round < 2; ++round) { // a failed start is tried again, harmlessly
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
#else
TEST(OluSimulated, ListsTheOnePrinterAndOpensOnlyIt) {
    unsetenv("ORLIX_SIM_SERIAL");
    olu_info_t list[16];
    ASSERT_EQ(olu_list(list, 16), 1);
    EXPECT_EQ(std::string(list[0].serial), "SIM0001");
    int err = 0;
    EXPECT_EQ(olu_open(list[0].id + 1, &err), nullptr);
    EXPECT_EQ(err, -4);
    olu_dev_t* dev = olu_open(list[0].id, &err);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(err, 0);
    olu_close(dev);
}
#endif
