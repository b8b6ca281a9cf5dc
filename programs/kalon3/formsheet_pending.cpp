// Stand-ins for the form-sheet library's page start and pages, until that
// library (programs/kalon2/formsheet) brings the real ones and replaces this
// file. The page start does what the real one does; each page draws one
// rule across the foot of its window.
#include <string>

#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/plot/mplot.h"
#include "framework/project/plan.h"
#include "incl/metcom.h"
#include "platform/qwin/shell.h"
#include "programs/kalon2/formsheet/pages.h"

namespace {

float page_width = 0.0F;

void one_rule() { Mwline(1, 1, 0.0F, 0.0F, page_width, 0.0F); }

}  // namespace

void Kln_ini(const float& width, const float& height) {
    Text<14> name;
    Text<80> line;
    int32_t unit = 0, status = 0, length = 0;
    const int32_t automatic = 0, open = 1;
    Pofnz(automatic, name, open, unit, status, line, length);
    if (status != 0 || length <= 0) {
        shell().message_box("Fehler", "Die nächste Zeichnungsdatei kann nicht angelegt werden.", BoxKind::ok,
                            BoxIcon::error);
        program_exit(kExitFailure);
    }
    Metini(unit, line.view(), length, 0.0F, 0.0F, -30.0F, 0.0F);
    Mwscal(0.0F, width, 0.0F, height, metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax, 0);
    page_width = width;
    int32_t none = 0;
    Zeilzn(27, 15, none, 11, "80 6 0 60 0");
    Zeilzn(27, 5, none, 15, "1 54 80 1 25 80");
    Zeilzn(27, 99, none, 1, " ");
    Zeilzn(24, 60, none, 1, " ");
    Zeilzn(25, 3, none, 11, name.view().substr(0, 11));
}

void Kln_f_k(const float&, const Text<12>&) { one_rule(); }
void Kln_fk2(const Text<12>&) { one_rule(); }
void Kln_f3(const Text<12>&) { one_rule(); }
void Kln_f4(const Text<12>&) { one_rule(); }
void Kln_f5(const Text<12>&, const int32_t&) { one_rule(); }
void Kln_f6(const Text<12>&) { one_rule(); }
void Kln_f7(const Text<12>&) { one_rule(); }
void Kln_f8(const Text<12>&) { one_rule(); }
void Kaloa_f(const int32_t&, const Text<12>&) { one_rule(); }
void Kln_lini(const int32_t&) { one_rule(); }
void Kln_fuss(const int32_t&, const Text<12>&) { one_rule(); }
