// Trandat: the load-transfer data of a position.
//
// A position exports support reactions (its data file 017) and binds values of
// other positions through its bind table (data file 016). The reaction data
// live in a LoadData object that the caller owns and passes to every call; the
// bind table lives inside the library from InitBindData to LoadBindFree (one
// table at a time, used from one thread).
//
// Statuses (int16_t): 0 success, -1 not enough memory or disk space (also a
// failed write), -2 index or argument out of range, -3 old version or
// unreadable content of a file, -4 file cannot be opened. Functions that hand
// a text back write it NUL-terminated into the caller's buffer (cut to
// buffer size - 1) and return its length, or a negative status. Texts are
// kept as the bytes given. Paths are DOS paths; indexes count from 0.
//
// Files are text, written beside the old file and renamed over it. A text
// field is written as "=" followed by its bytes, each byte outside "!" to "~"
// and each "%" as "%XX" (two hex digits), so that any byte round-trips.
// Numbers are decimal; reals in the shortest form that reads back exactly.
// Names are kept up to 64 bytes, paths up to 259, each up to its first NUL.
//
// Reaction file (017):
//   SKDLOAD 1
//   data <flag> <supports> <load cases>
//   support <s> =<name>                          one per support
//   load <l> =<name>                             one per load case
//   reactions <s> <l> <count>                    one per allocated pair
//   reaction <s> <l> <r> <kind> <set 0|1> <value> =<name>
//   end
// Bind file (016; an empty file is an empty table):
//   SKDBIND 1
//   count <n>
//   bind <i> <j> <k> <ref> <si> <sj> <sk> <spare> <factor> <fixed> <16 spare bytes hex> =<path>
//   end
// Any other first line, a version other than 1, a missing "end", a count or
// index outside its table or a line that does not parse gives -3.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The value of a reaction that was created without a value.
inline constexpr double trandat_no_value = 1.0e300;

// Upper bounds of one data object (a file or call beyond them is refused).
inline constexpr int32_t trandat_max_supports = 1000;
inline constexpr int32_t trandat_max_load_cases = 1000;
inline constexpr int32_t trandat_max_reactions = 1000;
inline constexpr int32_t trandat_max_bindings = 1000000;

struct LoadReaction {
    std::string name;
    int32_t kind = 0;
    bool has_value = false;
    double value = 0.0;
};

// The data object (handle). Owned by the caller; empty until LoadAllocData or
// a successful read.
struct LoadData {
    bool allocated = false;
    int32_t flag = 0;
    std::vector<std::string> support_names;                     // [support]
    std::vector<std::string> load_names;                        // [load case]
    std::vector<std::vector<bool>> reactions_allocated;         // [support][load case]
    std::vector<std::vector<std::vector<LoadReaction>>> reactions;  // [support][load case][reaction]

    bool holds_data() const { return allocated; }
};

// The 64-byte bind record: which entry of the importing position takes which
// value of the exporting one.
struct BindRecord {
    int32_t support = 0;         // entry of this position (from 1)
    int32_t load_case = 0;
    int32_t reaction = 0;
    int32_t reference = 0;       // 0 unbound, > 0 taken over, < 0 fixed value
    int32_t src_support = 0;     // place in the exporting data (Trandat numbering)
    int32_t src_load_case = 0;
    int32_t src_reaction = 0;
    int32_t spare = 0;
    double factor = 0.0;
    double fixed_value = 0.0;
    std::array<unsigned char, 16> spare_bytes{};
};
static_assert(sizeof(BindRecord) == 64);

// Export.
int16_t LoadAllocData(int32_t flag, int32_t supports, int32_t load_cases, LoadData& h);
int16_t LoadAllocReaction(int32_t support, int32_t load_case, int32_t count, LoadData& h);
int16_t LoadSetSupportName(int32_t support, std::string_view name, LoadData& h);
int16_t LoadSetReactionName(int32_t support, int32_t load_case, int32_t reaction, int32_t kind,
                            std::string_view name, LoadData& h);
int16_t LoadSetReactionValue(int32_t support, int32_t load_case, int32_t reaction, double value, LoadData& h);
int16_t LoadSetLoadName(int32_t load_case, std::string_view name, LoadData& h);
// mode 0 writes h into the file, 1 reads the file into h (h is emptied first;
// after a failed read it stays empty).
int16_t LoadSerializeData(int32_t mode, std::string_view path, LoadData& h);

