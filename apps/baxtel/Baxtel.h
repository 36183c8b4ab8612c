#pragma once
// The R33 conversion tool: cross-sections given in the centre-of-mass (CM)
// frame become laboratory cross-sections. For every file x.r33 it writes the
// table x.out of both frames and the converted file x.lab.r33 beside it.
// Messages go through the message object.

#include <string>
#include <string_view>
#include <vector>

#include "physics/nuclear/CrossSec.h"

// The comment line put before every empty header line of a converted file.
extern const char BaxtelComment[];

// The usage lines printed when no file is named.
extern const char BaxtelUsage[];

// Turns a CM angle into the laboratory angle (evaluated at 1000 keV); a
// laboratory angle is left alone. False (after an error box) for a CM angle
// with a positive Q value, whose laboratory angle depends on the energy. A
// back-conversion off by more than 0.2 % gives a warning; the set is kept.
bool CheckDataAngle(TCrSecData& CrSecData);

// The table of both frames: header lines, three title lines, one row of six
// numbers per point.
std::string OutFileText(const TCrSecData& CrSecData);
// Writes OutFileText into FileName with the extension ".out"; false after a
// box naming the file.
bool WriteOutFile(const TCrSecData& CrSecData);

// The text of the R33 file Input rewritten for the data set: the angle line
// with the set's laboratory angle, the factor lines neutral (the rows carry
// the factors), the set's points after the first "Data:" or "NVALUES:" line
// followed by "EndData:", and Comment before every empty line.
std::string RewrittenR33Text(const TCrSecData& CrSecData, std::string_view Comment,
                             std::string_view Input);
// Rewrites the file FileName in place; false after a box naming the file,
// which then stays as it was.
bool RewriteR33File(const TCrSecData& CrSecData, std::string_view Comment);

// Multiplies the cross-sections and their errors by the frame factor and
// writes x.lab.r33 from the input x.r33; FileName becomes the new name.
// False after a box naming the file (no converted file is left then).
bool WriteLabR33File(TCrSecData& CrSecData);

// Converts the files one after another; a file that cannot be read, is
// refused or cannot be written is reported and the next one is taken.
// The exit code: 0 when every file was converted, else 1.
int ConvertFiles(const std::vector<std::string>& FileNames);
