// Whole-degree sine and cosine tables in 1024ths, and the lookups and polar steps built on them.
#pragma once

#include <cstdint>

struct TrigTable {
    std::int32_t sinTable[361];
    std::int32_t cosTable[361];
};
extern TrigTable trigTable;

void buildTrigTables();
int sinLookup(int angle);
int cosLookup(int angle);
double sinReal(int angle);
double cosReal(int angle);
int polarX(int x, int angle, int radius);
int polarY(int y, int angle, int radius);
