/*
 * Prints the notice on Japanese lyrics, if due, before the counts and lyrics of the same report.
 */
#include "app/common/loose_report_text.h"

#include "app/common/note_report_text.h"

namespace kalvetta {

void write_loose_report(std::ostream& out, std::string_view name, const loose_report& report) {
  if (report.japanese) out << name << ": Japanese lyrics, no Hanzi read\n";
  write_note_report(out, name, report, loose_words);
  // write_note_report returns without flushing when the report is empty.
  out.flush();
}

}  // namespace kalvetta
