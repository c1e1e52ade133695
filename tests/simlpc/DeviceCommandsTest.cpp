// Identity queries and the one-time device settings of the simulated target.
#include <gtest/gtest.h>

#include "SimHost.h"

using simtest::Ok;
using simtest::SimHost;

// With the default configuration all three memories are described in order, each with a Buffer
// line.
TEST(LpcDevice, QueryFlashDescribesEveryMemory) {
    SimHost h;
    EXPECT_EQ(h.Cmd("queryFlash"),
              Ok({"Number of Flash Devices = 3", "Name = BankA", "Base = 0x1a000000", "Size = 0x80000", "Page = 0x200",
                  "Buffer = 0x2000", "Blank = 0xff", "Name = BankB", "Base = 0x1b000000", "Size = 0x80000",
                  "Page = 0x200", "Buffer = 0x2000", "Blank = 0xff", "Name = SPIFI", "Base = 0x14000000",
                  "Size = 0x100000", "Page = 0x100", "Buffer = 0x8000", "Blank = 0xff"}));
}

TEST(LpcDevice, QueryFlashVariants) {
    sim::LpcTarget::Config one;
    one.flash = {sim::FlashLayout{"Flash", 0, {0x1000}, 0x100, 0, 0xFF, {}}};
    // With -2 the count line is left out; this memory's description also has no Buffer line.
    one.reportedFlashCount = -2;
    EXPECT_EQ(SimHost(one).Cmd("queryFlash"),
              Ok({"Name = Flash", "Base = 0x00000000", "Size = 0x1000", "Page = 0x100", "Blank = 0xff"}));
    // The reported count is 2 although only one memory exists.
    one.reportedFlashCount = 2;
    EXPECT_EQ(simtest::Lines(SimHost(one).Cmd("queryFlash")).front(), "Number of Flash Devices = 2");
    sim::LpcTarget::Config none;
    // With no memories the description is the single "No Flash" line, and querySPIFI fails because
    // no memory is named SPIFI.
    none.flash.clear();
    SimHost h(none);
    EXPECT_EQ(h.Cmd("queryFlash"), Ok({"No Flash"}));
    // An error reply is only the status line, here with the default CR LF ending.
    EXPECT_EQ(h.Cmd("querySPIFI"), "LPC_ERROR No SPIFI device\r\n");
}

TEST(LpcDevice, IdentityQueries) {
    SimHost h;
    // The part id is printed as lowercase hex with 0x, the clock in decimal.
    EXPECT_EQ(h.Cmd("queryPart"), Ok({"Partid = 0x4a5c0b3f", "Decode = LPC-SIM", "Core clock = 204000000"}));
    EXPECT_EQ(h.Cmd("queryID"), Ok({"A5C3F10E 0B1D4F22 37E9AA10 5C2B7D44"}));
    EXPECT_EQ(h.Cmd("querySPIFI"), Ok({"Device family = Generic SPI NOR"}));
    EXPECT_EQ(h.Cmd("version"), Ok({"Firmware version = 1.4.0 (simulated)"}));
    EXPECT_EQ(h.Cmd("DebugOptions 7"), Ok());
}

TEST(LpcDevice, BootBank) {
    SimHost h;
    EXPECT_EQ(h.Cmd("bootBank 1"), Ok());
    EXPECT_EQ(h.target->BootBank(), 1);
    EXPECT_EQ(h.Cmd("bootBank"), Ok({"Boot bank = 1"}));
    // Only 0 and 1 are accepted.
    EXPECT_EQ(h.Cmd("bootBank 2"), "LPC_ERROR Invalid boot bank '2'\r\n");
    EXPECT_EQ(h.Cmd("bootBank 0"), Ok());
    EXPECT_EQ(h.target->BootBank(), 0);
}

TEST(LpcDevice, UsbIdIsOneTimeProgrammable) {
    SimHost h;
    // A single argument is rejected, and a vid above 16 bits is out of range.
    EXPECT_EQ(h.Cmd("otp_ProgUSBID 0x0042"), "LPC_ERROR Missing argument\r\n");
    EXPECT_EQ(h.Cmd("otp_ProgUSBID 0x0042 0x12345"), "LPC_ERROR USB ID out of range\r\n");
    EXPECT_FALSE(h.target->UsbIdProgrammed());
    EXPECT_EQ(h.Cmd("otp_ProgUSBID 0x0042 0x1234"), Ok());  // pid first
    EXPECT_EQ(h.target->UsbPid(), 0x0042);
    EXPECT_EQ(h.target->UsbVid(), 0x1234);
    // Numbers are hex without 0x too, so 42 is 0x42 and the same value is accepted again.
    EXPECT_EQ(h.Cmd("otp_ProgUSBID 42 1234"), Ok());  // the same value again is harmless
    EXPECT_EQ(h.Cmd("otp_ProgUSBID 43 1234"), "LPC_ERROR USB ID already programmed\r\n");
    EXPECT_EQ(h.target->UsbPid(), 0x0042);
}

TEST(LpcDevice, AesKeyIsWriteOnlyAndOneTime) {
    SimHost h;
    // Each of these is rejected: three groups, a non-hex digit, and groups of 7 and 9 digits.
    EXPECT_EQ(h.Cmd("aes_ProgramKey 00112233 44556677 8899aabb"), "LPC_ERROR Invalid key\r\n");
    EXPECT_EQ(h.Cmd("aes_ProgramKey 00112233 44556677 8899aabb ccddeefg"), "LPC_ERROR Invalid key\r\n");
    EXPECT_EQ(h.Cmd("aes_ProgramKey 0011223 344556677 8899aabb ccddeeff"), "LPC_ERROR Invalid key\r\n");
    EXPECT_FALSE(h.target->AesKeyProgrammed());
    EXPECT_EQ(h.Cmd("aes_ProgramKey 00112233 44556677 8899aabb ccddeeff"), Ok());
    // Groups given in lowercase match the key written as one 32-digit uppercase string.
    EXPECT_TRUE(h.target->AesKeyMatches("00112233445566778899AABBCCDDEEFF"));
    EXPECT_FALSE(h.target->AesKeyMatches("00112233445566778899AABBCCDDEEF0"));
    EXPECT_EQ(h.Cmd("aes_ProgramKey 00112233 44556677 8899aabb ccddeeff"), "LPC_ERROR Key already programmed\r\n");
}
