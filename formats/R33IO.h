#pragma once
// Reader of R33 cross-section files. The header pass fills a data set with
// what describes it (reaction, particles, masses, Q value, angle, units,
// scaling factors, gamma energy, covered energy range) and is what the
// cross-section lists are built from; the data pass reads the points.
//
// TCrSecData::FileName is the path relative to Path->CrSecDataPath, with "\"
// or "/" between folders; the file opened is Path->CrSecDataPath + FileName.

#include <array>
#include <string>
#include <string_view>

#include "physics/nuclear/CrossSec.h"

// Keywords of the format; the token of a keyword is its 1-based position.
inline constexpr std::array<std::string_view, 24> R33Keywords = {
    "COMMENT:",  "VERSION:", "SOURCE:",     "NAME:",        "ADDRESS",    "SERIAL NUMBER:",
    "REACTION:", "MASSES:",  "ZEDS:",       "COMPOSITION:", "QVALUE:",    "DISTRIBUTION:",
    "THETA:",    "ENERGY:",  "SIGFACTORS:", "UNITS:",       "ENFACTORS:", "NVALUES:",
    "DATA:",     "ENDDATA:", "THETA_CM:",   "SUBFILE:",     "DATA",       "EGAMMA:"};

// Full name of a data file named relative to the cross-section data folder.
std::string CrSecDataFileName(const std::string& FileName);

// Token of one line: the first keyword (table order, ENDDATA: before DATA:)
// found anywhere in the trimmed, upper-cased line, when it stands at the
// start; otherwise -1 with an empty Rest. Rest is the rest of the trimmed
// line in its own case, left-trimmed. "DATA" with at most one character
// after it counts as DATA:; ADDRESS drops the two characters after it.
void StrToToken(std::string_view Line, int& Token, std::string& Rest);

// Header pass. Error: unreadable or inconsistent file. Usable false: the file
// describes something the simulation does not use (ejectile x, no angle,
// unusable units). Only Usable without Error is taken.
void ReadR33FileHeader(TCrSecData& CrSecData, bool& Error, bool& Usable);
// Data pass into the data set's point storage, scaled by the header pass's
// EnFactor and SigFactor; the points end up sorted by energy.
void ReadR33FileData(TCrSecData& CrSecData, bool& Error, bool WithErrors);

// Line parsers; each returns 1 for success and -1 for failure.

// Projectile, target, ejectile and residual masses (u). A line containing
// "ALL" reads that word as 0 and gives 2.
int GetMasses(std::string_view Text, double& MA, double& MAA, double& MB, double& MBB);
// Target and projectile masses from a reaction text such as 27Al(p,p0)27Al.
int Get2MassesFromReaction(std::string_view Text, double& MAA, double& MA);
int GetQValues(std::string_view Text, double& Q1, double& Q2, double& Q3, double& Q4, double& Q5,
               int& Count);
// The four particle words of a reaction text, digits removed and the short
// particle names mapped to element symbols.
int GetReactionElements(std::string_view Text, std::string& Target, std::string& Projectile,
                        std::string& Ejectile, std::string& Residual);
// Removes "nat" (any case) from Name; Natural tells whether it was there.
int GetElementNatural(std::string& Name, bool& Natural);
int GetCompositionNatural(std::string_view Text, bool& Natural);
int GetDistributionTotal(std::string_view Text, bool& Total);
// The angle in degrees.
int GetTheta(std::string_view Text, double& Theta);
// 0 mb/sr, 1 total, 2 ratio to Rutherford, 3 unusable (numbers, yields).
int GetUnits(std::string_view Text, int& CrSecDataTyp);
int GetSigFactors(std::string_view Text, double& Factor);
int GetEnFactors(std::string_view Text, double& Factor);
int GetEGamma(std::string_view Text, double& EGamma);
