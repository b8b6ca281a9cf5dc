/*
 * Gives the extern projtest_area its storage; a second definition would break linking.
 */
#include "incl/projtest.h"

PROJTEST projtest_area;
