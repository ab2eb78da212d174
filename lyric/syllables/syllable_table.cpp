/*
 * Builds the syllable table and its hash index at compile time from runs of syllables that share a
 * vowel, and looks vowels up in it. build() walks the runs in order, cuts out each word, pairs it
 * with a view into a pool of padded vowels and enters it in the index. Broken input clears a flag
 * that a static_assert tests. The finished table is copied into a constant that is ready before
 * any code runs, so lookups need no set-up or locking.
 */
#include "lyric/syllables/syllable_table.h"

#include <cstddef>

namespace kalvetta {
namespace {

struct vowel_run {
  std::string_view vowel;
  std::string_view syllables;  // separated by single blanks
};

// Entries with the same vowel stand together; the order of the runs and of
// the syllables within them fixes each syllable's index.
constexpr std::array<vowel_run, 24> runs{{
    {"a",
     "a ba pa ma fa da ta na la ga ka ha zha cha sha za ca sa ya lia jia qia "
     "xia wa gua kua hua zhua shua dia"},
    {"ang",
     "ang bang pang mang fang dang tang nang lang gang kang hang zhang chang "
     "shang rang zang cang sang yang liang jiang qiang xiang wang guang kuang "
     "huang zhuang chuang shuang niang"},
    {"ao",
     "ao bao pao mao dao tao nao lao gao kao hao zhao chao shao rao zao cao "
     "sao yao biao piao miao diao tiao niao liao jiao qiao xiao"},
    {"ai",
     "ai bai pai mai dai tai nai lai gai kai hai zhai chai shai zai cai sai "
     "wai guai kuai huai zhuai chuai shuai"},
    {"an",
     "an ban pan man fan dan tan nan lan gan kan han zhan chan shan ran zan "
     "can san wan duan tuan nuan luan guan kuan huan zhuan chuan shuan ruan "
     "zuan cuan suan"},
    {"o",
     "o bo po mo fo wo duo tuo nuo luo guo kuo huo zhuo chuo shuo ruo zuo cuo "
     "suo"},
    {"ong",
     "ong dong tong nong long gong kong hong zhong chong rong zong cong song "
     "yong jiong qiong xiong"},
    {"ou",
     "ou pou mou fou dou tou lou gou kou hou zhou chou shou rou zou cou sou "
     "you miu diu niu liu jiu qiu xiu"},
    {"e", "e me de te ne le ge ke he zhe che she re ze ce se"},
    {"en",
     "en ben pen men fen nen gen ken hen zhen chen shen ren zen cen sen wen "
     "dun tun lun gun kun hun zhun chun shun run zun cun sun"},
    {"eng",
     "eng beng peng meng feng deng teng neng leng geng keng heng weng zheng "
     "cheng sheng reng zeng ceng seng"},
    {"ei",
     "ei bei pei mei fei dei tei nei lei gei kei hei zhei shei zei wei dui "
     "tui gui kui hui zhui chui shui rui zui cui sui"},
    {"ie", "ye bie pie mie die tie nie lie jie qie xie"},
    {"ue", "yue nue lue jue que xue"},
    {"u", "u bu pu mu fu du tu nu lu gu ku hu zhu chu shu ru zu cu su wu"},
    {"v", "yu nv lv ju qu xu"},
    {"vn", "yun jun qun xun"},
    {"i", "i bi pi mi di ti ni li ji qi xi yi"},
    {"in", "yin bin pin min nin lin jin qin xin"},
    {"ing", "ying bing ping ming ding ting ning ling jing qing xing"},
    {"ir", "zhi chi shi ri"},
    {"iz", "zi ci si"},
    {"er", "er"},
    {"ian",
     "yan bian pian mian dian tian nian lian jian qian xian yuan juan quan "
     "xuan"},
}};

constexpr std::size_t longest_vowel = 3;
// One byte more than the longest vowel, so a zero follows each: "ang", in run 1, takes bytes 4 to
// 6 and byte 7 stays zero.
constexpr std::size_t vowel_slot = longest_vowel + 1;

// Every vowel in a slot of its own, with vowel_slack bytes behind the last.
constexpr auto vowel_pool = [] {
  std::array<char, runs.size() * vowel_slot + vowel_slack> pool{};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    // The second bound keeps an overlong vowel out of the next slot; build() then rejects it.
    for (std::size_t i = 0; i < runs[k].vowel.size() && i < longest_vowel; ++i) {
      pool[k * vowel_slot + i] = runs[k].vowel[i];
    }
  }
  return pool;
}();

// Returns false when the table breaks one of its invariants, which stops the
// build through the static_assert below.
constexpr bool index_entry(syllable_table& t, int i) {
  const std::uint64_t packed = detail::pack_syllable(t.s0[static_cast<std::size_t>(i)]);
  std::size_t slot = detail::slot_of(packed);
  // Linear probing, wrapping from slot 1023 to 0. With 408 entries in 1024 slots there are free
  // ones left, which ends this loop and the one in find_packed.
  while (t.slots[slot] >= 0) {
    if (t.keys[slot] == packed) return false;
    slot = (slot + 1) & detail::slot_mask;
  }
  t.keys[slot] = packed;
  t.slots[slot] = static_cast<std::int16_t>(i);
  return true;
}

// The size limit matters to pack_syllable: six letters fill bytes 0 to 5 and stay clear of the
// length in byte 7.
constexpr bool is_lower_word(std::string_view s, std::size_t max_size) {
  if (s.empty() || s.size() > max_size) return false;
  for (char c : s) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

struct built_table {
  syllable_table table;
  bool valid = true;
};

constexpr built_table build() {
  built_table b;
  // Slots start as zero, which is a valid index; left so, they would all look taken and
  // index_entry would probe without end.
  for (auto& slot : b.table.slots) slot = -1;
  std::size_t i = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const vowel_run& run = runs[k];
    b.valid = b.valid && is_lower_word(run.vowel, longest_vowel);
    // Points into the pool rather than at the literal, which promises no readable bytes beyond its
    // terminator.
    const std::string_view vowel(vowel_pool.data() + k * vowel_slot, run.vowel.size());
    std::string_view rest = run.syllables;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      // For a run's last word `blank` is npos and this takes all that is left. Two blanks in a row
      // give an empty word, which is refused below.
      const std::string_view word = rest.substr(0, blank);
      rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
      // Tested before the writes, since a 409th word would fall outside the arrays.
      if (i == table_size || !is_lower_word(word, detail::longest_syllable))
        return {b.table, false};
      b.table.s0[i] = word;
      b.table.s1[i] = vowel;
      b.valid = b.valid && index_entry(b.table, static_cast<int>(i));
      ++i;
    }
  }
  // Catches too few words; too many have already returned above.
  b.valid = b.valid && i == table_size;
  return b;
}

constexpr built_table built = build();
static_assert(built.valid, "syllable table: wrong count, a bad word or a duplicate");

}  // namespace

namespace detail {
constinit const syllable_table the_table = built.table;
}  // namespace detail

// Searches entry by entry and returns the table's view, not `text`, because only the former has
// the slack behind it. An empty text matches nothing, as no vowel is empty.
std::optional<std::string_view> find_vowel(std::string_view text) {
  for (const std::string_view vowel : fill_table().s1) {
    if (vowel == text) return vowel;
  }
  return std::nullopt;
}

}  // namespace kalvetta
