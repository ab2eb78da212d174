// Feeds arbitrary bytes through the converter: the first eight bytes are the
// ratio, the next one picks the block size and the size of each read, and
// the rest is split into files at each "#EOF". Checks, with the options of
// songs, of plugin files and of a small voicebank, that the whole-file path
// writes exactly what converting the lines one by one writes, that every
// output line ends with CR LF, and that every input line without a key is
// copied, in order. Each file is also converted with its lyrics read
// loosely, without and with the voicebank, where both ways must take every
// reading, each for its own lyric, and count the same; and as a plugin file,
// which must add no line without "=" inside a section that the input did not
// have.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lyric/convert/vcv_converter.h"
#include "lyric/voicebank/voicebank.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

using kalvetta::fuzzing::check_file;
using kalvetta::fuzzing::check_loose_file;
using kalvetta::fuzzing::check_plugin_file;

// A small voicebank of merged finals, with a replacement, a release alias
// of its own, a suffix and only some of the aliases a song asks for.
const kalvetta::voicebank& small_bank() {
  static const kalvetta::voicebank bank = [] {
    kalvetta::voicebank b;
    b.read_presamp(
        "[VOWEL]\na=a=a,ba,zhuang=100\nou=ou=hao,ao,dao=100\ni=i=ni,yi,la1=100\n"
        "[REPLACE]\nhao=dao\n[ENDTYPE]\n%v%_R\n");
    b.add_oto("x.wav=- ni_C4,0\ny.wav=i dao_C4\n- ba.wav=,0\nz.wav=ou_R_C4\nw.wav=a a\n");
    b.read_prefix_map("C4\t\t_C4\n");
    return b;
  }();
  return bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  kalvetta::vcv_state streamed;
  std::memcpy(&streamed.rate, data, sizeof streamed.rate);
  kalvetta::vcv_state by_line;
  by_line.rate = streamed.rate;
  kalvetta::vcv_state plugin_streamed = streamed;
  kalvetta::vcv_state plugin_by_line = streamed;
  plugin_streamed.options = plugin_by_line.options = kalvetta::vcv_options::plugin();
  kalvetta::vcv_state bank_streamed = streamed;
  kalvetta::vcv_state bank_by_line = streamed;
  bank_streamed.options.bank = bank_by_line.options.bank = &small_bank();
  kalvetta::vcv_state loose_streamed = streamed;
  kalvetta::vcv_state loose_by_line = streamed;
  kalvetta::vcv_state loose_bank_streamed = bank_streamed;
  kalvetta::vcv_state loose_bank_by_line = bank_streamed;
  kalvetta::stream_converter converter(std::size_t{1} + data[8]);
  // Reads that end anywhere, as from a pipe, and reads of whole files.
  const std::size_t step = data[8] % 2 == 0 ? std::size_t{1} + data[8] / 2 : std::size_t{1} << 20;
  std::string_view rest(reinterpret_cast<const char*>(data) + 9, size - 9);
  for (;;) {
    const std::size_t mark = rest.find("#EOF");
    const std::string_view file = rest.substr(0, mark);
    check_file(converter, streamed, by_line, file, step);
    check_file(converter, plugin_streamed, plugin_by_line, file, step);
    check_file(converter, bank_streamed, bank_by_line, file, step);
    check_loose_file(converter, loose_streamed, loose_by_line, file, step);
    check_loose_file(converter, loose_bank_streamed, loose_bank_by_line, file, step);
    check_plugin_file(streamed.rate, file);
    if (mark == std::string_view::npos) break;
    rest.remove_prefix(mark + 4);
  }
  return 0;
}
