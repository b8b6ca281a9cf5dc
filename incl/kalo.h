// KALO: the thermal data model of one calculation item.
//
// All input and all results of one item: a header of 100 integer words and
// 100 reals, three mask-file names, the component and layer tables, the
// envelope surfaces, the volume and area-sheet rows, the facades of the
// summer check and the text lines. The work file "ARB1" is its stored form
// (four records, written by Klns, read by Klnl).
//
// Indexing: every table is a Table1/Table2/Table3 (incl/table.h) and is
// indexed as the programs count, from 1: kalo.word(13), kalo.comp_value(c, 4),
// kalo.layer_value(c, j, 3). An index outside the table's bounds throws
// std::out_of_range; a routine that takes a number from a file or a user
// checks it against the constants below first and answers with a status.
// The first index varies fastest in memory, as in the work file.
//
// Stored widths: integers int32_t, reals float (single precision), climate
// values and period hours int16_t, bytes uint8_t, texts Text<N> (blank-padded
// DOS code page, no terminator).
//
// Names of the fields and the words the component and envelope screens use
// for them ("flag word 1", "header word k", ...):
//
//   screen wording                     field here
//   ---------------------------------  -----------------------------------------
//   header word k                      word(k)              (kWord... below)
//   header real k                      real(k)
//   mask-file names 1..3               mask_file(1..3)
//   description line 1..6              text_line(1..6)      (record 3, stored last)
//   preparer line 1..4                 preparer(1..4)       (record 4)
//   component name                     comp_name(c)
//   flag word 1                        kind_flags(c)        (kKind...)
//   layer count                        layer_count(c)
//   component value 1..8               comp_value(c, 1..8)  (kRsi ... kMass)
//   side temperature 1, 2              side_temp(c, 1), side_temp(c, 2)
//   split layer                        split_layer(c)
//   flag word 2                        type_bits(c)         (type_bit(t), kTypeOrder)
//   range word                         flag3(c)             (kF3...)
//   range layer 1, 2                   zone_layer(c, 1), zone_layer(c, 2)
//   supplementary value 1..10          insert_value(c, 1..10) (kIns...)
//   component text 1, 2                comp_text(c, 1), comp_text(c, 2)
//   sub-kind                           sub_kind(c)
//   component option byte              cond_flags(c)        (kCond...)
//   boundary layer                     boundary_layer(c)
//   climate value (c, j)               climate(c, j)        j = 1..8
//   climate hours (c, j)               period_hours(c, j)   j = 1..2
//   boundary temperature (c, j)        layer_temp(c, j)     j = 1..13
//   layer text                         layer_text(c, l)
//   material code                      material_code(c, l)
//   layer value (c, l, v)              layer_value(c, l, v) (kLv...)
//   layer diffusion value 1, 2         vapour(c, l, 1), vapour(c, l, 2)
//   layer flag                         pattern(c, l)
//   surface word 1..6                  surf_word(s, 1..6)   (kSurf...)
//   surface value 1..3                 surf_value(s, 1..3)
//   surface text                       surf_text(s)
//   volume value 1..5, kind, text      vol_value(v, 1..5), vol_kind(v), vol_text(v)
//   area-sheet value 1..4, kind, text  area_value(a, 1..4), area_kind(a), area_text(a)
//   facade component, number,          facade_int(f, 1), facade_int(f, 2),
//     row kind, row count                facade_int(f, 3), facade_int(f, 4)
//   facade length, width, area         facade_value(f, 1), (f, 2), (f, 3)
//
// Envelope types are numbered 1 to 10 here: type t is bit t + 1 of the type
// bits (type_bit(t): 0x4 type 1 ... 0x40 type 5, the transparent type, 0x80
// type 6, roof-like ... 0x800 type 10). The component screens count the same
// bits by bit number 2 to 11 ("type bit 6" is type 5); always test the bits
// through type_bit() or has_type(), never by a bare type number.
#pragma once

#include <cstdint>

#include "incl/table.h"
#include "platform/win/text.h"

