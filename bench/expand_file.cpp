// expand_file TEMPLATE OUT: reads TEMPLATE, expands it with a fixed demo listing and writes the
// page to OUT, so that the whole process can be timed against other tools (for example sed with
// nine substitutions). The template's bytes are taken as they are: line breaks are not changed.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/demo_listing.h"
#include "pagegen/template.h"

namespace {

int Fail(const char* what, const char* path) {
  std::fprintf(stderr, "expand_file: cannot %s %s: %s\n", what, path, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: expand_file TEMPLATE OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    return Fail("open", argv[1]);
  }
  std::string text;
  if (std::fseek(in, 0, SEEK_END) == 0) {
    if (const long size = std::ftell(in); size > 0) {
      text.reserve(static_cast<std::size_t>(size));
    }
    std::rewind(in);
  }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    text.append(buffer, got);
  }
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  if (readFailed) {
    return Fail("read", argv[1]);
  }

  const std::string page = bidquill::ExpandTemplate(text, bidquill::bench::DemoListing());

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    return Fail("create", argv[2]);
  }
  const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  if (std::fclose(out) != 0 || !written) {
    return Fail("write", argv[2]);
  }
  return 0;
}
