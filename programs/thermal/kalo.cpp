// The single instances of the thermal data model and of the Glaser work area.
#include "incl/kalo.h"
#include "incl/klntau.h"

KALO kalo;
KLNTAU klntau;

void KALO::reset() {
    // The area is large; assign from one fresh copy rather than a temporary
    // on the stack of the program thread.
    static const KALO fresh{};
    *this = fresh;
}
