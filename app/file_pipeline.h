// Converting a run of small files in three overlapping steps: a thread reads
// the files ahead, the caller converts each in memory, and another thread
// writes each output and puts it in place.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/console_program.h"
#include "app/ordered_worker.h"
#include "app/platform.h"
#include "app/read_ahead.h"
#include "app/temporary_output.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

// Writes a converted file to its temporary output, closes it and puts it in
// the output's place; the failure line to report, or an empty one.
struct store_task {
  std::unique_ptr<temporary_output> temporary;  // created, open as `file`
  std::unique_ptr<output_file> file;
  std::unique_ptr<char[]> output;  // the converted bytes
  std::size_t size = 0;            // of them, in `output`
  std::string output_name;         // as the user named it, for messages

  struct stored {
    std::unique_ptr<char[]> output;  // given back for the next file
    std::string failure;
  };
  stored operator()();

 private:
  // Writes, closes and commits, putting what fails in `result`.
  void store(stored& result);
};

// Converts the UST files among a run's arguments as convert_file does, one
// after another from the same state, with the same results, messages and
// files, while the next files are read and the outputs before are written
// on two threads. A file it does not take (one that may be an earlier
// file's output, is larger than a block, or fails in any way) is left to
// convert_file, once finish() has reported the files before it.
class file_pipeline {
 public:
  // The threads that take part: the caller's, the reading and the writing one.
  static constexpr std::size_t threads = 3;

  // `args` are the run's arguments; files of up to `limit` bytes are taken.
  // Failures are reported on `err` and counted in `outcome`. With `spin`,
  // the threads wait for each other as wait_spinning does.
  file_pipeline(const std::vector<std::string>& args, std::size_t limit, std::ostream& err,
                run_outcome& outcome, bool spin);
  file_pipeline(const file_pipeline&) = delete;
  file_pipeline& operator=(const file_pipeline&) = delete;

  // Converts args[index], a UST file, into `output`, or returns false, with
  // `state` as it was, to leave it to convert_file. Called for each UST
  // file among the arguments, in their order.
  bool convert(std::size_t index, const std::string& output, vcv_state& state);

  // Waits until every output taken is written and reports each failure;
  // convert() may be called again after it, for the next files.
  void finish();

 private:
  // convert(), which may throw before `state` changes.
  bool try_convert(std::size_t index, const std::string& output, vcv_state& state);
  // Gives the reading thread the next UST files, up to a few ahead.
  void read_ahead_more();
  // Converts `input` into a new temporary output and gives it to the
  // writing thread; false, with `state` as it was, where it cannot.
  bool store(const padded_input& input, const std::string& output, vcv_state& state);
  // Converts `input` into a new output buffer; false, with `state` as it
  // was, when the output needs more than one block.
  bool convert_in_memory(const padded_input& input, vcv_state& state,
                         std::unique_ptr<char[]>& output, std::size_t& size);
  // Takes the results of the outputs written, reporting each failure; waits
  // for them all when `all`, else for as many as leave room for another.
  void take_stored(bool all);

  const std::vector<std::string>& args_;
  std::size_t limit_;
  std::ostream& err_;
  run_outcome& outcome_;
  std::size_t next_read_ = 0;  // the argument read ahead next
  std::vector<padded_input> spare_inputs_;
  std::vector<std::unique_ptr<char[]>> spare_outputs_;
  vcv_state saved_;  // the state before the file being converted
  ordered_worker<read_ahead_task> reader_;
  ordered_worker<store_task> writer_;
};

}  // namespace kalvetta
