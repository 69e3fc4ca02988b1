#include "video/pcx.h"

void loadPcx(IDirectDrawSurface*, const char*, int, int, int) {}
