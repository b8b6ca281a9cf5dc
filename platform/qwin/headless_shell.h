// The headless shell: no window. Message boxes and dialogs answer from a
// script, and every box and dialog shown is recorded so that tests can read
// what the user would have seen.
//
// Script (text, one entry a line; leading and trailing blanks ignored):
//
//   # a comment            lines starting with '#' and empty lines are skipped
//   box ok                 answer to the next message box: ok, cancel, yes, no
//                          or a button number (1, 2, 6, 7)
//   dialog 112 1           answer to the next dialog, which must be dialog 112:
//                          its end code is 1, its fields stay as they were
//   dialog 113 1 D "Haus 7"
//                          the same with new field texts, from field 0 on; a
//                          field is a word or a double-quoted text in which
//                          \" and \\ stand for " and \ ; fields not named keep
//                          their text, fields beyond the dialog's are added
//                          (a dialog that runs with its logic, run_dialog,
//                          takes one such line for each control used: the
//                          number is the control, the fields what the user
//                          typed or chose before; "dialog 113 3", "dialog 114
//                          1 D 12", "dialog 113 1" changes the project)
//   help 1008              answer to the next help dialog box: 1008 or 2
//   anything else          kept in order for other consumers of the script
//                          (keys, characters, clicks, timer ticks): take_line()
//
// Box and dialog answers form one queue, used in order. A request takes the
// answer at the head of the queue when it fits (a box answer that is one of
// the box's buttons, a dialog answer with the same id). When the queue is
// empty, or its head does not fit, the shell takes the default answer and
// records that it did (defaulted; mismatch when an unfitting answer was left
// at the head, which stays queued):
//   message box  the first button: OK (ok, ok-cancel) or Yes (yes-no, yes-no-cancel)
//   dialog       1 (OK / confirmed), fields unchanged; a dialog with its
//                logic that stays open after that is closed with control 2
//   help box     1008 (its button)
//
// Snapshots (set_snapshot_folder; a program start without a window sets the
// folder that SKD_SNAPSHOTS names): every mask read marks the screen
// (note_mask). The next time the program waits for a scripted event
// (HeadlessEvents::step, also the last wait before the script runs dry),
// and when the program ends (the program entry), a
// marked screen whose cells differ from the last snapshot is written as
// NNN-<mask file>-<mask number>.txt (the 25 x 80 cells, UTF-8) and .png
// (the surface): NNN counts from 001; the mask is the last one read since
// the last snapshot that drew (else the last one read, for screens that a
// routine draws itself from the texts of a mask), its file without path and with every character other than a letter, a
// digit, '.', '_' or '-' as '_'. The folder is made when missing; when it
// cannot be written, one message goes to stderr, the snapshots stop and the
// run goes on. Every help box shown is written there too, as help-NNN.txt
// (its lines, UTF-8, each ended by a line feed; NNN counts the help boxes
// from 001).
#pragma once

#include "platform/qwin/shell.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShellAnswer {
    enum class Type { box, dialog, help };
    Type type = Type::box;
    int32_t answer = box_ok;
    int32_t dialog_id = 0;             // dialogs only
    bool set_fields = false;           // dialogs: replace fields from 0 on
    std::vector<std::string> fields;
};

struct ShellEvent {
    enum class Type { box, dialog, beep, help };
    Type type = Type::box;
    BoxKind kind = BoxKind::ok;        // boxes
    BoxIcon icon = BoxIcon::none;      // boxes
    std::string title;                 // boxes
    std::string text;                  // boxes
    int32_t dialog_id = 0;             // dialogs
    std::vector<std::string> fields_in;   // dialogs: as handed in
    std::vector<std::string> fields_out;  // dialogs: as handed back
    HelpBoxRequest help;               // help boxes: the request as handed in
    int32_t answer = 0;
    bool defaulted = false;            // no scripted answer was used
    bool mismatch = false;             // defaulted because the head answer did not fit
};

// Splits the words of a script line: blanks separate, double quotes group,
// \" and \\ escape inside quotes. False on an unterminated quote.
bool shell_script_words(std::string_view line, std::vector<std::string>& words);

// Parses one box or dialog line ("box yes", "dialog 112 1 ..."). nullopt when
// the line is not a well-formed answer line.
std::optional<ShellAnswer> parse_shell_answer(std::string_view line);

class HeadlessShell : public Shell {
public:
    using Shell::message_box;
    int32_t message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) override;
    int32_t dialog(int32_t id, std::vector<std::string>& fields) override;
    int32_t run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic) override;
    void beep() override;
    int32_t help_box(const HelpBoxRequest& request) override;

    void push_box(int32_t answer);
    void push_help(int32_t answer);
    // Without fields the dialog's fields stay as they were.
    void push_dialog(int32_t id, int32_t answer);
    void push_dialog(int32_t id, int32_t answer, std::vector<std::string> fields);

    // Appends a script. Returns 0, or the number (from 1) of the first line
    // that starts with "box" or "dialog" but is not well formed; such lines
    // are skipped, the others are still taken.
    int32_t load_script(std::string_view script);
    // The same from a file; -1 when it cannot be read.
    int32_t load_script_file(const std::filesystem::path& file);

    // The next script line that is neither an answer nor a comment.
    std::optional<std::string> take_line();
    std::size_t pending_lines() const;
    std::size_t pending_answers() const;

    std::vector<ShellEvent> events() const;
    std::size_t beeps() const;

    // The record of what routines asked for and did not find, oldest first;
    // each is also appended as a line (MissingText::text) to the log file
    // when one is set (a program start without a window sets the file that
    // SKD_MISSING names).
    void note_missing(const MissingText& missing) override;
    std::vector<MissingText> missing() const;
    void set_missing_log(std::filesystem::path file);
    void clear_events();

    void note_mask(std::string_view file, int32_t number, bool drew) override;
    // An empty folder turns the snapshots off; a new folder counts from 001.
    void set_snapshot_folder(std::filesystem::path folder);
    // Writes the snapshot when one is due (see above); its .png path, or
    // nothing.
    std::optional<std::filesystem::path> snapshot_if_due();

    // Forgets the script and the record.
    void reset();

private:
    // One answer of dialog id; defaulted when no scripted answer was used.
    int32_t answer_dialog(int32_t id, std::vector<std::string>& fields, bool& defaulted);

    mutable std::mutex mutex_;
    std::deque<ShellAnswer> answers_;
    std::deque<std::string> lines_;
    std::vector<ShellEvent> events_;
    std::vector<MissingText> missing_;
    std::filesystem::path missing_log_;

    std::filesystem::path snapshot_folder_;
    std::string snapshot_mask_;        // "<file>-<number>" of the last mask that drew
    bool snapshot_due_ = false;
    bool snapshot_drawn_ = false;      // snapshot_mask_ drew
    int32_t snapshots_ = 0;
    int32_t help_snapshots_ = 0;       // help-NNN.txt written
    std::string snapshot_cells_;       // the cells of the last snapshot
};
