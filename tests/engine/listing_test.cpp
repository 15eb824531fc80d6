#include <gtest/gtest.h>

#include "engine/listing.h"

namespace bidquill {
namespace {

TEST(ColorToHtml, WritesRedGreenBlueAsUpperCaseHex) {
  struct Case {
    std::uint32_t color;
    const char* code;
  };
  const Case cases[] = {
      {0x0000FFu, "#FF0000"},    // red in the low byte
      {0x804020u, "#204080"},    // red 32, green 64, blue 128
      {0xFFFFFFu, "#FFFFFF"},    // white
      {0x000000u, "#000000"},    // black
      {0x0A0B0Cu, "#0C0B0A"},    // single digits are zero-padded, letters upper case
      {0xFF123456u, "#563412"},  // the top byte is ignored
      {0x80FFFFFFu, "#FFFFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToHtml(c.color), c.code) << std::hex << c.color;
  }
}

TEST(TListing, StartsWithEmptyTextsAndSwitchesOff) {
  const TListing listing;
  EXPECT_TRUE(listing.BgColorCode.empty());
  EXPECT_TRUE(listing.TextColorCode.empty());
  EXPECT_TRUE(listing.LinkColorCode.empty());
  EXPECT_TRUE(listing.PictureLinks.empty());
  EXPECT_FALSE(listing.UseBackgroundImage);
  EXPECT_FALSE(listing.ShowImage);
}

}  // namespace
}  // namespace bidquill
