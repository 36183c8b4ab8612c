#pragma once

// Tables of reaction amplitudes for one final state.

#include <string>

namespace engine {
class RunTime;
}

namespace reaction {

// Writes the two-line header and the amplitude blocks of the table amp, dimensioned
// (2 NLM, 2JA+1, 2sa+1, 2sb+1, 2JX+1) with the first index fastest, to `unit`: one block
// of 2 NLM values per projection combination in storage order, three values a line.
// NLM above 512 (the work table holds 1024 values) or a table shorter than its blocks
// stops the run.
void AMPOUT(engine::RunTime& rt, int unit, int twoJX, const std::string& parity, int twoSa1,
            int twoJA1, int twoSb1, int nlm, int length, const double* amp, double ex, double elab,
            double kwave, double eta);

}  // namespace reaction