struct KALO {
    // Table sizes.
    static constexpr int32_t kWords = 100;        // header words
    static constexpr int32_t kReals = 100;        // header reals
    static constexpr int32_t kMaskFiles = 3;
    static constexpr int32_t kComponents = 50;    // c
    static constexpr int32_t kLayers = 12;        // j (layer of a component)
    static constexpr int32_t kLayerBounds = 13;   // layer boundaries j = 1..13
    static constexpr int32_t kSurfaces = 200;     // s
    static constexpr int32_t kVolumes = 100;      // v
    static constexpr int32_t kAreaRows = 300;     // a
    static constexpr int32_t kFacades = 100;      // f
    static constexpr int32_t kCompValues = 8;
    static constexpr int32_t kInsertValues = 10;
    static constexpr int32_t kClimateValues = 8;
    static constexpr int32_t kPeriods = 2;
    static constexpr int32_t kLayerValues = 4;
    static constexpr int32_t kVapourValues = 2;
    static constexpr int32_t kSurfWords = 6;
    static constexpr int32_t kSurfValues = 3;
    static constexpr int32_t kVolValues = 5;
    static constexpr int32_t kAreaValues = 4;
    static constexpr int32_t kFacadeInts = 4;
    static constexpr int32_t kFacadeValues = 3;
    static constexpr int32_t kTextLines = 6;
    static constexpr int32_t kPreparerLines = 4;

    // Header words (word(k)). The words not named here carry no meaning.
    static constexpr int32_t kWordComponents = 1;      // n, 0..50
    static constexpr int32_t kWordWindowOption = 2;    // 1: transparent k 1.5 under low temperatures
    static constexpr int32_t kWordOption4 = 4;         // first further option of the component list
    static constexpr int32_t kWordKmpPrint = 5;        // KMP's print option (1 = sketch); only stored otherwise
    static constexpr int32_t kWordOption6 = 6;         // second further option (with word 12: gains x 1.25)
    static constexpr int32_t kWordObsolete7 = 7;       // cleared when an old file is converted
    static constexpr int32_t kWordSurfaces = 10;       // 0..200
    static constexpr int32_t kWordVolumes = 11;        // 0..100
    static constexpr int32_t kWordEnvelopeOption = 12;
    static constexpr int32_t kWordNormalTemps = 13;    // 1 = normal internal temperatures
    static constexpr int32_t kWordAreaRows = 14;       // 0..300
    static constexpr int32_t kWordStatus = 15;         // 0x2 .. 0x40, see below
    static constexpr int32_t kWordEvaluation = 16;     // 0x2 new calculation / per area, 0x4 per volume
    static constexpr int32_t kWordVentSystem = 17;
    static constexpr int32_t kWordVentReduce1 = 18;
    static constexpr int32_t kWordVentReduce2 = 19;
    static constexpr int32_t kWordWindowMethod = 20;   // 1 equivalent window k, 0 solar gains
    static constexpr int32_t kWordPrint22 = 22;
    static constexpr int32_t kWordSimplified = 23;     // 1 = simplified component method
    static constexpr int32_t kWordAlteration = 24;     // 1 = alteration of an existing building
    static constexpr int32_t kWordPass23 = 26;         // 1 = window check / limits of word 23 passed
    static constexpr int32_t kWordPass24 = 27;         // 1 = window check / limits of word 24 passed
    static constexpr int32_t kWordPrintFirst = 30;     // print options 30..34
    static constexpr int32_t kWordPrintLast = 34;
    static constexpr int32_t kWordAreaVolumeEntered = 35;
    static constexpr int32_t kWordSummerDone = 36;
    static constexpr int32_t kWordFacades = 37;        // 0..100
    static constexpr int32_t kWordVersion = 90;        // file version (12 when written)

    // Status bits of word 15.
    static constexpr int32_t kStatusVolume = 0x2;
    static constexpr int32_t kStatusEnvelope = 0x4;
    static constexpr int32_t kStatusQL = 0x8;
    static constexpr int32_t kStatusQT = 0x10;
    static constexpr int32_t kStatusQI = 0x20;
    static constexpr int32_t kStatusQH = 0x40;

