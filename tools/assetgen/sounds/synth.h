// The sound-effect synthesizer: renders a recipe's voices, mixes them, makes loops seamless and
// brings the result to the recipe's loudness without clipping.
#pragma once
#include "sounds/recipe.h"

#include <vector>

// The three figures by which the sounds are balanced, all in dB relative to full scale.
struct SoundLevels {
    double peakDb = 0;     // largest sample
    double rmsDb = 0;      // root mean square over the whole file
    double loudnessDb = 0; // loudest 100 ms window after a loudness weighting that
                           // discounts deep bass and favours presence, as the ear does
};

// The highest sample a sound may reach: one decibel below full scale.
constexpr double SOUND_PEAK_LIMIT_DB = -1.0;

// Renders the recipe to samples in -1..1 at the recipe's rate, already normalised.
std::vector<double> renderSound(const SoundRecipe& recipe);

SoundLevels measureLevels(const std::vector<double>& samples, int rate, bool loop);
