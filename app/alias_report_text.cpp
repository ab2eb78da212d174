/*
 * Prints which wanted aliases the voicebank lacked: a line with both counts, then a line per
 * alias. An empty report prints nothing, not even zero counts.
 */
#include "app/alias_report_text.h"

namespace kalvetta {

void write_alias_report(std::ostream& out, std::string_view name, const alias_report& report) {
  if (report.empty()) return;
  out << name << ": " << report.replaced << (report.replaced == 1 ? " lyric" : " lyrics")
      << " sung from another alias, " << report.missing << " not in the voicebank\n";
  // An empty `written` means that no other alias was found.
  for (const auto& [wanted, written] : report.aliases) {
    if (written.empty()) {
      out << "  " << wanted << " (not in the voicebank)\n";
    } else {
      out << "  " << wanted << " -> " << written << '\n';
    }
  }
  out.flush();
}

}  // namespace kalvetta
