#pragma once
// Pulse pile-up and live-time correction. Two pulses that arrive within the
// shaping time of the amplifier leave their channels and add one count near
// the sum of their heights; dead time makes the live time shorter than the
// real time. Times are seconds.

#include "core/Modes.h"

class TSpectrum;
class TSetup;
class TRunHooks;

// Width of the window of pulse separations (s) for which pulses of heights i
// and j pile up into channel k, for an amplifier pulse of rise time
// RiseTime. With a rejector (PUROn) only separations below its pair
// resolution time PURTime remain: the rejector cannot resolve them. 0 when
// i or j is not positive or k lies above i + j.
double PileupTime(int i, int j, int k, double RiseTime, double PURTime, bool PUROn);
// Loss window of a pulse of channel c with one of channel k: the sum of
// PileupTime(c, k, l, RiseTime, 0, false) over l = max(c, k) .. c + k, in
// closed form RiseTime sqrt((min(c, k) + 1) (c + k)/(c k)); 0 for a channel
// below 1.
double PileupLossWindow(int c, int k, double RiseTime);

// Fills PileupSpectrum ("Pile-up") with the pile-up spectrum of Spectrum for
// the times and pulse parameters of Setup and the model PUModel and adds it to Spectrum when asked.
// Without a valid real time the pile-up spectrum stays empty. The accurate
// model tells Hooks (when given) its progress every 100 channels and stops
// when they abort: then the result is false, the pile-up spectrum partly
// filled and Spectrum unchanged. Spectrum and PileupSpectrum must be
// different objects.
bool CalculatePileup(TSpectrum& Spectrum, TSpectrum& PileupSpectrum, TPileupModel PUModel,
                     bool AddToSpectrum, const TSetup& Setup, TRunHooks* Hooks = nullptr);

// Scales Spectrum (null is ignored) from the real time to the live time,
// by TLive/TReal when both times are valid for a measured spectrum, else
// leaves it. With the times exchanged it undoes the correction.
void CorrectLiveTime(TSpectrum* Spectrum, double TLive, double TReal);

// Estimated number of counts of a spectrum with Counts counts lost by
// pile-up; 0 without a live time.
double PileUpLoss(double TReal, double TLive, double PURTime, double Counts);
