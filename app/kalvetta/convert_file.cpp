/*
 * Converts one song into a temporary output that replaces the target only after conversion and
 * close have both succeeded. The input comes straight from the open file or, for loose reading,
 * from a copy in memory from which the readings are also built; the converter sees one byte source
 * in both cases. Failures travel back as values, the outermost call turns exceptions into one too,
 * and a single report covers both.
 */
#include "app/kalvetta/convert_file.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/common/failure.h"
#include "app/common/platform.h"
#include "app/common/temporary_output.h"
#include "app/common/whole_file.h"
#include "lyric/text/byte_source.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

// The input of one conversion: the file, read as it is converted, or its
// bytes, read whole first when its lyrics are read loosely.
struct song_input {
  input_file file;
  std::string bytes;
  std::optional<memory_source> memory;
  std::optional<lyric_readings> readings;

  byte_source& source() {
    if (memory) return *memory;
    return file;
  }
};

// Without `loose` only `file` is opened; with it `bytes`, `readings` and `memory` are filled and
// `file` stays unopened, which is how source() tells the two apart.
std::optional<file_failure> open_input(song_input& in, std::string_view input, bool loose) {
  const fs::path path = path_from_arg(input);
  if (!loose) {
    if (const std::error_code error = open_to_read(in.file, path)) {
      return failure_of("read", input, error, "it cannot be opened");
    }
    return std::nullopt;
  }
  if (const std::error_code error = read_whole_file(path, in.bytes)) {
    return failure_of("read", input, error, "reading failed");
  }
  in.readings.emplace(in.bytes);
  in.memory.emplace(in.bytes);
  return std::nullopt;
}

// Lends a file's readings to the converter while it converts that file.
class lent_readings {
 public:
  lent_readings(vcv_state& state, lyric_readings* readings) : state_(state) {
    state_.options.readings = readings;
  }
  // Runs on an exception too, so the state, which outlives this file, is not left pointing at
  // readings that are gone.
  ~lent_readings() { state_.options.readings = nullptr; }
  lent_readings(const lent_readings&) = delete;
  lent_readings& operator=(const lent_readings&) = delete;

 private:
  vcv_state& state_;
};

std::optional<file_failure> convert_into(stream_converter& converter, file_sink& sink,
                                         vcv_state& state, std::string_view input,
                                         std::string_view output, loose_report* loose) {
  song_input in;
  if (auto failure = open_input(in, input, loose != nullptr)) return failure;
  output_file file;
  temporary_output temporary;
  const fs::path target = path_from_arg(output);
  if (const std::error_code error =
          temporary.create(target, [&](const fs::path& path) { return file.create_new(path); })) {
    return failure_of("write", output, error, "it cannot be created");
  }
  std::error_code ignored;
  sink.start(file, fs::exists(target, ignored));
  convert_result result{};
  try {
    // Lives only inside the try block, so the pointer is cleared before the handler runs and
    // before `in` is destroyed; null means a plain reading.
    const lent_readings lent(state, in.readings ? &*in.readings : nullptr);
    result = converter.convert(state, in.source(), sink);
  } catch (...) {
    // Closed first, as Windows removes no open file.
    file.close();
    throw;
  }
  const std::error_code closed = file.close();
  if (result == convert_result::read_failed) {
    return failure_of("read", input, in.file.error(), "reading failed");
  }
  // The close error counts even when the conversion went well, as a late write failure can show up
  // only there; the sink's own error, being the earlier one, is named first.
  if (result == convert_result::write_failed || closed) {
    return failure_of("write", output, sink.error() ? sink.error() : closed, "writing failed");
  }
  if (const std::string reason = temporary.commit(); !reason.empty()) {
    return failure_of("write", output, {}, reason);
  }
  // `readings` is set whenever `loose` is not null, as open_input was given the same test; a
  // failed file leaves `*loose` untouched.
  if (loose != nullptr) *loose = in.readings->report();
  return std::nullopt;
}

}  // namespace

bool convert_file(stream_converter& converter, file_sink& sink, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err,
                  loose_report* loose) {
  std::optional<file_failure> failure;
  try {
    failure = convert_into(converter, sink, state, input, output, loose);
  } catch (const std::exception& error) {
    failure = failure_of("convert", input, {}, exception_text(error));
  }
  if (failure) report(err, "kalvetta", *failure);
  return !failure;
}

}  // namespace kalvetta
