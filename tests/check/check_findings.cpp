// The page check's side of the differential test against parse5 (tests/reference/parse5): reads
// snippets from standard input, each as its length in bytes on a line of its own followed by its
// bytes, checks each as a page on its own and prints one line for it: the markup findings of the
// active-content and insecure-resource rules as "rule element attribute" (the attribute empty
// for the element itself), separated by tabs.

#include <iostream>
#include <string>

#include "check/page_check.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string lengthLine;
  while (std::getline(std::cin, lengthLine)) {
    std::string snippet(std::stoul(lengthLine), '\0');
    std::cin.read(snippet.data(), static_cast<std::streamsize>(snippet.size()));
    const auto findings = bidquill::CheckPage(snippet, {}, {}, [](const std::string& name) {
      return name == bidquill::kUtf8 || name == bidquill::kWindows1252;
    });
    std::string line;
    for (const bidquill::Finding& finding : findings) {
      if (finding.rule != "active-content" && finding.rule != "insecure-resource") {
        continue;
      }
      line.append(line.empty() ? "" : "\t")
          .append(finding.rule)
          .append(" ")
          .append(finding.element)
          .append(" ")
          .append(finding.attribute);
    }
    std::cout << line << '\n';
  }
  return 0;
}
