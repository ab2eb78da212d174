/*
 * Loads voicebanks from real folders written for each test and checks what load_voicebank takes
 * in, passes over or refuses. The fixture gives each test a temporary folder with an empty "bank"
 * in it; a test writes files there, loads the folder and questions the result. A failed load has a
 * text in problem and no bank, so problem is checked before the bank is used. The tests that take
 * rights away run only off Windows and skip themselves where the user is let in regardless.
 */
#include "app/common/voicebank_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/common/platform.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

class VoicebankFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random number in the name keeps test runs that share the temporary folder apart.
    dir_ = fs::temp_directory_path() /
           ("kalvetta-voicebank-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_ / "bank");
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may have locked files and folders away; each is opened up before
    // the walk would go into it.
    for (fs::recursive_directory_iterator entry(dir_, ignored), end; !ignored && entry != end;
         entry.increment(ignored)) {
      // The rights are added to those already there, and this must happen before increment, which
      // is what opens the folder.
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }
  // Writes `bytes` into the file `name` below the test's folder, making the
  // folders it lies in.
  fs::path write(const fs::path& name, std::string_view bytes) {
    fs::create_directories((dir_ / name).parent_path());
    // Binary mode keeps CR LF as written on every system. The stream is a temporary, so the file
    // is closed before the path is returned and a load sees all its bytes.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  fs::path bank() const { return dir_ / "bank"; }
  fs::path dir_;
};

// Each oto.ini below the folder adds aliases, while presamp.ini and prefix.map count only in the
// voicebank folder itself. The copies in C4 hold different values, so reading them would change
// the answers below.
TEST_F(VoicebankFiles, ReadsEveryOtoAtAnyDepthAndTheFilesOfTheFolderItself) {
  write("bank/oto.ini", "a.wav=- a,0,100\r\n");
  write("bank/C4/oto.ini", "C4/ni.wav=a ni_C4,0\n");
  write("bank/C4/strong/oto.ini", "\xEF\xBB\xBFstrong\\hao.wav=,0\r\n");
  write("bank/presamp.ini", "\xEF\xBB\xBF[VOWEL]\r\na=a=a,ba=100\r\n[ENDTYPE]\r\n%v% R\r\n");
  write("bank/prefix.map", "C4\t\t_C4\n");
  // Read from the voicebank folder only, or not at all.
  write("bank/C4/presamp.ini", "[VOWEL]\ni=i=ni=100\n[REPLACE]\nni=a\n");
  write("bank/C4/prefix.map", "C4\t*\t\n");
#ifndef _WIN32
  // Where names differ in case, only the exact one counts; on Windows the
  // two are one file.
  write("bank/C4/OTO.ini", "u.wav=upper,0\n");
#endif
  write("bank/C4/oto.ini.bak", "u.wav=backup,0\n");
  write("bank/C4/oto.ini.d/oto.txt", "u.wav=text,0\n");
  // A folder that bears the name oto.ini must not be taken for a file or stop the load.
  fs::create_directories(bank() / "empty" / "oto.ini");

  const loaded_voicebank loaded = load_voicebank(bank());
  ASSERT_EQ(loaded.problem, "");
  ASSERT_TRUE(loaded.bank.has_value());
  const voicebank& got = *loaded.bank;
  EXPECT_EQ(got.affix_of_pitch(60), (pitch_affix{"", "_C4"}));
  // "a ni" is found only through the "_C4" suffix of prefix.map, as "a ni_C4". "hao" comes from an
  // empty alias, which falls back to the name of the wav without its folder and ending.
  for (const std::string_view alias : {"- a", "a ni_C4", "a ni", "hao"}) {
    EXPECT_TRUE(got.has_alias(alias)) << alias;
  }
  for (const std::string_view alias : {"upper", "backup", "text", "*hao", "strong\\hao"}) {
    EXPECT_FALSE(got.has_alias(alias)) << alias;
  }
  EXPECT_EQ(got.vowel_of("ba"), std::optional<std::string_view>("a"));
  // The presamp.ini in C4 would give "ni" the vowel i and the replacement a.
  EXPECT_EQ(got.vowel_of("ni"), std::nullopt);
  EXPECT_EQ(got.replacement_of("ni"), std::nullopt);
  EXPECT_EQ(got.end_pattern(), std::optional<std::string_view>("%v% R"));
}

// The only oto.ini lies two folders down and none is in the voicebank folder itself, which is
// enough for a bank; the lookups that depend on presamp.ini then find nothing.
TEST_F(VoicebankFiles, NeedsNoPresampOrPrefixMap) {
  write("bank/sub/deeper/oto.ini", "x.wav=x,0\n");
  const loaded_voicebank loaded = load_voicebank(bank());
  ASSERT_EQ(loaded.problem, "");
  ASSERT_TRUE(loaded.bank.has_value());
  EXPECT_TRUE(loaded.bank->has_alias("x"));
  EXPECT_EQ(loaded.bank->vowel_of("a"), std::nullopt);
  EXPECT_EQ(loaded.bank->end_pattern(), std::nullopt);
}

TEST_F(VoicebankFiles, DoesNotFollowALinkToAFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "links need rights of their own on Windows";
#else
  write("bank/oto.ini", "a.wav=a,0\n");
  write("elsewhere/oto.ini", "o.wav=outside,0\n");
  write("elsewhere/deep/oto.ini", "d.wav=deep outside,0\n");
  fs::create_directory_symlink(dir_ / "elsewhere", bank() / "linked");
  // A link back to the voicebank itself would make a walk that follows
  // links go round forever.
  fs::create_directory_symlink(bank(), bank() / "loop");

  const loaded_voicebank loaded = load_voicebank(bank());
  ASSERT_EQ(loaded.problem, "");
  ASSERT_TRUE(loaded.bank.has_value());
  EXPECT_TRUE(loaded.bank->has_alias("a"));
  EXPECT_FALSE(loaded.bank->has_alias("outside"));
  EXPECT_FALSE(loaded.bank->has_alias("deep outside"));
#endif
}

// A presamp.ini alone does not make a voicebank, and neither does a file that merely resembles an
// oto.ini. The system's wording is taken from error_text, so the expected messages hold whatever
// the platform calls the error.
TEST_F(VoicebankFiles, SaysWhyAFolderGivesNoVoicebank) {
  write("song.ust", "[#0000]\r\n");
  write("no oto/presamp.ini", "[VOWEL]\na=a=a=100\n");
  write("no oto/sub/oto.txt", "a.wav=a,0\n");
  fs::create_directories(dir_ / "empty");
  const std::pair<fs::path, std::string> problems[] = {
      {dir_ / "missing",
       "cannot read " + name_of(dir_ / "missing") + ": " +
           error_text(std::make_error_code(std::errc::no_such_file_or_directory))},
      {dir_ / "song.ust", name_of(dir_ / "song.ust") + " is not a folder"},
      {dir_ / "no oto", "no oto.ini in " + name_of(dir_ / "no oto") + " or any folder below it"},
      {dir_ / "empty", "no oto.ini in " + name_of(dir_ / "empty") + " or any folder below it"},
  };
  for (const auto& [folder, problem] : problems) {
    const loaded_voicebank loaded = load_voicebank(folder);
    EXPECT_EQ(loaded.problem, problem) << name_of(folder);
    EXPECT_FALSE(loaded.bank.has_value()) << name_of(folder);
  }
}

#ifndef _WIN32
// Whether the system keeps this process out of a folder without rights; a
// privileged user is let in anyway.
bool locks_hold(const fs::path& locked) {
  std::error_code error;
  // Opening the folder is the whole probe: the constructor sets error when the system refuses, and
  // the iterator is not used further.
  fs::directory_iterator probe(locked, error);
  return static_cast<bool>(error);
}

TEST_F(VoicebankFiles, PassesOverAFolderItMayNotOpen) {
  write("bank/oto.ini", "a.wav=a,0\n");
  write("bank/locked/oto.ini", "l.wav=locked,0\n");
  // The rights go only after the oto.ini inside has been written; TearDown gives them back so that
  // the folder can be deleted.
  fs::permissions(bank() / "locked", fs::perms::none);
  if (!locks_hold(bank() / "locked")) GTEST_SKIP() << "this user may open any folder";
  const loaded_voicebank loaded = load_voicebank(bank());
  ASSERT_EQ(loaded.problem, "");
  EXPECT_TRUE(loaded.bank->has_alias("a"));
  EXPECT_FALSE(loaded.bank->has_alias("locked"));
  // A locked subfolder costs only its own aliases: the load succeeds and one notice counts what
  // was passed over.
  EXPECT_EQ(loaded.notices,
            std::vector<std::string>{"passed over 1 folder or oto.ini in " + name_of(bank()) +
                                     " that could not be read or lies more than "
                                     "16 folders deep"});
}

// Unlike a locked subfolder, an oto.ini that is found but refused fails the whole load, even with
// a readable one beside it. So does a voicebank folder that cannot be opened.
TEST_F(VoicebankFiles, SaysWhichFileOrFolderCannotBeRead) {
  write("bank/oto.ini", "a.wav=a,0\n");
  const fs::path oto = write("bank/sub/oto.ini", "b.wav=b,0\n");
  fs::permissions(oto, fs::perms::none);
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::none);
  // The probe uses a folder outside the bank to learn whether this user is bound by rights at all,
  // since the file's lock would mean nothing otherwise.
  if (!locks_hold(dir_ / "locked")) GTEST_SKIP() << "this user may read any file";
  const std::string denied = error_text(std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(load_voicebank(bank()).problem, "cannot read " + name_of(oto) + ": " + denied);
  EXPECT_EQ(load_voicebank(dir_ / "locked").problem,
            "cannot read " + name_of(dir_ / "locked") + ": " + denied);
}
#endif

}  // namespace
}  // namespace kalvetta
