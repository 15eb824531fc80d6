/*
 * Turns a listing into the texts the token passes insert: tags built here, the other fields viewed
 * in place, so the listing must outlive the object. The values are then checked for what could
 * keep a pass going forever.
 */
#include "engine/pass_values.h"

#include "engine/token_search.h"

namespace bidquill {
namespace {

std::string BodyTag(const TListing& listing) {
  std::string tag = listing.UseBackgroundImage
                        ? "<body background=\"" + listing.BackgroundImage + "\" bgcolor=\""
                        : std::string("<body bgcolor=\"");
  tag += listing.BgColorCode;
  tag += "\" text=\"";
  tag += listing.TextColorCode;
  tag += "\" link=\"";
  tag += listing.LinkColorCode;
  tag += "\">";
  return tag;
}

std::string ImageTag(const TListing& listing) {
  return listing.ShowImage ? "<img border=\"0\" src=\"" + listing.ImageUrl + "\">" : std::string();
}

// Any two "%" count, token or not: "5% to 10%" gives true, "5% off" gives false.
bool HoldsTwoPercents(std::string_view value) {
  const std::size_t first = tokens::FindPercent(value, 0);
  return first != tokens::kNotFound && tokens::FindPercent(value, first + 1) != tokens::kNotFound;
}

}  // namespace

// values_ holds views of body_ and image_, so those two must stay declared before it in the class.
PassValues::PassValues(const TListing& listing)
    : links_(listing.PictureLinks),
      body_(BodyTag(listing)),
      image_(ImageTag(listing)),
      values_{listing.ItemName,
              listing.Description,
              listing.Shipping,
              listing.Condition,
              listing.EMailAddress,
              {},
              listing.AuctionsUrl,
              body_,
              image_} {
  for (std::size_t pass = 0; pass < tokens::kPasses; ++pass) {
    mayBeEndless_[pass] = pass != tokens::kPicturePass && HoldsTwoPercents(values_[pass]);
  }
}

}  // namespace bidquill