    // Kind flags (kind_flags(c)).
    static constexpr int32_t kKindDefined = 0x2;
    static constexpr int32_t kKindWall = 0x4;
    static constexpr int32_t kKindCeiling = 0x8;       // ceiling or roof
    static constexpr int32_t kKindWindow = 0x10;
    static constexpr int32_t kKindSketchText = 0x400;
    static constexpr int32_t kKindNoLayers = 0x800;    // given by its values; m' entered as value 8
    static constexpr int32_t kKindPartialK = 0x1000;   // transparent k limited to 1.5
    static constexpr int32_t kKindSketchDim = 0x2000;
    static constexpr int32_t kKindSketchTemp = 0x4000;
    static constexpr int32_t kKindSketch = 0x8000;

    // Type bits (type_bits(c)): type t = 1..10 is bit t + 1; 0x2 layer order.
    static constexpr int32_t kTypeOrder = 0x2;
    static constexpr int32_t kTypes = 10;
    static constexpr int32_t kTypeTransparent = 5;
    static constexpr int32_t kTypeRoof = 6;
    static constexpr int32_t type_bit(int32_t t) { return t >= 1 && t <= kTypes ? (1 << (t + 1)) : 0; }

    // Third flag word (flag3(c)).
    static constexpr int32_t kF3TwoPart = 0x2;
    static constexpr int32_t kF3Insert1 = 0x4;
    static constexpr int32_t kF3Insert2 = 0x8;
    static constexpr int32_t kF3Insert1R = 0x10;       // resistance of insert 1 entered
    static constexpr int32_t kF3Insert2R = 0x20;
    static constexpr int32_t kF3AirCounts = 0x40;      // layers behind a ventilated air layer count

    // Condensation flags (cond_flags(c)).
    static constexpr uint8_t kCondResults = 0x1;       // results present / diffusion columns in use
    static constexpr uint8_t kCondBoundary = 0x2;
    static constexpr uint8_t kCondUserClimate = 0x4;
    static constexpr uint8_t kCondSecondMode = 0x8;

    // Component values (comp_value(c, k)).
    static constexpr int32_t kRsi = 1;
    static constexpr int32_t kR = 2;                   // R of the counted layers
    static constexpr int32_t kRse = 3;
    static constexpr int32_t kK = 4;
    static constexpr int32_t kValue5 = 5;              // partial k (not used by the rules)
    static constexpr int32_t kRField = 6;              // R of the layered field (window: shading z)
    static constexpr int32_t kRZone = 7;               // R less the layers outside the zone
    static constexpr int32_t kMass = 8;                // area mass m' (kg/m²)

    // Insert values (insert_value(c, k)).
    static constexpr int32_t kIns1Width = 1;
    static constexpr int32_t kIns1Field = 2;
    static constexpr int32_t kIns1Lambda = 3;
    static constexpr int32_t kIns1R = 4;
    static constexpr int32_t kIns2Width = 5;
    static constexpr int32_t kIns2Field = 6;
    static constexpr int32_t kIns2Lambda = 7;
    static constexpr int32_t kIns2R = 8;
    static constexpr int32_t kZoneThickness = 9;
    static constexpr int32_t kInsR = 10;               // R through the inserts

    // Layer values (layer_value(c, j, v)); a window keeps its data in layer 1.
    static constexpr int32_t kLvKind = 1;              // 0 ordinary, 1 given by R alone
    static constexpr int32_t kLvLambda = 2;
    static constexpr int32_t kLvThickness = 3;
    static constexpr int32_t kLvR = 4;
    static constexpr int32_t kLvWindowK = 1;
    static constexpr int32_t kLvWindowG = 2;
    static constexpr int32_t kLvWindowOrient = 3;      // 0..3
    static constexpr int32_t kLvWindowArea = 4;

    // Climate values (climate(c, j)): tenths of a degree and per cent.
    static constexpr int32_t kClimOutTemp = 1;         // condensation period
    static constexpr int32_t kClimInTemp = 2;
    static constexpr int32_t kClimOutHum = 3;
    static constexpr int32_t kClimInHum = 4;
    static constexpr int32_t kClimOutTempEvap = 5;     // evaporation period
    static constexpr int32_t kClimInTempEvap = 6;
    static constexpr int32_t kClimOutHumEvap = 7;
    static constexpr int32_t kClimInHumEvap = 8;

