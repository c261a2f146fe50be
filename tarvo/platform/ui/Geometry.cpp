// Geometry is header-only; this unit keeps the ui module a real library until views arrive.
#include "tarvo/platform/ui/Geometry.h"
