#include "app/run.h"

#include <exception>
#include <memory>

#include "app/console.h"
#include "app/convert_file.h"
#include "app/output_name.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  write_greeting(out);
  const auto ratio = read_ratio(in, out);
  if (!ratio) {
    err << "kalvetta: no volume ratio was entered, so nothing was converted\n";
    return 1;
  }
  vcv_state state;
  state.rate = *ratio;
  std::unique_ptr<stream_converter> converter;
  std::unique_ptr<write_behind_file> file;
  try {
    converter = std::make_unique<stream_converter>();
    file = std::make_unique<write_behind_file>();
  } catch (const std::exception& error) {
    err << "kalvetta: cannot convert any file: " << exception_text(error) << '\n';
    return 1;
  }
  int status = 0;
  for (const std::string& arg : args) {
    if (!is_ust_name(arg)) {
      out << arg << " is not a ust file.\n";
      out.flush();
      continue;
    }
    if (!convert_file(*converter, *file, state, arg, make_output_name(arg), err)) status = 1;
  }
  return status;
}

}  // namespace kalvetta
