// Rewrites the lines of a UST file from plain pinyin lyrics into VCV lyrics,
// splitting a release note off each rest that follows a sung syllable.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

#include "lyric/block_sink.h"
#include "lyric/held_line.h"
#include "lyric/line_scanner.h"
#include "lyric/line_writer.h"

namespace kalvetta {

// How split rests are written. The defaults give kalvetta's own files; an
// editor's plugin file needs each difference.
struct vcv_options {
  // The section that a split adds is "[#INSERT]", which an editor applies
  // as a new note, rather than "[#0000]".
  bool insert_sections = false;
  // A rest whose release note would be shorter than one tick stays a plain
  // rest, rather than being split into notes of length 0.
  bool keep_short_rests = false;
  // A split with no NoteNum line held leaves that line out rather than
  // writing an empty one.
  bool skip_missing_notenum = false;

  // The options of a plugin file: every difference at once.
  static constexpr vcv_options plugin() { return {true, true, true}; }
};

// What the converter remembers between lines. One state serves a whole run:
// start_file resets the per-file parts, and the held Length and Intensity
// lines carry over from one file to the next.
struct vcv_state {
  // Vowel of the most recent lyric found in the syllable table.
  std::string_view last;
  // 1 when the next sung syllable opens a phrase, 0 right after one.
  int last2 = 1;
  // The most recent line of this file holding "NoteNum=", as read.
  held_line notenum;
  // The most recent line of the run holding "Length=", as read; empty
  // before the first, since such a line is never empty.
  held_line length;
  // The most recent line of the run holding "Intensity=", as read; empty
  // before the first.
  held_line intensity;
  // Ratio of a release note's intensity to the note before it.
  double rate = 1.0;
  // How rests are split; set once per run.
  vcv_options options;
};

// Prepares `state` for the first line of a new file.
void start_file(vcv_state& state);

// Processes one input line (without its line end) and writes what it turns
// into to `out`: nothing, the line itself, or replacement lines.
void convert_line(vcv_state& state, std::string_view line, line_writer& out);

// Writes the release note and the remaining rest in place of a rest that
// follows a sung syllable.
void split_rest(vcv_state& state, line_writer& out);

// Converts `lines`, a part of a file that starts at a line boundary, after
// the lines before it have brought `state` where it is; the held lines are
// copies when it returns. The bytes are to have a scanner's padding around
// them (see line_scanner::scan_bytes).
void convert_lines(vcv_state& state, std::string_view lines, line_writer& out);

enum class convert_result { ok, read_failed, write_failed };

class parallel_converter;

// How a large file may be converted on several threads.
struct parallel_options {
  // Threads that convert blocks of one file; 0 for none.
  std::size_t workers = 0;
  // The bytes of input in each block; a file no larger is converted on the
  // caller's thread.
  std::size_t block_size = std::size_t{1} << 17;
  // How far back from a block's start its start state is looked for before
  // the block waits for the end state of the one before.
  std::size_t look_back = std::size_t{1} << 14;
  // Whether the workers, and the thread that stores their output, wait for
  // each other as wait_spinning does.
  bool spin = false;
  // When set, the worker threads are started inside it (it calls its
  // argument), so that a program can start them with some signals blocked.
  std::function<void(const std::function<void()>&)> around_thread_start;

  // Workers for `cores` usable cores, none if there is only one; they spin
  // where the cores outnumber them and the storing thread.
  static parallel_options for_cores(unsigned cores);
  // for_cores with every core of this machine.
  static parallel_options for_this_machine();
};

// Converts whole files from stream to stream, keeping its buffers from one
// file to the next: one object serves a whole run.
class stream_converter {
 public:
  // `input_block` is the size of the blocks read at a time on one thread;
  // with workers, large files are converted as `parallel` says.
  explicit stream_converter(
      std::size_t input_block = std::size_t{1} << 20,
      const parallel_options& parallel = parallel_options::for_this_machine());
  ~stream_converter();

  // Converts one whole file from `in` to `out`, starting with start_file.
  convert_result convert(vcv_state& state, std::istream& in, std::ostream& out);
  // Converts one whole file from `in` into the blocks of `out`. When an
  // exception (such as std::bad_alloc, or one from `out`) ends the file, the
  // exception is passed on and the converter and `state` are ready for the
  // next file: a block grown for a long line is given back.
  convert_result convert(vcv_state& state, std::istream& in, block_sink& out);

 private:
  convert_result convert_blocks(vcv_state& state, std::istream& in, block_sink& out);
  void recover(vcv_state& state) noexcept;

  line_scanner scanner_;
  std::unique_ptr<char[]> output_block_;
  std::unique_ptr<parallel_converter> parallel_;
};

// Converts one whole file with a stream_converter of its own.
convert_result convert_stream(vcv_state& state, std::istream& in, std::ostream& out);

}  // namespace kalvetta
