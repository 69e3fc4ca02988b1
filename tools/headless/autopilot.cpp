#include "runner.h"

void autopilotStep() {}
