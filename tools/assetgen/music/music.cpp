#include "generators.h"

bool generateMusic(const std::string&, const std::string&) { return true; }
