/*
 * Lets two engines with the same names live in one program: the constructor copies the listing
 * into the earlier engine's record, and Expand hands that record to the earlier ExpandTemplate on
 * each call.
 */
#include "bench/earlier_engine.h"

#include <stdexcept>
#include <string>
#include <vector>

// The earlier engine's header, its namespace renamed as its library was compiled.
#define bidquill bidquill_at_92c49c8
#include "pagegen/template.h"
#undef bidquill

namespace bidquill::bench {

// Defined here so that the renamed namespace stays out of the header.
struct EarlierEngine::Listing {
  bidquill_at_92c49c8::TListing record;
};

EarlierEngine::EarlierEngine(const TListing& listing) {
  // The two TListing types are unrelated to the compiler, so each field is copied by name.
  bidquill_at_92c49c8::TListing earlier;
  earlier.ItemName = listing.ItemName;
  earlier.Description = listing.Description;
  earlier.Shipping = listing.Shipping;
  earlier.Condition = listing.Condition;
  earlier.EMailAddress = listing.EMailAddress;
  earlier.PictureLinks = listing.PictureLinks;
  earlier.AuctionsUrl = listing.AuctionsUrl;
  earlier.BgColorCode = listing.BgColorCode;
  earlier.TextColorCode = listing.TextColorCode;
  earlier.LinkColorCode = listing.LinkColorCode;
  earlier.UseBackgroundImage = listing.UseBackgroundImage;
  earlier.BackgroundImage = listing.BackgroundImage;
  earlier.ShowImage = listing.ShowImage;
  earlier.ImageUrl = listing.ImageUrl;
  earlier.TemplatePath = listing.TemplatePath;
  listing_ = std::make_unique<const Listing>(Listing{std::move(earlier)});
}

// Must stand where Listing is complete, because unique_ptr deletes it here.
EarlierEngine::~EarlierEngine() = default;

std::string EarlierEngine::Expand(std::string_view text) const {
  return bidquill_at_92c49c8::ExpandTemplate(text, listing_->record);
}

}  // namespace bidquill::bench
