// How UTAU and OpenUtau read a plugin file and apply what a plugin wrote
// back into it, as far as the tests need: note sections matched by order,
// [#INSERT] adding a note (also after the last), [#DELETE] removing one,
// keys left out unchanged; UTAU applies [#NEXT] to the note after the
// selection, while OpenUtau ignores [#PREV] and [#NEXT], lays the notes out
// again one after another and turns every rest into a gap.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/reference.h"

namespace kalvetta::testing {

struct host_note {
  std::string header;
  std::vector<std::pair<std::string, std::string>> keys;

  std::optional<std::string> value(std::string_view key) const {
    for (const auto& [k, v] : keys) {
      if (k == key) return v;
    }
    return std::nullopt;
  }
  void set(const std::string& key, const std::string& v) {
    for (auto& [k, old] : keys) {
      if (k == key) {
        old = v;
        return;
      }
    }
    keys.emplace_back(key, v);
  }
};

struct host_file {
  std::vector<std::string> settings;  // the lines of [#VERSION] and [#SETTING]
  std::optional<host_note> prev;
  std::vector<host_note> notes;
  std::optional<host_note> next;
  std::vector<std::string> lines_without_equals;  // inside a section, other than headers
};

inline std::string_view without_bom(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  return line;
}

inline host_file read_host_file(std::string_view text) {
  host_file file;
  host_note* current = nullptr;
  bool in_settings = false;
  for (std::string_view raw : split_lines(text)) {
    const std::string_view line = without_bom(raw);
    if (line.starts_with("[#")) {
      in_settings = line == "[#VERSION]" || line == "[#SETTING]";
      current = nullptr;
      if (in_settings) {
        file.settings.emplace_back(raw);
      } else if (line == "[#PREV]") {
        current = &file.prev.emplace();
      } else if (line == "[#NEXT]") {
        current = &file.next.emplace();
      } else {
        current = &file.notes.emplace_back();
      }
      if (current != nullptr) current->header = line;
      continue;
    }
    if (in_settings) {
      file.settings.emplace_back(raw);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      file.lines_without_equals.emplace_back(raw);
      continue;
    }
    if (current != nullptr) {
      current->set(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
  }
  return file;
}

// The selected notes after the host applied `result` to them; unmatched
// notes at the end stay as they were.
inline std::vector<host_note> apply_result(const std::vector<host_note>& selected,
                                           const host_file& result) {
  std::vector<host_note> applied;
  std::size_t next = 0;
  for (const host_note& section : result.notes) {
    if (section.header == "[#INSERT]") {
      applied.push_back(section);
    } else if (section.header == "[#DELETE]") {
      ++next;
    } else if (next < selected.size()) {
      host_note note = selected[next++];
      for (const auto& [key, value] : section.keys) note.set(key, value);
      applied.push_back(note);
    }
  }
  for (; next < selected.size(); ++next) applied.push_back(selected[next]);
  return applied;
}

// The note after the selection once UTAU applied `result` to it: the keys
// of a [#NEXT] written back replace its own. OpenUtau applies none.
inline host_note apply_next(host_note next, const host_file& result) {
  if (result.next) {
    for (const auto& [key, value] : result.next->keys) next.set(key, value);
  }
  return next;
}

// A sung note where an editor laid it out.
struct placed_note {
  long position = 0;
  std::string lyric;
  long length = 0;
  std::string notenum;

  bool operator==(const placed_note&) const = default;
};

inline long length_of(const host_note& note) {
  return std::stol(note.value("Length").value_or("0"));
}

// The sung notes among `notes`, laid out one after another from `start`;
// rests are gaps.
inline std::vector<placed_note> placed(const std::vector<host_note>& notes, long start) {
  std::vector<placed_note> sung;
  for (const host_note& note : notes) {
    const std::string lyric = note.value("Lyric").value_or("");
    if (lyric != "R" && lyric != "r") {
      sung.push_back({start, lyric, length_of(note), note.value("NoteNum").value_or("")});
    }
    start += length_of(note);
  }
  return sung;
}

// What OpenUtau makes of `result` for the notes it handed over, `selected`
// (gaps among them as made-up rests), which started at `start`: the result
// applied in order, laid out again from `start`, and then the inserted
// notes of length 0 or less dropped.
inline std::vector<placed_note> apply_openutau(const std::vector<host_note>& selected,
                                               const host_file& result, long start) {
  std::vector<host_note> notes = apply_result(selected, result);
  long position = start;
  std::vector<placed_note> sung;
  for (const host_note& note : notes) {
    const long length = length_of(note);
    if (note.header != "[#INSERT]" || length > 0) {
      for (placed_note& p : placed({note}, position)) sung.push_back(p);
    }
    position += length;
  }
  return sung;
}

inline long total_length(const std::vector<host_note>& notes) {
  long total = 0;
  for (const host_note& note : notes) total += std::stol(note.value("Length").value_or("0"));
  return total;
}

inline std::vector<std::string> lyrics(const std::vector<host_note>& notes) {
  std::vector<std::string> found;
  for (const host_note& note : notes) found.push_back(note.value("Lyric").value_or(""));
  return found;
}

}  // namespace kalvetta::testing