// Import.
int16_t LoadGetSupportName(int32_t support, std::span<char> buf, const LoadData& h);
int16_t LoadGetLoadName(int32_t load_case, std::span<char> buf, const LoadData& h);
int16_t LoadGetReactionName(int32_t support, int32_t load_case, int32_t reaction, int32_t& kind,
                            std::span<char> buf, const LoadData& h);
// A reaction created without a value gives trandat_no_value.
int16_t LoadGetReactionValue(int32_t support, int32_t load_case, int32_t reaction, double& value,
                             const LoadData& h);
int16_t LoadFreeData(LoadData& h);

// Project items. A position path is a plan folder followed by a position data
// file name "datNNNN" with or without an extension ("C:\SKELDAU\W7\D1\dat0003.016").
// Get_Position_File: the plan folder and "datNNNN" (the caller appends ".017").
int16_t Get_Position_File(std::string_view position_path, std::span<char> buf);
// The name (columns 346-361) and program type (362-366) of the position's
// record in the plan file "PLANN" of its plan folder; position_number and
// file_number are the NNNN and the extension's number (-1 without one).
// -4 when the plan file cannot be read, 0 when its record is missing or blank.
int16_t Get_Position_Name(std::string_view position_path, std::span<char> name, std::span<char> program_code,
                          int32_t& position_number, int32_t& file_number);
// The project name: the first line of "$.NAM" in the project folder (the
// folder above the plan folder), at most 38 characters.
int16_t Get_Project_Name(std::string_view position_path, std::span<char> buf);
// Projects here have no volumes or groups: 0 and an empty text.
int16_t Get_Volume_Name(std::string_view position_path, std::span<char> buf);
int16_t Get_Gruppe_Name(std::string_view position_path, std::span<char> buf);
// The program of a program code "Q.nnn" from the installation's
// program-name file "pronamew" in the current (work) folder, record nnn - 64
// (file name 12, short name 12, long name 30, 4 spare bytes): the long name,
// the program folder followed by the program file name, flag 1; 1. 0 (and
// empty texts, flag 0) when the code is not "Q." and three digits, the file
// or the record is missing, or its file name is blank.
int16_t Get_Program_Name(std::string_view program_code, std::span<char> name, std::span<char> path, int32_t& flag);
// The program folder in front of the file names ("C:\SKELDAU\P1\" until
// set).
void trandat_set_program_folder(std::string_view folder);

// The seam for tests of callers: a routine that, while set, is asked at the
// start of every export call (LoadAllocData to LoadSerializeData, and
// LoadFreeData) with the call's name. A non-zero answer is that call's
// status and the call does nothing else; LoadFreeData frees whatever it is
// answered. An empty routine (the default) asks nothing.
using TrandatFaultHook = std::function<int16_t(std::string_view call)>;
void trandat_set_fault_hook(TrandatFaultHook hook);

// Bind table. mode 1 reads the file and gives its count; mode 0 starts a new
// table of count records (all cleared) to be written with
// LoadBindSerializeData(0). LoadBindSerializeData(1) confirms a table read by
// InitBindData.
int16_t InitBindData(std::string_view path, int32_t mode, int32_t& count);
int16_t LoadBindSerializeData(int32_t mode);
int16_t GetIBindStructData(int32_t index, BindRecord& record);
int16_t SetIBindStructData(int32_t index, const BindRecord& record);
int16_t GetIPathName(int32_t index, std::span<char> path);
int16_t SetIPathName(int32_t index, std::string_view path);
int16_t LoadBindFree();

// Project test: the bindings of the position's bind file (project_path:
// plan folder + its data file 016) with a positive reference, each source
// looked at in this order over all of them:
//   no longer in its plan (its plan file or its record there missing or
//   blank)                                                     -10
//   its bind files, followed on, lead back to this position   -12
//   its file 017 missing (it must be calculated first)        -11
//   its file 017 newer than the bind file (refresh the values) -13
// The first finding is returned with source = that source's 017 and
// dependent = the bind file; 0 when all are current or nothing is bound
// (also without a bind file). -4 when the path cannot be parsed, the bind
// file cannot be read or a source path cannot be parsed. A source's bind
// file that is missing or unreadable binds nothing; each position is
// followed once.
int16_t CheckTree(std::string_view project_path, std::span<char> source_file, std::span<char> dependent_file);
// Signals the project manager; here it is only counted.
int16_t Set_RZMan_Event();
int32_t trandat_rz_man_events();
