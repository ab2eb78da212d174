/*
 * Tests a name's ending and swaps it: the last four bytes go, then underscore, form and ending
 * follow.
 */
#include "app/kalvetta/output_name.h"

namespace kalvetta {

bool is_ust_name(std::string_view arg) { return arg.size() > 3 && arg.ends_with(".ust"); }

std::string make_output_name(std::string_view path, std::string_view form) {
  std::string name(path.substr(0, path.size() - 4));
  name.append("_").append(form).append(".ust");
  return name;
}

}  // namespace kalvetta
