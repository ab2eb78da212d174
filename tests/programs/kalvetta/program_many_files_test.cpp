// Runs of the built program on many files at once, which it reads, converts
// and writes side by side: the results must be those of converting the
// files one after another.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A song that starts with no Length or Intensity of its own, so its output
// depends on the file before it; `notes` notes of about 60 bytes.
std::string carried_song(std::mt19937& random, int notes, const char* eol) {
  static constexpr const char* lyrics[] = {"ni", "hao", "R", "a", "zhuang", "r", "-"};
  std::string song;
  // Appended piece by piece: GCC 12 warns wrongly on chains of operator+.
  const auto line = [&](std::string_view key, const std::string& value) {
    song.append(key).append(value).append(eol);
  };
  for (int i = 0; i < notes; ++i) {
    line("[#", std::to_string(i) + "]");
    if (i > 0) line("Length=", std::to_string(60 * (1 + random() % 8)));
    line("Lyric=", lyrics[random() % std::size(lyrics)]);
    line("NoteNum=", std::to_string(50 + random() % 20));
    if (random() % 3 == 0) line("Intensity=", std::to_string(random() % 120));
  }
  return song;
}

// Whose output is larger than a block of the writer's: every rest copies
// the long NoteNum line into its release note.
std::string song_with_a_long_held_line() {
  std::string song = "Length=480\nLyric=ni\nNoteNum=" + std::string(40000, '6') + "\n";
  for (int i = 0; i < 20; ++i) song += "Length=480\nLyric=hao\nLength=480\nLyric=R\n";
  return song;
}

std::string output_of(const std::string& arg) {
  return arg.substr(0, arg.size() - 4).append("_VCV.ust");
}

TEST_F(Program, ManyFilesComeOutAsIfConvertedOneAfterAnother) {
  std::mt19937 random(11);
  std::vector<std::string> args;
  std::map<std::string, std::string> inputs;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "song" + std::to_string(i) + ".ust";
    // Sizes around the largest file converted side by side (128 KiB).
    const int notes = i == 7 ? 3200 : i == 8 ? 2700 : 1 + static_cast<int>(random() % 300);
    inputs[name] = carried_song(random, notes, i % 2 == 0 ? "\n" : "\r\n");
    args.push_back(name);
  }
  ASSERT_GT(inputs["song7.ust"].size(), 131072u);
  ASSERT_LT(inputs["song8.ust"].size(), 131072u);
  inputs["held.ust"] = song_with_a_long_held_line();
  args.insert(args.begin() + 5, "held.ust");
  for (const auto& [name, bytes] : inputs) write_file(dir_ / name, bytes);
  // Outputs of earlier files, under their own names and through a link,
  // must be read once written.
  fs::create_symlink("song3_VCV.ust", dir_ / "link.ust");
  args.insert(args.begin() + 12, {"song2_VCV.ust", "link.ust", "notes.txt", "missing.ust"});
  args.insert(args.begin() + 30, "held_VCV.ust");

  const run_result r = run(args, "0.8\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, greeting + "notes.txt is not a ust file.\n");
  EXPECT_EQ(r.err, "kalvetta: cannot read missing.ust: No such file or directory\n");
  vcv_state state;
  state.rate = 0.8;
  std::map<std::string, std::string> written;
  for (const std::string& arg : args) {
    if (arg == "notes.txt" || arg == "missing.ust") continue;
    const std::string source = arg == "link.ust" ? "song3_VCV.ust" : arg;
    const std::string input = inputs.count(source) ? inputs[source] : written.at(source);
    const std::string output = output_of(arg);
    written[output] = testing::convert_line_by_line(state, input);
    EXPECT_TRUE(read_file(dir_ / output) == written[output]) << output;
  }
  EXPECT_GT(written["held_VCV.ust"].size(), std::size_t{1} << 19);
}

TEST_F(Program, FailedOutputsAreReportedInTurnAndTheOthersWritten) {
  std::mt19937 random(12);
  std::vector<std::string> args;
  std::set<std::string> failing{"song1.ust", "song4.ust", "song5.ust"};
  for (int i = 0; i < 8; ++i) {
    const std::string name = "song" + std::to_string(i) + ".ust";
    // The outputs of the failing ones pass the file size allowed below.
    write_file(dir_ / name, carried_song(random, failing.count(name) ? 400 : 50, "\n"));
    args.push_back(name);
  }
  fs::create_directory(dir_ / "song6_VCV.ust");
  const run_result r = run(args, "0.8\n", [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "kalvetta: cannot write song1_VCV.ust: File too large\n"
            "kalvetta: cannot write song4_VCV.ust: File too large\n"
            "kalvetta: cannot write song5_VCV.ust: File too large\n"
            "kalvetta: cannot write song6_VCV.ust: Is a directory\n");
  for (const std::string& arg : args) {
    const std::string output = output_of(arg);
    EXPECT_EQ(fs::exists(dir_ / output), !failing.count(arg)) << output;
  }
  for (const std::string& name : names()) {
    EXPECT_FALSE(name.starts_with(".kv") || name.starts_with(".kalvetta-")) << name;
  }
}

TEST_F(Program, AnInterruptAmongManyFilesLeavesOnlyWholeOutputs) {
  constexpr int files = 300;
  std::mt19937 random(13);
  std::vector<std::string> args;
  fs::create_directory(dir_ / "songs");
  for (int i = 0; i < files; ++i) {
    args.push_back("songs/s" + std::to_string(i) + ".ust");
    write_file(dir_ / args.back(), carried_song(random, 100 + i % 200, "\n"));
  }
  const run_result whole = run(args, "0.8\n");
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::map<std::string, std::string> expected;
  for (const std::string& name : names("songs")) expected[name] = read_file(dir_ / "songs" / name);

  for (const useconds_t delay : {2000u, 5000u, 10000u, 20000u}) {
    for (const std::string& arg : args) fs::remove(dir_ / output_of(arg));
    const pid_t pid = start(args, "0.8\n", [] {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      std::signal(SIGINT, SIG_DFL);
    });
    usleep(delay);
    kill(pid, SIGINT);
    const run_result r = finish(pid);
    EXPECT_TRUE(r.status == 0 || r.status == 128 + SIGINT) << r.status << r.err;
    for (const std::string& name : names("songs")) {
      ASSERT_TRUE(expected.count(name)) << name << " after " << delay << " us";
      EXPECT_TRUE(read_file(dir_ / "songs" / name) == expected[name]) << name;
    }
  }
}

}  // namespace
}  // namespace kalvetta::program_testing
