// The single instances of the framework's global data areas. They live in
// the lowest library of the framework, so that every unit that includes an
// area may use it whatever its layer. The thermal areas KALO and KLNTAU are
// the thermal units' own (programs/thermal/kalo.cpp).
#include "incl/allgpf.h"
#include "incl/arbcom.h"
#include "incl/chain_state.h"
#include "incl/chvcom.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/kalon1.h"
#include "incl/loadbind.h"
#include "incl/loadcomm.h"
#include "incl/loadmenu.h"
#include "incl/loadproj.h"
#include "incl/loadtype.h"
#include "incl/metcom.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/ogracom.h"
#include "incl/olicom.h"
#include "incl/qwmeta.h"
#include "incl/rdmsk.h"
#include "incl/rdpull.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "incl/stayba.h"
#include "incl/tabelle.h"

ALLGPF allgpf;
ARBCOM arbcom;
CHAIN_STATE chain_state;
CHVCOM chvcom;
COMDRU comdru;
COMMAL commal;
COMPOS compos;
KALON1 kalon1;
LOADBIND loadbind_area;
LOADCOMM loadcomm;
LOADMENU loadmenu;
LOADPROJ loadproj;
LOADTYPE loadtype;
METCOM metcom;
MPULL mpull;
MSKCOM mskcom;
OGRACOM ogracom;
OLICOM olicom;
QWMETA qwmeta;
RDMSK rdmsk_area;
RDPULL rdpull_area;
SKD_MQW skd_mqw;
SKD_POS skd_pos;
STAYBA stayba;
TABELLE tabelle_area;
