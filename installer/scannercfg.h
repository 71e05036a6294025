// Taking the scanner's interface settings over from the suite's SCANNER.CFG.
#pragma once

namespace trevanic {

void ImportScannerCfg();
// Reads the first three lines of the open file (and closes it); true when
// both the address and the DMA channel are known afterwards.
bool ReadScannerCfg(int handle);

}  // namespace trevanic
