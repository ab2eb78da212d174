// The test folder and the runs of copies of the built plugin that the
// plugin's program tests share.
#pragma once

#include <string>
#include <vector>

#include "tests/programs/plugin_host.h"
#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {

using namespace kalvetta::testing;

class Plugin : public Program {
 protected:
  // Runs a copy of the plugin (see plugin()).
  run_result run_plugin(const std::vector<std::string>& args, const std::string& input,
                        const std::string& settings = {}) {
    return run(args, input, {}, plugin(settings));
  }

  // A copy of the plugin in a folder of its own, beside a settings file
  // holding `settings` unless that is empty.
  std::string plugin(const std::string& settings = {}) {
    const fs::path bin = dir_ / ".run" / "bin";
    fs::create_directories(bin);
    fs::copy_file(KALVETTA_PLUGIN_EXE, bin / "kalvetta-plugin",
                  fs::copy_options::overwrite_existing);
    fs::remove(bin / "kalvetta-plugin.ini");
    if (!settings.empty()) write_file(bin / "kalvetta-plugin.ini", settings);
    return (bin / "kalvetta-plugin").string();
  }

  // What the plugin says when the voicebank that a file's VoiceDir names,
  // "%VOICE%NAME" in UTAU's voice folder two folders above the plugin's,
  // is not there.
  std::string missing_voicebank_line(const std::string& name) const {
    return "The voicebank cannot be used (cannot read " + (dir_ / "voice" / name).string() +
           ": No such file or directory), so the built-in syllables serve.\n";
  }

  // The length of a release note inserted after the selection into the gap
  // that follows it, which OpenUtau hands over as a rest of Length 0 or less.
  static long release_into_gap(const host_file& input, const host_file& output) {
    if (!input.next || input.next->value("Lyric") != "R" || length_of(*input.next) > 0) return 0;
    if (output.notes.empty() || output.notes.back().header != "[#INSERT]") return 0;
    if (output.notes.back().value("Lyric") == "R") return 0;
    return length_of(output.notes.back());
  }

  // Checks that the host finds in `result` every note of `before` applied,
  // with one inserted note per split rest and the selection as long as it
  // was (but for a release into the gap after it); returns the lyrics the
  // selection then has.
  std::vector<std::string> apply(const std::string& before, const std::string& result) {
    const host_file input = read_host_file(before);
    const host_file output = read_host_file(result);
    EXPECT_TRUE(output.lines_without_equals.empty());
    EXPECT_FALSE(output.prev.has_value());
    EXPECT_FALSE(output.next.has_value());
    EXPECT_EQ(output.settings, input.settings);
    std::size_t inserted = 0;
    for (const host_note& note : output.notes) inserted += note.header == "[#INSERT]";
    EXPECT_EQ(output.notes.size() - inserted, input.notes.size());
    const std::vector<host_note> applied = apply_result(input.notes, output);
    EXPECT_EQ(applied.size(), input.notes.size() + inserted);
    EXPECT_EQ(total_length(applied), total_length(input.notes) + release_into_gap(input, output));
    return lyrics(applied);
  }
};

}  // namespace kalvetta::program_testing
