#include "generators.h"

bool generateArt(const std::string&, const std::string&) { return true; }
bool writeContactSheet(const std::string&, const std::string&) { return true; }
