/*
 * Converts one file into a temporary output and puts that in place only once everything has
 * succeeded. The inner function returns each expected failure as a value naming the file it
 * concerns and lets exceptions through; the outer one turns those into the same kind of failure,
 * so a single place reports. The order is fixed: open the input, create the output, convert,
 * close, then commit.
 */
#include "app/convert_file.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/failure.h"
#include "app/platform.h"
#include "app/temporary_output.h"
#include "app/whole_file.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

std::optional<file_failure> convert_into(stream_converter& converter, file_sink& sink,
                                         vcv_state& state, std::string_view input,
                                         std::string_view output) {
  input_file in;
  if (const std::error_code error = open_to_read(in, path_from_arg(input))) {
    return failure_of("read", input, error, "it cannot be opened");
  }
  output_file file;
  temporary_output temporary;
  const fs::path target = path_from_arg(output);
  if (const std::error_code error =
          temporary.create(target, [&](const fs::path& path) { return file.create_new(path); })) {
    return failure_of("write", output, error, "it cannot be created");
  }
  // An error while looking counts as no target being there and does not stop the conversion.
  std::error_code ignored;
  sink.start(file, fs::exists(target, ignored));
  convert_result result{};
  try {
    result = converter.convert(state, in, sink);
  } catch (...) {
    // Closed first, as Windows removes no open file.
    file.close();
    throw;
  }
  // Closed before any result is judged: closing can itself reveal a failed write, and commit must
  // only see a closed, complete file.
  const std::error_code closed = file.close();
  if (result == convert_result::read_failed) {
    return failure_of("read", input, in.error(), "reading failed");
  }
  if (result == convert_result::write_failed || closed) {
    return failure_of("write", output, sink.error() ? sink.error() : closed, "writing failed");
  }
  if (const std::string reason = temporary.commit(); !reason.empty()) {
    return failure_of("write", output, {}, reason);
  }
  return std::nullopt;
}

}  // namespace

bool convert_file(stream_converter& converter, file_sink& sink, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err) {
  std::optional<file_failure> failure;
  try {
    failure = convert_into(converter, sink, state, input, output);
  } catch (const std::exception& error) {
    failure = failure_of("convert", input, {}, exception_text(error));
  }
  if (failure) report(err, "kalvetta", *failure);
  return !failure;
}

}  // namespace kalvetta
