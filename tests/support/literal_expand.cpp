#include "support/literal_expand.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace bidquill::testing {
namespace {

using NextText = std::function<std::string_view(std::size_t)>;

// Replaces the leftmost occurrence until none is left; `next(k)` gives the text for the k-th
// replacement. Returns false when the cap is reached and the token is still there. `largest`
// grows to the largest size the text had.
bool RepeatLeftmost(std::string& text, std::string_view token, std::size_t cap,
                    const NextText& next, std::size_t& largest, std::size_t limit) {
  // Nothing before the last replacement changed, and no occurrence started there; so the
  // leftmost occurrence starts no earlier than a token's length before that replacement.
  std::size_t from = 0;
  for (std::size_t k = 0;; ++k) {
    const std::size_t at = text.find(token, from);
    if (at == std::string::npos) {
      return true;
    }
    if (k == cap) {
      return false;
    }
    text.replace(at, token.size(), next(k));
    from = at >= token.size() - 1 ? at - (token.size() - 1) : 0;
    largest = std::max(largest, text.size());
    if (largest > limit) {
      return true;  // the rest cannot change the verdict, and might take forever
    }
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

// `largest`, when given, is set to the largest size the text had after a step that counts: a
// replacement of a pass that ends or of a pass done as one sweep (0 when there was none). Once
// it passes `limit`, the expansion stops early with a page that does not matter.
std::optional<std::string> Expand(std::string_view text, const TListing& listing, std::size_t cap,
                                  bool replaceEndlessOnce, std::size_t* largest = nullptr,
                                  std::size_t limit = std::string::npos) {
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
  std::size_t largestSoFar = 0;
  for (const Pass& pass : passes) {
    const NextText next = [&](std::size_t k) -> std::string_view {
      if (!pass.inTurn) {
        return pass.value;
      }
      return k < listing.PictureLinks.size() ? std::string_view(listing.PictureLinks[k])
                                             : std::string_view();
    };
    const std::string before = replaceEndlessOnce ? work : std::string();
    std::size_t largestInPass = 0;
    if (RepeatLeftmost(work, pass.token, cap, next, largestInPass, limit)) {
      largestSoFar = std::max(largestSoFar, largestInPass);
      if (largestSoFar > limit) {
        break;
      }
    } else {
      if (!replaceEndlessOnce) {
        return std::nullopt;
      }
      // Every step of the sweep changes the size by the same amount, so the largest text is
      // after its first step or after its last.
      work = ReplaceEachOnce(before, pass.token, pass.value);
      largestSoFar = std::max(
          {largestSoFar, work.size(), before.size() + pass.value.size() - pass.token.size()});
    }
  }
  if (largest != nullptr) {
    *largest = largestSoFar;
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

std::optional<std::string> LiteralExpandWithin(std::string_view text, const TListing& listing,
                                               std::size_t replacementCap,
                                               std::size_t maxPageSize) {
  std::size_t largest = 0;
  std::optional<std::string> page =
      Expand(text, listing, replacementCap, true, &largest, maxPageSize);
  if (largest > maxPageSize) {
    return std::nullopt;
  }
  return page;
}

}  // namespace bidquill::testing
