#include "pagegen/template.h"

#include <optional>

#include "pagegen/token_pass.h"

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

}  // namespace

std::string ExpandTemplate(std::string_view text, const TListing& listing) {
  // The work text stays a view of the template until a pass changes something.
  std::string work;
  std::string_view current = text;
  bool changed = false;
  const auto apply = [&](std::optional<std::string> result) {
    if (result) {
      work = std::move(*result);
      current = work;
      changed = true;
    }
  };

  apply(ReplaceTokenEverywhere(current, "%name%", listing.ItemName));
  apply(ReplaceTokenEverywhere(current, "%description%", listing.Description));
  apply(ReplaceTokenEverywhere(current, "%shipping%", listing.Shipping));
  apply(ReplaceTokenEverywhere(current, "%condition%", listing.Condition));
  apply(ReplaceTokenEverywhere(current, "%email%", listing.EMailAddress));
  apply(ReplaceTokenInTurn(current, "%picture%", listing.PictureLinks));
  apply(ReplaceTokenEverywhere(current, "%auction%", listing.AuctionsUrl));
  apply(ReplaceTokenEverywhere(current, "%body%", BodyTag(listing)));
  apply(ReplaceTokenEverywhere(current, "%image%", ImageTag(listing)));
  return changed ? std::move(work) : std::string(text);
}

}  // namespace bidquill
