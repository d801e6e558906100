// Routines beside the patch builders: the gain of a circular patch from a
// table, and a disc of surface cells lit by the loaded current-element set
// with physical-optics electric currents.
//
// Surface-cell current file: the current file with two reserved words given a
// meaning: word 4 the cell area (m^2), words 5-7 the cell's unit normal.
#pragma once

// Gain in dB of a circular patch of radius X wavelengths.
float CPGAIN(float X);

// A disc of diameter D centred at CEN, cut into rings of width about DELTA
// and each ring into a multiple of 4 cells of about DELTA along the ring,
// written as a surface-cell current file (normal +z, no currents) on the
// channel IU.
void PLCGEO(float D, const float* CEN, float DELTA, int IU);

// Physical-optics electric moments 2 A n x H of every cell of the file on
// IU, H the near field of the loaded set moved by OFFSET; the magnetic
// moments are cleared.  MODE 1 adds to the electric moments in the file,
// any other value replaces them.  The header gets kind 1 and wavenumber AK.
void REFCUR(const float* OFFSET, float AK, int IU, int MODE);
