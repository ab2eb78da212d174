/*
 * Prints reports on a converted file, with file names escaped and lyrics shortened before they
 * reach the console.
 */
#include "app/common/note_report_text.h"

#include "app/common/shown_text.h"

namespace kalvetta {

void write_note_report(std::ostream& out, std::string_view name, const note_report& report,
                       const report_words& words) {
  if (report.empty()) return;
  // With 1 changed, 2 unmet and loose_words this gives "NAME: 1 lyric read as pinyin, 2 not read".
  out << escaped_text(name) << ": " << report.changed
      << (report.changed == 1 ? " lyric " : " lyrics ") << words.changed << ", " << report.unmet
      << ' ' << words.unmet << '\n';
  for (const auto& [asked, given] : report.listed) {
    if (given.empty()) {
      out << "  " << shortened_text(asked) << " (" << words.unmet << ")\n";
    } else {
      out << "  " << shortened_text(asked) << " -> " << shortened_text(given) << '\n';
    }
  }
  // Entries in `left_out` are counted but not printed, so a long report stays short.
  if (!report.left_out.empty()) out << "  ... and " << report.left_out.size() << " more\n";
  out.flush();
}

void write_cvvc_line(std::ostream& out, std::string_view name, std::string_view chosen_by) {
  out << escaped_text(name) << ": CVVC, as "
      << (chosen_by.empty() ? "the voicebank records VC aliases" : chosen_by) << '\n';
  out.flush();
}

}  // namespace kalvetta
