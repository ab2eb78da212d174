/*
 * Finds the cheapest way to cut a run of characters into dictionary words, and reads each
 * character as its word does. Simplifying is a separate step that rewrites the caller's numbers in
 * place. The split goes left to right, keeping for each place in the run the cheapest last word
 * that ends there, then follows those words back from the end to give out readings. Costs are
 * logarithms, so the least sum is the highest product of probabilities.
 */
#include "lyric/reading/word_split.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "lyric/reading/pinyin_dictionary_data.h"

namespace kalvetta {
namespace {

using detail::longest_word;
using detail::the_pinyin_dictionary;

std::uint64_t key_of(std::span<const std::uint16_t> codes) {
  std::uint64_t key = 0;
  // Codes fill the key from the top, so {5, 9} gives 0x0005000900000000.
  for (std::size_t i = 0; i < longest_word; ++i)
    key = key << 16 | (i < codes.size() ? codes[i] : 0u);
  return key;
}

// The place of `key` in the sorted `keys`, or nothing.
std::optional<std::size_t> find_key(std::span<const std::uint64_t> keys, std::uint64_t key) {
  const auto found = std::lower_bound(keys.begin(), keys.end(), key);
  if (found == keys.end() || *found != key) return std::nullopt;
  return static_cast<std::size_t>(found - keys.begin());
}

bool has_reading(std::uint16_t code) {
  // The test for 0 comes first, since code - 1u would otherwise wrap to an index far outside the
  // table.
  return code != 0 && the_pinyin_dictionary.char_readings[code - 1u] != detail::no_reading;
}

std::string_view reading_text(std::uint16_t reading) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  const std::size_t begin = d.reading_offsets[reading];
  return d.reading_pool.substr(begin, d.reading_offsets[reading + 1u] - begin);
}

// Replaces the longest converted phrase starting at codes[start] and
// returns its length, or 0 when none starts there.
std::size_t simplify_phrase(std::span<std::uint16_t> codes, std::size_t start) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  const std::size_t most = std::min(longest_word, codes.size() - start);
  for (std::size_t length = most; length >= 2; --length) {
    const auto found = find_key(d.phrase_keys, key_of(codes.subspan(start, length)));
    if (!found) continue;
    const std::uint64_t made = d.phrase_chars[*found];
    for (std::size_t i = 0; i < length; ++i) {
      // The first character is in the top 16 bits, so i = 0 shifts by 48 and i = 1 by 32. The
      // values are already numbers plus one and are stored as they are.
      codes[start + i] = static_cast<std::uint16_t>(made >> (16 * (longest_word - 1 - i)));
    }
    return length;
  }
  return 0;
}

// The best way found to read the characters before a place in the run.
struct step {
  // The highest value marks a place not reached yet.
  std::uint32_t cost = std::numeric_limits<std::uint32_t>::max();
  std::size_t start = 0;            // of the last word
  std::optional<std::size_t> word;  // its place in word_keys; none for one character
};

void assign_word(std::span<const std::uint16_t> codes, const step& s, std::size_t end,
                 std::span<std::optional<std::string_view>> readings) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  std::optional<std::size_t> respelled;
  if (s.word) {
    const auto found =
        std::lower_bound(d.respelled_words.begin(), d.respelled_words.end(), *s.word);
    if (found != d.respelled_words.end() && *found == *s.word) {
      respelled = static_cast<std::size_t>(found - d.respelled_words.begin());
    }
  }
  for (std::size_t i = s.start; i < end; ++i) {
    if (!has_reading(codes[i])) continue;
    // A respelled word has four readings whatever its length, so the second character of respelled
    // word 3 takes reading 3 * 4 + 1 = 13.
    readings[i] =
        reading_text(respelled ? d.respelled_readings[*respelled * longest_word + i - s.start]
                               : d.char_readings[codes[i] - 1u]);
  }
}

}  // namespace

void simplify(std::span<std::uint16_t> codes, bool traditional) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  for (std::size_t i = 0; i < codes.size();) {
    if (traditional) {
      if (const std::size_t length = simplify_phrase(codes, i)) {
        i += length;
        continue;
      }
    }
    const std::uint16_t code = codes[i];
    if (code != 0 && (traditional || d.char_scripts[code - 1u] == detail::script_traditional)) {
      // Unlike phrase_chars, simplified_chars holds plain numbers, so the one is added back.
      codes[i] = static_cast<std::uint16_t>(d.simplified_chars[code - 1u] + 1u);
    }
    ++i;
  }
}

std::vector<std::optional<std::string_view>> split_into_words(
    std::span<const std::uint16_t> codes) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  std::vector<step> best(codes.size() + 1);
  best[0].cost = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint32_t before = best[i].cost;
    const auto offer = [&](std::size_t end, std::uint32_t cost, std::optional<std::size_t> word) {
      // On a tie the earlier offer stays, which is the one with the longer last word.
      if (before + cost < best[end].cost) best[end] = {before + cost, i, word};
    };
    if (!has_reading(codes[i])) {
      // A character without a reading is a free step of its own, so that the places after it can
      // still be reached.
      offer(i + 1, 0, std::nullopt);
      continue;
    }
    offer(i + 1, d.char_costs[codes[i] - 1u], std::nullopt);
    for (std::size_t length = 2; length <= longest_word && i + length <= codes.size(); ++length) {
      if (!has_reading(codes[i + length - 1])) break;
      if (const auto word = find_key(d.word_keys, key_of(codes.subspan(i, length)))) {
        // If two characters cost 40 and 50 alone and their word 70, the word's 70 beats 90 and
        // best[i + 2] starts at i.
        offer(i + length, d.word_costs[*word], word);
      }
    }
  }
  std::vector<std::optional<std::string_view>> readings(codes.size());
  // Each start lies before its end, so this reaches 0; an empty run skips it.
  for (std::size_t end = codes.size(); end > 0; end = best[end].start) {
    assign_word(codes, best[end], end, readings);
  }
  return readings;
}

}  // namespace kalvetta
