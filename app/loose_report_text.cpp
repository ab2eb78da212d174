/*
 * Prints the totals, then each lyric beneath them with an empty reading shown as not read, and
 * flushes so the report appears before the program goes on.
 */
#include "app/loose_report_text.h"

namespace kalvetta {

void write_loose_report(std::ostream& out, std::string_view name, const loose_report& report) {
  if (report.empty()) return;
  out << name << ": " << report.read << (report.read == 1 ? " lyric" : " lyrics")
      << " read as pinyin, " << report.not_read << " not read\n";
  for (const auto& [typed, syllable] : report.lyrics) {
    if (syllable.empty()) {
      out << "  " << typed << " (not read)\n";
    } else {
      out << "  " << typed << " -> " << syllable << '\n';
    }
  }
  out.flush();
}

}  // namespace kalvetta
