/*
 * Checks how the plugin's messages are kept in a log of limited size. add_to_log takes the old log
 * and new messages as strings and returns the new log, so no file is needed here. tee_buffer
 * collects those messages while they still reach the stream they were meant for.
 */
#include "app/plugin/plugin_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace kalvetta {
namespace {

const std::string stamp = "2026-12-24 13:05:00";
const std::string end(plugin_log_line_end);

// Each line of a message gets its own stamp, its CR is removed, and lines of nothing but blanks
// are dropped. The second check puts an older line in front, which must stay as it was.
TEST(PluginLog, AddsOneDatedLinePerMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"kalvetta-plugin: cannot read a.tmp: No such file or directory\n",
       stamp + " kalvetta-plugin: cannot read a.tmp: No such file or directory" + end},
      {"first\nsecond\n", stamp + " first" + end + stamp + " second" + end},
      {"no line end", stamp + " no line end" + end},
      {"CR LF\r\n\n  \r\n\t\n", stamp + " CR LF" + end},
      {"", ""},
  };
  for (const auto& [messages, added] : cases) {
    EXPECT_EQ(add_to_log("", messages, stamp), added) << messages;
    EXPECT_EQ(add_to_log("older" + end, messages, stamp), "older" + end + added) << messages;
  }
}

TEST(PluginLog, DropsTheOldestHalfAtALineBoundaryToStayBelowTheLimit) {
  for (const std::size_t limit : {std::size_t{1000}, plugin_log_limit}) {
    std::string log;
    // The log stops at most 20 bytes short of the limit. The new line adds 19 bytes of stamp, 7 of
    // " newest" and a line end, so the sum always passes the limit and forces a cut.
    for (int i = 0; log.size() < limit - 20; ++i) log += "message " + std::to_string(i) + end;
    const std::string whole = log + stamp + " newest" + end;
    const std::string kept = add_to_log(log, "newest\n", stamp, limit);
    EXPECT_LT(kept.size(), limit) << limit;
    // The cut moves on from the middle to the next line start, which may cost part of one short
    // line; the 20 bytes allow for that.
    EXPECT_GT(kept.size(), whole.size() / 2 - 20) << limit;
    EXPECT_TRUE(whole.ends_with(kept)) << limit;
    EXPECT_TRUE(kept.starts_with("message ")) << kept.substr(0, 20);
    // The byte before the kept part must be a line end, so no line is left without its beginning.
    EXPECT_EQ(whole[whole.size() - kept.size() - 1], '\n') << limit;
  }
  // A log below the limit keeps every line.
  EXPECT_EQ(add_to_log("old" + end, "new", stamp, 100), "old" + end + stamp + " new" + end);
  // A last line without its line end gets one; a line as long as the limit
  // is dropped whole.
  EXPECT_EQ(add_to_log("old", "new", stamp, 100), "old" + end + stamp + " new" + end);
  EXPECT_EQ(add_to_log(std::string(200, 'x'), "new", stamp, 100), stamp + " new" + end);
  // A new message that is itself too long leaves an empty log.
  EXPECT_EQ(add_to_log("", std::string(200, 'x'), stamp, 100), "");
}

TEST(PluginLog, ATeeHandsOnAndKeepsEveryByte) {
  std::ostringstream shown;
  std::string kept;
  tee_buffer tee(shown.rdbuf(), kept);
  std::ostream both(&tee);
  both << "kalvetta-plugin: " << 42 << '\n';
  both.write("more\n", 5);
  both.flush();
  EXPECT_EQ(shown.str(), "kalvetta-plugin: 42\nmore\n");
  EXPECT_EQ(kept, "kalvetta-plugin: 42\nmore\n");
}

}  // namespace
}  // namespace kalvetta
