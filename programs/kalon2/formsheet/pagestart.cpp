// The page start of the form sheets: the next drawing file, the metafile on
// it, the millimetre window and the records that place the page in the print
// list.
#include <string>

#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/plot/mplot.h"
#include "framework/project/plan.h"
#include "incl/metcom.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "programs/kalon2/formsheet/pages.h"

void Kln_ini(const float& page_width, const float& page_height) {
    Text<80> line;
    Text<14> name;
    int32_t unit = 0, status = 0, length = 0;
    const int32_t next = 0, open = 1;
    Pofnz(next, name, open, unit, status, line, length);
    // Without a drawing file the page would go to the screen (a name of
    // length 0): the run ends here.
    if (status != 0 || length <= 0) {
        Error_Message(utf8_to_dos("Die nächste Zeichnungsdatei des Formblatts kann nicht angelegt werden (Status " +
                                  std::to_string(status) + "). Das Programm wird beendet."));
        program_exit(kExitFailure);
    }
    Metini(unit, line.view(), length, 0.0F, 0.0F, -30.0F, 0.0F);
    Mwscal(0.0F, page_width, 0.0F, page_height, metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax, 0);
    int32_t result = 0;
    Zeilzn(27, 15, result, 11, "80 6 0 60 0");
    Zeilzn(27, 5, result, 15, "1 54 80 1 25 80");
    Zeilzn(27, 99, result, 1, " ");
    Zeilzn(24, 60, result, 1, " ");
    Zeilzn(25, 3, result, 11, name.slice(1, 11));
}
