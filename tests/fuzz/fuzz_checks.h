// The checks that the fuzz targets make of a conversion; each aborts on a
// failure, which libFuzzer reports with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lyric/convert/plugin_file.h"
#include "lyric/convert/vcv_converter.h"
#include "lyric/reading/lyric_readings.h"
#include "lyric/text/line_keys.h"
#include "tests/support/reference.h"

namespace kalvetta::fuzzing {

using testing::split_lines;

inline void check(bool ok) {
  if (!ok) std::abort();
}

inline void check_crlf(const std::string& output) {
  check(output.empty() || output.ends_with("\r\n"));
  for (std::size_t lf = output.find('\n'); lf != std::string::npos;
       lf = output.find('\n', lf + 1)) {
    check(lf > 0 && output[lf - 1] == '\r');
  }
}

// Converts `input` as one file of the runs that `streamed` and `by_line`
// carry: whole, read `step` bytes at a time, and line by line. Checks that
// both write the same, that every line ends with CR LF and that every input
// line without a key is copied, in order; returns the output.
inline std::string check_file(stream_converter& converter, vcv_state& streamed, vcv_state& by_line,
                              std::string_view input, std::size_t step) {
  convert_result result{};
  const std::string output = testing::convert_whole(converter, streamed, input, result, step);
  check(result == convert_result::ok);

  check(output == testing::convert_line_by_line(by_line, input));
  check_crlf(output);

  // A split rest's tempo, label and region start move to its release note,
  // ahead of the rest's other lines; they are copied, in an order of their own.
  const auto moves = [](std::string_view line) {
    return line.starts_with("Tempo=") || line.starts_with("Label=") || line.starts_with("$region=");
  };
  const std::vector<std::string_view> written = split_lines(output);
  std::size_t next = 0;
  std::size_t next_moving = 0;
  // In a plugin's file, the new rest after a release repeats no region end:
  // the editor keeps it on the rest's own note.
  const bool may_drop_region_ends = streamed.options.insert_sections;
  for (std::string_view line : split_lines(input)) {
    if (find_keys(line) != 0) continue;
    if (may_drop_region_ends && line.starts_with("$region_end=")) continue;
    std::size_t& at = moves(line) ? next_moving : next;
    while (at < written.size() && written[at] != line) ++at;
    check(at < written.size());
    ++at;
  }
  return output;
}

inline void check_same_reports(const note_report& a, const note_report& b) {
  check(a.changed == b.changed && a.unmet == b.unmet && a.listed == b.listed);
  check(a.listed.size() <= note_report::most_listed);
}

// check_file with the lyrics read loosely, where both ways must read every
// lyric alike and count the same; returns the output.
inline std::string check_loose_file(stream_converter& converter, vcv_state& streamed,
                                    vcv_state& by_line, std::string_view input, std::size_t step) {
  lyric_readings streamed_readings(input);
  lyric_readings by_line_readings(input);
  streamed.options.readings = &streamed_readings;
  by_line.options.readings = &by_line_readings;
  const std::string output = check_file(converter, streamed, by_line, input, step);
  streamed.options.readings = by_line.options.readings = nullptr;
  check_same_reports(streamed_readings.report(), by_line_readings.report());
  return output;
}

// What converting the plugin file `input` with `state` writes.
struct plugin_output {
  std::string text;
  note_report aliases;
  std::optional<note_report> loose;
};

// Converts the plugin file `input` at `rate` for `bank` (none for the
// built-in table), its lyrics read loosely when `loose`. Checks that every
// line ends with CR LF and that it adds no line without "=", but section
// headers, that the input lacks.
inline plugin_output check_plugin_file(double rate, std::string_view input,
                                       const voicebank* bank = nullptr, bool loose = false,
                                       bool cvvc = false) {
  vcv_state state;
  state.rate = rate;
  state.options.bank = bank;
  state.options.cvvc = cvvc;
  std::optional<lyric_readings> readings;
  if (loose) state.options.readings = &readings.emplace(input);
  std::ostringstream out;
  line_writer writer(out);
  convert_plugin_file(state, input, writer);
  check(writer.flush());
  plugin_output result{.text = out.str(), .aliases = state.report, .loose = std::nullopt};
  if (readings) result.loose = readings->report();
  check_crlf(result.text);
  const std::vector<std::string_view> read = split_lines(input);
  const std::unordered_set<std::string_view> input_lines(read.begin(), read.end());
  for (std::string_view line : split_lines(result.text)) {
    if (line.find('=') != std::string_view::npos || section_of(line)) continue;
    check(input_lines.contains(line));
  }
  return result;
}

}  // namespace kalvetta::fuzzing
