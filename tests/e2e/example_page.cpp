// Builds the page of a template with a listing filled in as a seller would fill it, by the same
// run as "Build Page" (the page is saved as "lotvane.html" in the given folder), then checks it
// with the origins of its expansion and prints the findings.
// Usage: example_page <template> <output folder> <image address> <picture address>
// Exit status: 0 when the check finds nothing, 1 when it finds something, 2 when the build fails.
#include <cstdio>
#include <exception>
#include <string>

#include "check/page_check.h"
#include "run/page_build.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs(
        "usage: example_page <template> <output folder> <image address> "
        "<picture address>\n",
        stderr);
    return 2;
  }
  bidquill::TListing listing;
  listing.ItemName = "Brass desk lamp";
  listing.Description = "Solid brass, green glass shade.\r\nRewired, works well.";
  listing.Shipping = "Insured parcel, 12.50 EUR";
  listing.Condition = "Used, very good";
  listing.EMailAddress = "seller@example.com";
  listing.PictureLinks = {argv[4], argv[4], argv[4]};
  listing.AuctionsUrl = "https://auctions.example.com/seller";
  listing.BgColorCode = bidquill::ColorToHtml(0xCC6633);  // red 0x33, green 0x66, blue 0xCC
  listing.TextColorCode = "#000000";
  listing.LinkColorCode = "#0000C0";
  listing.ShowImage = true;
  listing.ImageUrl = argv[3];
  listing.TemplatePath = argv[1];

  bidquill::PageTrace trace;
  std::string built;
  try {
    bidquill::BuildPageInFolder(
        listing, [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); },
        [&built](const std::string& page) { built = page; }, argv[2], {}, {}, &trace);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  if (built.empty()) {
    return 2;
  }
  const auto findings = bidquill::CheckPage(built, listing, trace, [](const std::string& name) {
    return name == bidquill::kUtf8 || name == bidquill::kWindows1252;
  });
  for (const bidquill::Finding& finding : findings) {
    std::printf("%s\n", bidquill::CompilerStyleLine("lotvane.html", finding).c_str());
  }
  return findings.empty() ? 0 : 1;
}
