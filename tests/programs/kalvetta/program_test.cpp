// Runs the built program on files in a temporary folder, as a user would.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {
namespace {

// Standard input holds only the volume ratio, and the files come from the arguments. The
// comparison with names() covers the whole folder, so a scratch file left behind fails the test as
// surely as a wrong output. The input is read back too, because it must stay byte for byte as it
// was.
TEST_F(Program, ConvertsAFileBesideIt) {
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"demo.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
  EXPECT_EQ(read_file(dir_ / "demo.ust"), demo_input);
  EXPECT_EQ(names(), (std::set<std::string>{"demo.ust", "demo_VCV.ust"}));
}

// The rest of 480 becomes a release note "i R" of 120 and a rest of 360. Tempo and Label move to
// the release note, which now starts where the rest started, while $region_end stays with the
// remaining rest, which still reaches the old end. The release note's Intensity of 80 is the sung
// note's 100 times 0.8.
TEST_F(Program, ASplitRestsTempoAndLabelGoToItsReleaseNote) {
  // As UTAU writes a tempo change and a label on a rest.
  const std::string song =
      "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=150.00\r\n"
      "[#0000]\r\nLength=480\r\nLyric=ni\r\nNoteNum=60\r\nIntensity=100\r\n"
      "[#0001]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\nPreUtterance=\r\n"
      "Tempo=90.00\r\nLabel=chorus\r\n$region_end=verse\r\n"
      "[#0002]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\n[#TRACKEND]\r\n";
  write_file(dir_ / "tempo.ust", song);
  const run_result r = run({"tempo.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "tempo_VCV.ust"),
            "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=150.00\r\n"
            "[#0000]\r\nLength=480\r\nLyric=- ni\r\nNoteNum=60\r\n"
            "[#0001]\r\nLength=120\r\nLyric=i R\r\nNoteNum=60\r\nIntensity=80\r\n"
            "Tempo=90.00\r\nLabel=chorus\r\n"
            "[#0000]\r\nLength=360\r\nLyric=R\r\nNoteNum=60\r\nPreUtterance=\r\n"
            "$region_end=verse\r\n"
            "[#0002]\r\nLength=480\r\nLyric=- hao\r\nNoteNum=62\r\n[#TRACKEND]\r\n");
}

// The folder name is UTF-8 outside ASCII and the file name holds a space, so the path has to pass
// through unchanged. The output belongs beside the input, not in the folder where the program
// runs. The ratio comes without a line end here, and the end of input must complete it.
TEST_F(Program, TakesPathsInOtherFolders) {
  fs::create_directories(dir_ / "songs" / "\xe5\xb0\x8f\xe6\x98\x9f\xe6\x98\x9f");
  const fs::path input = dir_ / "songs" / "\xe5\xb0\x8f\xe6\x98\x9f\xe6\x98\x9f" / "a b.ust";
  write_file(input, demo_input);
  const run_result r = run({input.string()}, "0.8");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(input.parent_path() / "a b_VCV.ust"), demo_output);
}

// A run without files is not an error: the status stays 0 and the greeting is still printed, but
// the hint goes to standard error.
TEST_F(Program, WithoutArgumentsSaysHowToGiveFiles) {
  const run_result r = run({}, "0.8\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(r.err,
            "kalvetta: no files were given; drop .ust files onto the program, or name them: "
            "kalvetta song.ust, or kalvetta *.ust\n");
}

TEST_F(Program, AnswersHelpAndVersionWithoutAskingAnything) {
  const std::pair<std::string, std::string> requests[] = {
      {"--help", "Usage: kalvetta FILE.ust...\n"},
      {"-h", "Usage: kalvetta FILE.ust...\n"},
      {"--version", "kalvetta " KALVETTA_VERSION "\n"},
  };
  for (const auto& [arg, start] : requests) {
    // An empty input would end the dialogue at once; the answer must not wait for it.
    const run_result r = run({arg}, "");
    EXPECT_EQ(r.status, 0) << arg;
    // Only the start is compared, so the rest of the help text can change without breaking this
    // test.
    EXPECT_EQ(r.out.substr(0, start.size()), start) << arg;
    EXPECT_EQ(r.out.find("Please enter"), std::string::npos) << arg;
    EXPECT_EQ(r.err, "") << arg;
  }
  EXPECT_NE(run({"--help"}, "").out.find("Exit status:"), std::string::npos);
}

// A request for help or the version wins over every other argument before "--", even one that
// would otherwise fail, such as a voicebank folder that does not exist.
TEST_F(Program, AnswersHelpAndVersionAnywhereBeforeDoubleDash) {
  write_file(dir_ / "a.ust", demo_input);
  const std::string usage = "Usage: kalvetta FILE.ust...\n";
  const std::string version = "kalvetta " KALVETTA_VERSION "\n";
  // In the first four cases --voicebank has a value that cannot be used, or is followed directly
  // by --version, which must count as the request and not as the bank's name. Where both requests
  // appear, the first one decides. In the last case the --help after "--" is no request, so the
  // version is shown.
  const struct {
    std::vector<std::string> args;
    std::string answer;
  } cases[] = {
      {{"--voicebank", "bank", "--help"}, usage},
      {{"--voicebank", "/nonexistent", "--help"}, usage},
      {{"--voicebank=/nonexistent", "-h"}, usage},
      {{"--voicebank", "--version"}, version},
      {{"--loose-lyrics", "a.ust", "--version"}, version},
      {{"a.ust", "--help", "--version"}, usage},
      {{"--version", "--help"}, version},
      {{"--loose-lyrics", "--version", "--", "--help"}, version},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + ' ';
    const run_result r = run(c.args, "");
    EXPECT_EQ(r.status, 0) << shown;
    EXPECT_TRUE(r.out.starts_with(c.answer)) << shown << '\n' << r.out;
    EXPECT_EQ(r.out.find("Please enter"), std::string::npos) << shown;
    EXPECT_EQ(r.err, "") << shown;
  }
  // Two of the cases name a.ust, which exists, so a missing a_VCV.ust shows that a request also
  // stops the conversion.
  EXPECT_EQ(names(), (std::set<std::string>{"a.ust"}));
  // After "--" they are file names, as any argument there is.
  const run_result r = run({"--", "--help", "--version"}, "0.8\n");
  EXPECT_EQ(r.out, greeting + "--help is not a ust file.\n--version is not a ust file.\n");
  EXPECT_EQ(r.status, 0);
}

// The ending must be ".ust" in lower case, with its dot. Names refused for their ending do not
// make the run fail, and they are never reported as unreadable although c.txt, demo.UST and others
// do not exist: the name is judged before the file is looked for.
TEST_F(Program, RejectsNamesThatAreNotUstFiles) {
  write_file(dir_ / "b.ust", demo_input);
  write_file(dir_ / "a.txt", "x");
  const run_result r = run({"a.txt", "b.ust", "c.txt", "demo.UST", "demo.Ust", "ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, greeting +
                       "a.txt is not a ust file.\nc.txt is not a ust file.\n"
                       "demo.UST is not a ust file.\ndemo.Ust is not a ust file.\n"
                       "ust is not a ust file.\n");
  EXPECT_EQ(read_file(dir_ / "b_VCV.ust"), demo_output);
  EXPECT_EQ(names(), (std::set<std::string>{"a.txt", "b.ust", "b_VCV.ust"}));
}

// A name that is nothing but ".ust" has an empty stem and gives "_VCV.ust". std::filesystem sees
// no extension in such a name, so a check built on path::extension() would refuse it. An input
// that already ends in _VCV is converted like any other and gets a second _VCV.
TEST_F(Program, OddButValidNames) {
  write_file(dir_ / ".ust", demo_input);
  write_file(dir_ / "demo_VCV.ust", demo_input);
  const run_result r = run({".ust", "demo_VCV.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "_VCV.ust"), demo_output);
  EXPECT_EQ(read_file(dir_ / "demo_VCV_VCV.ust"), demo_output);
}

TEST_F(Program, AFileNamedTwiceIsConvertedTwiceWithTheHeldLinesOfTheFirst) {
  write_file(dir_ / "x.ust", "Lyric=ni\nLength=480\nLyric=hao\n");
  // The old output is far longer than the new one, so writing over it without cutting it off would
  // leave a tail of 'o'.
  write_file(dir_ / "x_VCV.ust", std::string(10000, 'o'));
  const run_result r = run({"x.ust", "x.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The second run starts with the Length line that the first one ended on.
  EXPECT_EQ(read_file(dir_ / "x_VCV.ust"),
            "Length=480\r\nLyric=- ni\r\nLength=480\r\nLyric=i hao\r\n");
  EXPECT_EQ(names(), (std::set<std::string>{"x.ust", "x_VCV.ust"}));
}

// Three lines come before the usable one, but the hint is expected only twice. The last line is
// accepted despite its leading space and the word after the number.
TEST_F(Program, AsksAgainForTheRatioUntilItIsANumber) {
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"demo.ust"}, "\nabc\n-inf\n 0.5 tenths\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "Please enter a number, such as 0.8.\n"
                       "Please enter a number, such as 0.8.\n");
  // The line ends on both sides make this match a whole line, so a value such as 450 cannot pass
  // for 45.
  EXPECT_NE(read_file(dir_ / "demo_VCV.ust").find("\r\nIntensity=45\r\n"), std::string::npos);
}

// A number parser would stop at the comma and take "0,8" as 0, which would silence the song. The
// answer must therefore be refused as a whole, with a hint of its own. The lines end in CRLF, and
// the carriage return must not spoil the 0.8.
TEST_F(Program, AsksAgainForARatioWrittenWithADecimalComma) {
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"demo.ust"}, "0,8\r\n0.8\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting + "Please write the number with a point, such as 0.8.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);

  // With no other answer, nothing is converted, not even with the ratio 0.
  fs::remove(dir_ / "demo_VCV.ust");
  const run_result refused = run({"demo.ust"}, "0,8\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, greeting + "Please write the number with a point, such as 0.8.\n");
  EXPECT_NE(refused.err.find("no volume ratio"), std::string::npos) << refused.err;
  EXPECT_EQ(read_file(dir_ / "demo.ust"), demo_input);
  EXPECT_EQ(names(), (std::set<std::string>{"demo.ust"}));
}

TEST_F(Program, SkipsAByteOrderMarkBeforeTheRatio) {
  write_file(dir_ / "demo.ust", demo_input);
  // The literal is split because a hex escape takes every hex digit that follows it: written in
  // one piece, the 0 of 0.8 would become part of \xBF.
  const run_result r = run({"demo.ust"},
                           "\xEF\xBB\xBF"
                           "0.8\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

// Input may end at once, after a blank line or after a refused answer. Each must end the run with
// status 1 instead of asking forever or falling back on a default ratio.
TEST_F(Program, ConvertsNothingWhenNoRatioComes) {
  write_file(dir_ / "demo.ust", demo_input);
  for (const std::string input : {"", "\n", "abc\n"}) {
    const run_result r = run({"demo.ust"}, input);
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_NE(r.err.find("no volume ratio"), std::string::npos) << r.err;
    EXPECT_EQ(names(), (std::set<std::string>{"demo.ust"}));
  }
}

// Both bad names end in .ust, so they pass the name check and fail only on reading. One such
// failure makes the status 1, but the files after it are still converted.
TEST_F(Program, ReportsAMissingOrFolderInputAndGoesOn) {
  write_file(dir_ / "good.ust", demo_input);
  fs::create_directory(dir_ / "folder.ust");
  const run_result r = run({"missing.ust", "folder.ust", "good.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(r.err,
            "kalvetta: cannot read missing.ust: No such file or directory\n"
            "kalvetta: cannot read folder.ust: Is a directory\n");
  EXPECT_EQ(read_file(dir_ / "good_VCV.ust"), demo_output);
  EXPECT_EQ(names(), (std::set<std::string>{"folder.ust", "good.ust", "good_VCV.ust"}));
}

TEST_F(Program, ReportsAnOutputNameTakenByAFolder) {
  write_file(dir_ / "a.ust", demo_input);
  write_file(dir_ / "b.ust", demo_input);
  fs::create_directory(dir_ / "a_VCV.ust");
  const run_result r = run({"a.ust", "b.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 tests for a prefix; the system's reason after it is left open and shown
  // if the test fails.
  EXPECT_EQ(r.err.rfind("kalvetta: cannot write a_VCV.ust: ", 0), 0u) << r.err;
  // The folder must stay empty as well: the new output must not end up inside it.
  EXPECT_TRUE(fs::is_empty(dir_ / "a_VCV.ust"));
  EXPECT_EQ(read_file(dir_ / "b_VCV.ust"), demo_output);
  EXPECT_EQ(names(), (std::set<std::string>{"a.ust", "a_VCV.ust", "b.ust", "b_VCV.ust"}));
}

TEST_F(Program, AFailedWriteLeavesTheEarlierOutputAsItWas) {
  std::string song;
  // Each round adds 39 bytes, so the input has 156000 and its output passes the limit of 65536 set
  // below. The limit applies to each file by itself, so small.ust still fits.
  for (int i = 0; i < 4000; ++i) song += "[#0001]\nLength=480\nLyric=ni\nNoteNum=60\n";
  write_file(dir_ / "big.ust", song);
  write_file(dir_ / "small.ust", demo_input);
  write_file(dir_ / "big_VCV.ust", "earlier output\r\n");
  // The disk is full after 64 KiB.
  const run_result r = run({"big.ust", "small.ust"}, "0.8\n", [] {
    // By default SIGXFSZ kills a process that writes past its file size limit. Ignored, it lets
    // the write fail with EFBIG instead, the "File too large" expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvetta: cannot write big_VCV.ust: File too large\n");
  // The old text can survive only if the new output replaces it after it has been written
  // completely. The listing below shows that the unfinished one is removed.
  EXPECT_EQ(read_file(dir_ / "big_VCV.ust"), "earlier output\r\n");
  EXPECT_EQ(read_file(dir_ / "small_VCV.ust"), demo_output);
  EXPECT_EQ(names(),
            (std::set<std::string>{"big.ust", "big_VCV.ust", "small.ust", "small_VCV.ust"}));
}

// File permissions do not stop root, so the program has to run as an ordinary user. Where that is
// impossible the result is empty and the test is skipped, which must happen before *result is
// used.
TEST_F(Program, ReportsAnUnreadableInput) {
  write_file(dir_ / "secret.ust", demo_input);
  fs::permissions(dir_ / "secret.ust", fs::perms::none);
  const auto result = run_as_ordinary_user({"secret.ust", write_open_song()}, "0.8\n");
  if (!result) GTEST_SKIP() << "cannot run the program as an ordinary user here";
  const run_result& r = *result;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvetta: cannot read secret.ust: Permission denied\n");
  EXPECT_EQ(read_file(dir_ / "open" / "song_VCV.ust"), demo_output);
  EXPECT_EQ(names(), (std::set<std::string>{"open", "secret.ust"}));
}

TEST_F(Program, ReportsAReadOnlyFolderAndKeepsTheEarlierOutput) {
  fs::create_directory(dir_ / "locked");
  write_file(dir_ / "locked" / "song.ust", demo_input);
  write_file(dir_ / "locked" / "song_VCV.ust", "earlier output\r\n");
  // Reading and entering the folder stay allowed, so song.ust can be opened, but without write
  // permission no file can be created or replaced there.
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const auto result = run_as_ordinary_user({"locked/song.ust", write_open_song()}, "0.8\n");
  if (!result) GTEST_SKIP() << "cannot run the program as an ordinary user here";
  const run_result& r = *result;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvetta: cannot write locked/song_VCV.ust: Permission denied\n");
  EXPECT_EQ(read_file(dir_ / "locked" / "song_VCV.ust"), "earlier output\r\n");
  EXPECT_EQ(names("locked"), (std::set<std::string>{"song.ust", "song_VCV.ust"}));
  EXPECT_EQ(read_file(dir_ / "open" / "song_VCV.ust"), demo_output);
}

TEST_F(Program, ConvertsInputsOfTheWorstShapes) {
  // The fixed seed gives the same noise and song on every run, so a failure can be repeated.
  std::mt19937 random(5);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // The names double as arguments, and all files go through a single run. The odd song needs the s
  // suffix: without it the string would end at the NUL inside the lyric.
  const std::pair<std::string, std::string> inputs[] = {
      {"only-lf.ust", std::string(100000, '\n')},
      {"only-crlf.ust",
       [] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "\r\n";
         return s;
       }()},
      {"only-cr.ust", std::string(100000, '\r')},
      // Large enough to be converted in blocks on several threads.
      {"long-song.ust",
       [&] {
         std::string s;
         while (s.size() < (3u << 20)) s += kalvetta::testing::random_ust(random, 300);
         return s;
       }()},
      {"noise.ust", noise},
      {"odd.ust", "\xEF\xBB\xBF[#VERSION]\nLength=480\nLyric=ni\0\nLength=480\nLyric=hao"s},
      {"empty.ust", ""},
  };
  std::vector<std::string> args;
  for (const auto& [name, bytes] : inputs) {
    write_file(dir_ / name, bytes);
    args.push_back(name);
  }
  const run_result r = run(args, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Large outputs are compared with == so that a failure does not print them.
  EXPECT_TRUE(read_file(dir_ / "only-lf_VCV.ust") == read_file(dir_ / "only-crlf_VCV.ust"));
  // A lone carriage return does not end a line. The whole file is one unfinished line, which gets
  // a single CRLF at its end.
  EXPECT_TRUE(read_file(dir_ / "only-cr_VCV.ust") == std::string(100000, '\r') + "\r\n");
  // "ni" followed by a NUL is not read as the syllable ni: it stays unchanged, and hao starts
  // afresh as "- hao" instead of "i hao". The byte order mark is kept, and the last line gains its
  // missing line end.
  EXPECT_EQ(read_file(dir_ / "odd_VCV.ust"),
            "\xEF\xBB\xBF[#VERSION]\r\nLength=480\r\nLyric=ni\0\r\nLength=480\r\nLyric=- hao\r\n"s);
  // Nothing is added to an empty file, not even a line end.
  EXPECT_EQ(read_file(dir_ / "empty_VCV.ust"), "");
  for (const auto& [name, bytes] : inputs) {
    const std::string output = name.substr(0, name.size() - 4) + "_VCV.ust";
    EXPECT_TRUE(read_file(dir_ / output) == reference_conversion(bytes)) << name;
  }
}

TEST_F(Program, HoldsNoMoreThanTheLongestLine) {
  const std::size_t size = 50u << 20;
  std::string line = "PitchBend=";
  // The key counts towards the size, so the line is exactly 50 MiB long.
  line.resize(size, '5');
  write_file(dir_ / "long.ust", "Length=480\r\n" + line);
  const run_result r = run({"long.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string output = read_file(dir_ / "long_VCV.ust");
  // The two extra bytes are the CRLF added to the last line. The Length line does not appear,
  // because no lyric follows it and it is still held when the file ends.
  EXPECT_EQ(output.size(), size + 2);
  EXPECT_TRUE(output == line + "\r\n");
  // The block that holds the line grows by doubling; nothing else is as big.
  // The thread sanitizer's shadow memory would be counted too.
  if (!thread_sanitized) {
    // The bound is three times the line plus 32 MiB: 153600 + 32768 = 186368 KiB. The three parts
    // leave room for the old block and one twice its size while the text is moved.
    EXPECT_LT(r.max_rss_kib, static_cast<long>(3 * size / 1024 + 32 * 1024));
  }
}

}  // namespace
}  // namespace kalvetta::program_testing
