#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bidquill {

// The values one listing page is made from. Texts are 8-bit strings in the system code page,
// taken exactly as the seller typed them; nothing is trimmed, escaped or validated.
struct TListing {
  std::string ItemName;
  std::string Description;  // line breaks are CR LF pairs
  std::string Shipping;
  std::string Condition;
  std::string EMailAddress;
  std::vector<std::string> PictureLinks;
  std::string AuctionsUrl;
  std::string BgColorCode;
  std::string TextColorCode;
  std::string LinkColorCode;
  bool UseBackgroundImage = false;
  std::string BackgroundImage;
  bool ShowImage = false;
  std::string ImageUrl;
  std::string TemplatePath;
};

// Converts a colour reference (red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored)
// to an HTML colour code: "#" and six upper-case hexadecimal digits.
std::string ColorToHtml(std::uint32_t color);

}  // namespace bidquill
