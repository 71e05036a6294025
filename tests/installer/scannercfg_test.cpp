// Reading the interface settings from SCANNER.CFG.
#include <string>

#include "installer/scannercfg.h"
#include "installer_fixture.h"

namespace {

using trevanic::installerState;

// Feeds small SCANNER.CFG files to ReadScannerCfg() through a DOS handle and checks the address,
// DMA and IRQ left in the shared installer settings, with a found flag for each. start() restores
// the defaults 280, 1 and 03, so a value that was not accepted shows up as its default. The handle
// belongs to the reader, which closes it.
struct CfgCase {
    const char* name;
    std::string bytes;
    bool dmaKnown;  // the old driver line already gave the DMA channel
    // True when both the address and the DMA channel are known; a missing IRQ does not make the
    // read fail.
    bool result;
    const char* address;
    const char* dma;
    const char* irq;
    bool foundA, foundD, foundI;
};

class ScannerCfgTest : public InstallerTest {};

TEST_F(ScannerCfgTest, ReadsTheFirstThreeLines) {
    // A refused address ends the reading, so the good DMA and IRQ lines after 300 are ignored. A
    // refused DMA does not: 280, 2, 5 still sets the IRQ to 05. CR, LF or both end a line, the
    // last line needs no end, and Ctrl-Z ends the file.
    const CfgCase cases[] = {
        {"blank_then_2a0_3_5", " 2A0\r\n3\r\n5\r\n", false, true, "2A0", "3", "05", true, true, true},
        {"each_address", "330\r\n1\r\n7\r\n", false, true, "330", "1", "07", true, true, true},
        {"340_with_text_after", "340 base\r\n  3 dma\r\n  2 irq\r\nmore\r\n", false, true, "340", "3", "02", true, true, true},
        {"lowercase_address", "2a0\r\n3\r\n5\r\n", false, false, "280", "1", "03", false, false, false},
        {"address_not_offered", "300\r\n3\r\n5\r\n", false, false, "280", "1", "03", false, false, false},
        {"dma_2_not_offered", "280\r\n2\r\n5\r\n", false, false, "280", "1", "05", true, false, true},
        {"dma_from_the_old_line", "2A0\r\n2\r\n5\r\n", true, true, "2A0", "1", "05", true, true, true},
        {"ends_in_the_first_line", "330", false, false, "330", "1", "03", true, false, false},
        {"ends_in_the_second_line", "340\n1", false, true, "340", "1", "03", true, true, false},
        {"lone_cr_ends", "280\r3\r4\r", false, true, "280", "3", "04", true, true, true},
        {"ctrl_z_ends", "280\r\n\x1a" "3\r\n4\r\n", false, false, "280", "1", "03", true, false, false},
        {"empty_dma_line", "280\r\n\r\n5\r\n", false, false, "280", "1", "05", true, false, true},
        {"empty_irq_line", "280\r\n3\r\n\r\n", false, true, "280", "3", "03", true, true, false},
        {"empty_file", "", false, false, "280", "1", "03", false, false, false},
    };
    for (const CfgCase& k : cases) {
        put(c / "SCANNER.CFG", k.bytes);
        start("", "");
        // Set after start(), which would clear it. Only the flag is set, so when the file's DMA 2
        // is refused the channel stays at the default 1 and the read still succeeds.
        installerState.settings.foundD = k.dmaKnown;
        int h = pc::dos::open("C:\\SCANNER.CFG", pc::dos::kOpenRead);
        ASSERT_GE(h, 0);
        EXPECT_EQ(trevanic::ReadScannerCfg(h), k.result) << k.name;
        const trevanic::ScannerSettings& s = installerState.settings;
        EXPECT_STREQ(s.address, k.address) << k.name;
        EXPECT_STREQ(s.dma, k.dma) << k.name;
        EXPECT_STREQ(s.irq, k.irq) << k.name;
        EXPECT_EQ(s.foundA, k.foundA) << k.name;
        EXPECT_EQ(s.foundD, k.foundD) << k.name;
        EXPECT_EQ(s.foundI, k.foundI) << k.name;
        // DOS errors come back as negative codes, so closing again must report an invalid handle.
        EXPECT_EQ(pc::dos::close(h), -pc::dos::kInvalidHandle) << k.name << ": the file is closed";
    }
}

TEST_F(ScannerCfgTest, ReplacesTwoDigitIrq) {
    put(c / "SCANNER.CFG", "280\r\n1\r\n5\r\n");
    // Both digits have to be rewritten: changing only the last one would turn 11 into 15 instead
    // of 05.
    trevanic::strAssign(installerState.settings.irq, "11");
    int h = pc::dos::open("C:\\SCANNER.CFG", pc::dos::kOpenRead);
    ASSERT_TRUE(trevanic::ReadScannerCfg(h));
    EXPECT_STREQ(installerState.settings.irq, "05");
}

}  // namespace
