// Klndat: the values of a new calculation.
#include "incl/kalo.h"
#include "programs/thermal/workfile.h"

void Klndat() {
    kalo.mask_file(1) = "KLNMAS.MSK  ";
    kalo.mask_file(2) = "KLNAUS.MSK  ";
    kalo.mask_file(3) = "KLNERR.MSK  ";

    kalo.word.fill(0);
    kalo.word(KALO::kWordEnvelopeOption) = 1;
    kalo.word(KALO::kWordNormalTemps) = 1;
    kalo.word(KALO::kWordAreaRows) = 1;
    kalo.word(KALO::kWordEvaluation) = 0x2;
    // A new calculation is in the current coding: nothing of it is
    // converted as data of an old file.
    kalo.word(KALO::kWordVersion) = kWorkfileVersion;
    kalo.real(80) = 0.0f;
    kalo.real(81) = 0.0f;

    // The area sheet starts with one row in use: it is the empty row, not
    // a row left from the position worked on before.
    kalo.area_kind(1) = 1;
    for (int32_t k = 1; k <= KALO::kAreaValues; ++k) kalo.area_value(1, k) = 0.0f;
    kalo.area_text(1) = Text<20>();

    for (int32_t i = 1; i <= KALO::kTextLines; ++i) kalo.text_line(i) = Text<30>();

    kalo.word(31) = 1;
    kalo.word(33) = 1;
    kalo.word(34) = 1;
}
