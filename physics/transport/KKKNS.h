#pragma once
// KKKNS stopping tables (electronic stopping model 2) of hydrogen and helium
// in carbon and silicon, tabulated like the Ziegler-Biersack ones into
// Path->StopDataPath + KKKNSStoppingFileName(Z1, M1, Z2). No mutex is taken:
// the table is stored in one step, so another instance never reads half of it.

// Three columns E, Stopping_H_He_KKKNS and Stopping_Nuclear on the 838 grid
// points up to 50000 keV. False after an error box; a pair that the model
// does not cover gets no table.
bool CreateKKKNSStopping(int Z1, double M1, int Z2);