    // Surface words (surf_word(s, k)).
    static constexpr int32_t kSurfComponent = 1;
    static constexpr int32_t kSurfType = 2;
    static constexpr int32_t kSurfClass = 3;
    static constexpr int32_t kSurfOrient = 4;
    static constexpr int32_t kSurfFirstRow = 5;
    static constexpr int32_t kSurfRows = 6;

    // The empty material code.
    static constexpr const char* kEmptyMaterial = "              0   0   0   0";

    // ---- Record 1: header --------------------------------------------------
    Text<80> work_text;                                // scratch line; not stored
    Table1<int32_t, kWords> word;
    Table1<float, kReals> real;
    Table1<Text<12>, kMaskFiles> mask_file;

    // ---- Components (c) -----------------------------------------------------
    Table1<Text<23>, kComponents> comp_name;
    Table1<int32_t, kComponents> kind_flags;           // integer table (c, 2), column 1
    Table1<int32_t, kComponents> layer_count;          //                     column 2
    Table2<float, kComponents, kCompValues> comp_value;
    Table2<int32_t, kComponents, 2> side_temp;         // integer table (c, 4), columns 1, 2
    Table1<int32_t, kComponents> split_layer;          //                     column 3
    Table1<int32_t, kComponents> type_bits;            //                     column 4
    Table1<int32_t, kComponents> flag3;                // integer table (c, 3), column 1
    Table2<int32_t, kComponents, 2> zone_layer;        //                     columns 2, 3
    Table2<float, kComponents, kInsertValues> insert_value;
    Table2<Text<30>, kComponents, 2> comp_text;
    Table1<uint8_t, kComponents> sub_kind;
    Table1<uint8_t, kComponents> cond_flags;
    Table2<int16_t, kComponents, kClimateValues> climate;
    Table2<int16_t, kComponents, kPeriods> period_hours;
    Table1<uint8_t, kComponents> boundary_layer;
    Table2<float, kComponents, kLayerBounds> layer_temp;  // working values; not stored

    // ---- Layers (c, j) -----------------------------------------------------
    Table2<Text<25>, kComponents, kLayers> layer_text;
    Table2<Text<27>, kComponents, kLayers> material_code;
    Table3<float, kComponents, kLayers, kLayerValues> layer_value;
    Table3<float, kComponents, kLayers, kVapourValues> vapour;
    Table2<uint8_t, kComponents, kLayers> pattern;

    // ---- Envelope surfaces (s), count word 10 ------------------------------
    Table2<int32_t, kSurfaces, kSurfWords> surf_word;
    Table2<float, kSurfaces, kSurfValues> surf_value;  // 1 A, 2 H, 3 reduction factor
    Table1<Text<15>, kSurfaces> surf_text;

    // ---- Volume rows (v), count word 11 ------------------------------------
    Table2<float, kVolumes, kVolValues> vol_value;     // column 4 the row's volume
    Table1<uint8_t, kVolumes> vol_kind;
    Table1<Text<20>, kVolumes> vol_text;

    // ---- Area-sheet rows (a), count word 14 --------------------------------
    Table1<uint8_t, kAreaRows> area_kind;
    Table2<float, kAreaRows, kAreaValues> area_value;
    Table1<Text<20>, kAreaRows> area_text;

    // ---- Facades of the summer check (f), count word 37 --------------------
    Table2<int16_t, kFacades, kFacadeInts> facade_int;
    Table2<float, kFacades, kFacadeValues> facade_value;

    // ---- Texts ---------------------------------------------------------------
    Table1<Text<30>, kTextLines> text_line;
    Table1<Text<30>, kPreparerLines> preparer;

    // ---- Helpers -------------------------------------------------------------
    static constexpr bool valid_component(int32_t c) { return c >= 1 && c <= kComponents; }
    static constexpr bool valid_layer(int32_t j) { return j >= 1 && j <= kLayers; }

    bool has_type(int32_t c, int32_t t) const { return (type_bits(c) & type_bit(t)) != 0; }
    bool has_kind(int32_t c, int32_t bits) const { return (kind_flags(c) & bits) != 0; }
    bool normal_temps() const { return word(kWordNormalTemps) == 1; }

    // Restores the start state: every number 0, every text blank.
    void reset();

    friend bool operator==(const KALO&, const KALO&) = default;
};

extern KALO kalo;
