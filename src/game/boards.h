// The boards: the set of 50 read from the board file, and the board in play.
#pragma once

void loadBoardSet(const char* fileName);
