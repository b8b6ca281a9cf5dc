#include "framework/plot/picture.h"

void picture_reset() {}
