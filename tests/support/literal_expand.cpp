#include "support/literal_expand.h"

#include <functional>
#include <utility>

namespace bidquill::testing {
namespace {

using NextText = std::function<std::string_view(std::size_t)>;

// Replaces the leftmost occurrence until none is left; `next(k)` gives the text for the k-th
// replacement. Returns false when the cap is reached and the token is still there.
bool RepeatLeftmost(std::string& text, std::string_view token, std::size_t cap,
                    const NextText& next) {
  for (std::size_t k = 0;; ++k) {
    const std::size_t at = text.find(token);
    if (at == std::string::npos) {
      return true;
    }
    if (k == cap) {
      return false;
    }
    text.replace(at, token.size(), next(k));
  }
}

std::string ReplaceEachOnce(const std::string& text, std::string_view token,
                            std::string_view value) {
  std::string out;
  std::size_t done = 0;
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, done)) {
    out += text.substr(done, at - done);
    out += value;
    done = at + token.size();
  }
  return out + text.substr(done);
}

std::optional<std::string> Expand(std::string_view text, const TListing& listing, std::size_t cap,
                                  bool replaceEndlessOnce) {
  std::string body;
  if (listing.UseBackgroundImage) {
    body = "<body background=\"" + listing.BackgroundImage + "\" bgcolor=\"" + listing.BgColorCode +
           "\" text=\"" + listing.TextColorCode + "\" link=\"" + listing.LinkColorCode + "\">";
  } else {
    body = "<body bgcolor=\"" + listing.BgColorCode + "\" text=\"" + listing.TextColorCode +
           "\" link=\"" + listing.LinkColorCode + "\">";
  }
  const std::string image =
      listing.ShowImage ? "<img border=\"0\" src=\"" + listing.ImageUrl + "\">" : std::string();

  struct Pass {
    std::string_view token;
    std::string_view value;  // for every pass but the picture pass
    bool inTurn;
  };
  const Pass passes[] = {
      {"%name%", listing.ItemName, false},
      {"%description%", listing.Description, false},
      {"%shipping%", listing.Shipping, false},
      {"%condition%", listing.Condition, false},
      {"%email%", listing.EMailAddress, false},
      {"%picture%", {}, true},
      {"%auction%", listing.AuctionsUrl, false},
      {"%body%", body, false},
      {"%image%", image, false},
  };

  std::string work(text);
  for (const Pass& pass : passes) {
    const NextText next = [&](std::size_t k) -> std::string_view {
      if (!pass.inTurn) {
        return pass.value;
      }
      return k < listing.PictureLinks.size() ? std::string_view(listing.PictureLinks[k])
                                             : std::string_view();
    };
    const std::string before = replaceEndlessOnce ? work : std::string();
    if (!RepeatLeftmost(work, pass.token, cap, next)) {
      if (!replaceEndlessOnce) {
        return std::nullopt;
      }
      work = ReplaceEachOnce(before, pass.token, pass.value);
    }
  }
  return work;
}

}  // namespace

std::optional<std::string> LiteralExpand(std::string_view text, const TListing& listing,
                                         std::size_t replacementCap) {
  return Expand(text, listing, replacementCap, false);
}

std::string LiteralExpandReplacingEndlessOnce(std::string_view text, const TListing& listing,
                                              std::size_t replacementCap) {
  return *Expand(text, listing, replacementCap, true);
}

}  // namespace bidquill::testing
