#include "generators.h"

bool generateBoards(const std::string&, const std::string&) { return true; }
