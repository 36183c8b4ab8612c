#pragma once

// Channel kinematics and radial mesh: the channel quantities the optical potentials
// use, laboratory and c.m. energies, wave number and Sommerfeld parameter, the radial
// mesh and the number of partial waves, and the Coulomb and hard-sphere phases of a
// decay channel. Energies in MeV, masses in u, lengths in fm.

namespace reaction {

struct ReactionEngine;

// Stores the channel options, the charges, the target mass number and asymmetry, the
// Coulomb term Z2 / R13 (charged projectile) with 0.4 times it, and the Fermi energy
// from the separation energies of the target and its neighbour.
void BINDEN(ReactionEngine& eng, int nopt, int irad, int irel, int ires9, int ispo, int iza1,
            int iza2);

// E >= 0 is the laboratory energy, E < 0 minus the c.m. energy; the stored `irel`
// selects the relativistic form. Ex is subtracted from the channel energy for k (0 in
// this engine). Also stores 2 mu / hbar^2 and eta sqrt(Ecm).
void KINEM(ReactionEngine& eng, double E, double& Elab, double& Ecm, double& k, double& eta,
           double m1, double m2, double Ex = 0.0);

// Kinematics at E, then the radial step h, the mesh size NRA and the partial-wave count
// NLM: the given values where NRAin, NLMin, hin are not 0, else chosen from the
// potential block's range, the wave number and the Sommerfeld parameter. Ecm <= 0
// stops the run.
void RADMESH(ReactionEngine& eng, int NRAin, int NLMin, double hin, double E, double& Elab,
             double& Ecm, double& h, double& k, double& eta, int& NRA, int& NLM, double m1,
             double m2);

// Kinematics of a decay channel at the laboratory energy E, with the Coulomb phases
// sigma[L] and the hard-sphere phases phi[L] = -atan2(F_L, G_L) at rho = k R for
// L = 0..NLM-1 (both 0 for an uncharged channel).
void CHPHAS(ReactionEngine& eng, double E, int NLM, int irel, double m1, double m2, double R,
            double Z1Z2, double& Ecm, double& k, double& eta, double* sigma, double* phi);

// CHPHAS of the later build: e^2 in double precision and the Coulomb phases of
// L = 0..n, so sigma has room for n + 1 values; phi holds n values.
void PENFAC(ReactionEngine& eng, double E, int n, int irel, double m1, double m2, double R,
            double Z1Z2, double& Ecm, double& k, double& eta, double* sigma, double* phi);

}  // namespace reaction
