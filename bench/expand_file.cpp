// expand_file TEMPLATE OUT: builds a page the way "Build Page" does, with a fixed demo listing:
// reads TEMPLATE with the program's own template reader (line breaks made CR LF), expands it and
// saves the page to OUT with the program's own page writer. Used to time the whole process
// against other tools (for example sed with nine substitutions).

#include <cstdio>
#include <exception>
#include <string>

#include "bench/demo_listing.h"
#include "bench/program_options.h"
#include "engine/template.h"
#include "files/page_file.h"
#include "files/template_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: expand_file TEMPLATE OUT\n");
    return 2;
  }
  try {
    const std::string text = bidquill::ReadTemplateFile(argv[1]);
    const std::string page = bidquill::ExpandTemplate(text, bidquill::bench::DemoListing(),
                                                      bidquill::bench::AsTheProgramExpands());
    bidquill::WritePageFile(argv[2], page);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "expand_file: %s\n", error.what());
    return 1;
  }
  return 0;
}
