// Converting one large file on several threads, block by block.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "lyric/block_sink.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

// Has worker threads take turns reading a file in blocks that end at a line
// end, and convert each block they read, from the exact state that the
// lines before it leave: found by looking back from the block's start, or
// else the end state of the block before once that is converted. The output
// of the blocks is passed on in their order, each by the worker that made
// it. A file no larger than one block is converted on the caller's thread;
// the workers start with the first larger file and serve until the object
// goes.
class parallel_converter {
 public:
  explicit parallel_converter(const parallel_options& options);
  ~parallel_converter();
  parallel_converter(const parallel_converter&) = delete;
  parallel_converter& operator=(const parallel_converter&) = delete;

  // Converts the whole file `in` into `out`, from `state`, on which
  // start_file has been called, and leaves `state` as the file's end leaves
  // it. Reads and passes on as stream_converter does. An exception on any
  // thread stops the file and is thrown here, once every worker is idle
  // again, with `state` as the blocks before the first that failed leave
  // it, its held lines perhaps views of an input block (see
  // give_back_blocks). Where no worker thread can be started, the file is
  // converted on this thread alone.
  convert_result convert(vcv_state& state, std::istream& in, block_sink& out);

  // Frees input blocks grown beyond their first size, as after a file that
  // failed on a long line; held lines must no longer be views of them.
  void give_back_blocks() noexcept;

 private:
  // Bytes read from a file: the whole lines of a block, then the start of
  // the line after them; with a scanner's padding around them.
  struct input_block {
    std::unique_ptr<char[]> storage;
    std::size_t capacity = 0;
    std::size_t size = 0;   // bytes read
    std::size_t lines = 0;  // end of the whole lines, or of all bytes at the end
    bool at_end = false;
    bool read_failed = false;
    int read_errno = 0;  // the cause of a failed read

    char* data();
    std::string_view whole_lines() { return {data(), lines}; }
    // Makes room for `bytes` bytes, keeping those read.
    void reserve(std::size_t bytes);
    // Starts with the bytes of `before` that follow its whole lines, or
    // with none.
    void start_after(input_block* before);
    // Reads behind the bytes held until a line end follows them or the
    // input ends.
    void read(std::istream& in);
  };
  // What one worker holds: the block it read and its output.
  struct worker {
    input_block input;
    std::unique_ptr<char[]> output;
    std::size_t index = 0;         // of the block in the file, from 0
    vcv_state start;               // the state before the block, if start_known
    bool start_known = false;      // else it is the end state of the block before
    bool has_block = false;        // a block was read for it
    bool published = false;        // the end state of its block is known
    bool finished = false;         // the turn of its block has ended
    std::condition_variable wake;  // for its turn and the state before its block
    std::thread thread;
  };
  // The state after a block, for the next block to start from.
  struct end_state {
    std::size_t index = static_cast<std::size_t>(-1);
    vcv_state state;
  };
  class in_turn_sink;

  // Reads the next block into `w`, whose index is set; only one thread at
  // a time reads.
  void read_next(worker& w);
  // A file that fits in the first block, converted on this thread.
  convert_result convert_alone(vcv_state& state, input_block& input, block_sink& out);
  // The file whose first block `first` holds, converted block after block
  // on this thread.
  convert_result convert_in_turn(vcv_state& state, worker& first, block_sink& out);
  // Starts the threads not yet running, the first worker's first; false
  // when not even that one starts. Workers whose thread cannot be started
  // are left out from then on.
  bool start_threads();
  // Stops the file after an exception in the worker `w`: keeps the first
  // exception, stops reading and output, and ends the turn of its block.
  void give_up(worker& w, std::exception_ptr failure);

  // Waits until every block read is passed on; false if output failed.
  bool finish_file(vcv_state& state);
  void work(worker& w);
  // Waits until `w` has a block to convert; false when the workers stop.
  bool take_block(worker& w);
  void convert_block(worker& w);
  // Wakes the worker that holds block `index`, if one does.
  void wake_holder(std::size_t index);
  // The end state of the block before that of `w`, once it is known.
  vcv_state end_of(worker& w);
  // Makes the state of `w` known as the end state of its block.
  void publish_end(worker& w);
  // Passes on output of the block of `w` once all blocks before it are
  // passed on; false once output has failed.
  bool pass_on(worker& w, std::string_view bytes);
  // Ends the turn of the block of `w` once it has come.
  void finish(worker& w);

  parallel_options options_;
  std::vector<std::unique_ptr<worker>> workers_;
  std::vector<end_state> ends_;
  std::mutex mutex_;
  std::condition_variable idle_;  // for workers without a block
  std::condition_variable done_;  // for the end of a file
  // The file being converted. The thread that reads also owns next_,
  // before_ and next_start_.
  std::istream* in_ = nullptr;
  block_sink* out_ = nullptr;
  std::size_t next_ = 0;           // the block read next
  input_block* before_ = nullptr;  // the block read last
  vcv_state next_start_;           // the state before the next block, if next_known_
  bool next_known_ = false;
  bool reading_ = false;
  bool all_read_ = true;
  std::size_t turn_ = 0;  // the block whose output is passed on next
  bool write_failed_ = false;
  std::exception_ptr failure_;  // the first exception of the file's workers
  std::size_t failed_block_ = static_cast<std::size_t>(-1);  // the first block that failed
  bool stopping_ = false;
};

}  // namespace kalvetta
