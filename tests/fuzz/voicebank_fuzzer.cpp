// Feeds arbitrary bytes through a voicebank's readers and the converter
// with that bank: the first eight bytes are the ratio, the next one picks
// the block size and the size of each read, and the rest is split at each
// "#EOF" into a presamp.ini, a prefix.map, an oto.ini, a song and a plugin
// file (the song when there is none), any further pieces being more oto.ini
// files. The song is converted with the bank as a song and with the plugin
// options, in VCV and in CVVC form, strictly and with its lyrics read
// loosely, checked as the converter's fuzz target checks its files; and
// twice with fresh states, which must write the same. With no lyric left
// unmet, every lyric written is an alias the bank has, a lyric of the input
// or a rest. The plugin file is converted with the bank in both forms,
// strictly and loosely, twice each, the same both times.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lyric/convert/vcv_converter.h"
#include "lyric/voicebank/voicebank.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

using kalvetta::fuzzing::check;
using kalvetta::fuzzing::check_same_reports;
using kalvetta::testing::lyrics_in;

enum piece : std::size_t { presamp, prefix_map, oto, song, plugin_file, first_more_oto };

std::vector<std::string_view> pieces_of(std::string_view rest) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t mark = rest.find("#EOF");
    pieces.push_back(rest.substr(0, mark));
    if (mark == std::string_view::npos) break;
    rest.remove_prefix(mark + 4);
  }
  while (pieces.size() < first_more_oto) {
    pieces.push_back(pieces.size() == plugin_file ? pieces[song] : std::string_view());
  }
  return pieces;
}

kalvetta::voicebank bank_of(const std::vector<std::string_view>& pieces) {
  kalvetta::voicebank bank;
  bank.read_presamp(pieces[presamp]);
  bank.read_prefix_map(pieces[prefix_map]);
  bank.add_oto(pieces[oto]);
  for (std::size_t i = first_more_oto; i < pieces.size(); ++i) bank.add_oto(pieces[i]);
  return bank;
}

// Checks that every lyric of `output` is an alias of `bank` or one of the
// lyrics of `input`, as it is when nothing was reported missing; a rest is
// written "R", and a "-" with no vowel before it a lyric of one blank.
void check_aliases(const kalvetta::voicebank& bank, std::string_view input,
                   const std::string& output) {
  const std::vector<std::string> typed = lyrics_in(input);
  const std::unordered_set<std::string> copied(typed.begin(), typed.end());
  for (const std::string& lyric : lyrics_in(output)) {
    check(bank.has_alias(lyric) || copied.contains(lyric) || lyric == "R" || lyric == " ");
  }
}

// Converts `input` as a file of a run that starts as `fresh`, whole and line
// by line, strictly and loosely, each twice; `block` and `step` are the
// converter's block size and the size of each read.
void check_song(const kalvetta::vcv_state& fresh, std::string_view input, std::size_t block,
                std::size_t step) {
  for (const bool loose : {false, true}) {
    std::string outputs[2];
    kalvetta::note_report reports[2];
    for (int round = 0; round < 2; ++round) {
      kalvetta::stream_converter converter(block);
      kalvetta::vcv_state streamed = fresh;
      kalvetta::vcv_state by_line = fresh;
      outputs[round] =
          loose ? kalvetta::fuzzing::check_loose_file(converter, streamed, by_line, input, step)
                : kalvetta::fuzzing::check_file(converter, streamed, by_line, input, step);
      check_same_reports(streamed.report, by_line.report);
      reports[round] = streamed.report;
    }
    check(outputs[0] == outputs[1]);
    check_same_reports(reports[0], reports[1]);
    if (!loose && reports[0].unmet == 0) check_aliases(*fresh.options.bank, input, outputs[0]);
  }
}

void check_plugin(double rate, std::string_view input, const kalvetta::voicebank& bank, bool cvvc) {
  for (const bool loose : {false, true}) {
    const auto first = kalvetta::fuzzing::check_plugin_file(rate, input, &bank, loose, cvvc);
    const auto second = kalvetta::fuzzing::check_plugin_file(rate, input, &bank, loose, cvvc);
    check(first.text == second.text);
    check_same_reports(first.aliases, second.aliases);
    check(first.loose.has_value() == loose && second.loose.has_value() == loose);
    if (loose) check_same_reports(*first.loose, *second.loose);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  kalvetta::vcv_state fresh;
  std::memcpy(&fresh.rate, data, sizeof fresh.rate);
  const std::size_t block = std::size_t{1} + data[8];
  // Reads that end anywhere, as from a pipe, and reads of whole files.
  const std::size_t step = data[8] % 2 == 0 ? std::size_t{1} + data[8] / 2 : std::size_t{1} << 20;
  const std::vector<std::string_view> pieces =
      pieces_of(std::string_view(reinterpret_cast<const char*>(data) + 9, size - 9));
  const kalvetta::voicebank bank = bank_of(pieces);
  // Each in VCV form and in CVVC form.
  for (const bool cvvc : {false, true}) {
    fresh.options = {};
    fresh.options.bank = &bank;
    fresh.options.cvvc = cvvc;
    check_song(fresh, pieces[song], block, step);
    fresh.options = kalvetta::vcv_options::plugin();
    fresh.options.bank = &bank;
    fresh.options.cvvc = cvvc;
    check_song(fresh, pieces[song], block, step);
    check_plugin(fresh.rate, pieces[plugin_file], bank, cvvc);
  }
  return 0;
}
