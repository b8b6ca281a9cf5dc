// Copying the marked entries to another drive (unit Kmpsav).
//
// The target is the pair of the same kind on the chosen drive (the pair
// folder of kmp_pair_folder), made when missing. Before anything is
// written:
//   - a drive that is not ready, or whose pair folder is missing or cannot
//     be written, shows -45 with its letter and the drive list comes back;
//   - a target that is the current database (the same folder by device and
//     inode, however it is reached) shows -40 and the drive list comes back;
//   - a source file that is missing shows -50 with its name and the drive
//     list comes back.
// Then each marked entry, in order: it is looked up by name in the source
// (an entry erased meanwhile is skipped and keeps its mark; a damaged one
// shows -113, keeps its mark and the copy goes on), the space it needs
// (200 + 100 a layer, and the target pair's size for a replace, which
// writes the pair beside) is compared with the target's free space (-60
// with the letter ends the copy), and it is appended through the database
// unit. A name the target holds asks Kmpfrag: 1 replace (one commit), 2
// replace this and every further one, 3 keep, 4 or 5 stop (the marks of
// this and the later entries are cleared). A write that fails ends the
// copy with -60 (a full disk) or -114, the target as before that entry and
// the entry still marked. An entry dealt with loses its mark.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/text.h"

void Kmpsav(const Text<9>& index_name, const Text<9>& data_name);

// The free bytes of a drive's folder (f_bavail x f_frsize); 0 for a drive
// whose folder cannot be asked.
double Kmpfrei(char drive);
// True when two DOS folders are one folder (device and inode).
bool kmp_same_folder(std::string_view a, std::string_view b);
