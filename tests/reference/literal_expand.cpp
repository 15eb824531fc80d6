#include "reference/literal_expand.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace bidquill::testing {
namespace {

// The text being expanded and, when followed, the origin of each of its bytes and the places
// where empty text was put in.
struct Work {
  std::string text;
  std::vector<Origin> origins;
  bool followed = false;
  std::vector<EmptySpot> spots;

  void Replace(std::size_t at, std::size_t count, std::string_view value, Origin origin) {
    text.replace(at, count, value);
    if (followed) {
      origins.erase(origins.begin() + static_cast<std::ptrdiff_t>(at),
                    origins.begin() + static_cast<std::ptrdiff_t>(at + count));
      origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(at), value.size(), origin);
      // A spot inside the replaced bytes goes with them; those after them move.
      std::vector<EmptySpot> moved;
      for (const EmptySpot& spot : spots) {
        if (spot.at <= at) {
          moved.push_back(spot);
        }
      }
      if (value.empty()) {
        moved.push_back({at, origin});
      }
      for (const EmptySpot& spot : spots) {
        if (spot.at >= at + count) {
          moved.push_back({spot.at - count + value.size(), spot.origin});
        }
      }
      spots = std::move(moved);
    }
  }
};

struct Pass {
  std::string_view token;
  std::string_view value;  // for every pass but the picture pass
  PageSource source;
  bool inTurn;

  std::string_view Value(const TListing& listing, std::size_t k) const {
    if (!inTurn) {
      return value;
    }
    return k < listing.PictureLinks.size() ? std::string_view(listing.PictureLinks[k])
                                           : std::string_view();
  }

  Origin OriginOf(std::size_t k) const { return inTurn ? Origin{source, k} : Origin{source}; }
};

// Replaces the leftmost occurrence until none is left. Returns false when the cap is reached and
// the token is still there. `largest` grows to the largest size the text had.
bool RepeatLeftmost(Work& work, const Pass& pass, const TListing& listing, std::size_t cap,
                    std::size_t& largest, std::size_t limit, bool searchFromStart,
                    std::size_t& replaced) {
  // Nothing before the last replacement changed, and no occurrence started there; so the
  // leftmost occurrence starts no earlier than a token's length before that replacement. The
  // search may start there, or, as the procedure is written, at the beginning.
  std::size_t from = 0;
  for (std::size_t k = 0;; ++k) {
    if (searchFromStart) {
      from = 0;
    }
    const std::size_t at = work.text.find(pass.token, from);
    if (at == std::string::npos) {
      replaced = k;
      return true;
    }
    if (k == cap) {
      return false;
    }
    work.Replace(at, pass.token.size(), pass.Value(listing, k), pass.OriginOf(k));
    from = at >= pass.token.size() - 1 ? at - (pass.token.size() - 1) : 0;
    largest = std::max(largest, work.text.size());
    if (largest > limit) {
      return true;  // the rest cannot change the verdict, and might take forever
    }
  }
}

// One left-to-right sweep over the text the pass received: each occurrence found without overlap
// is replaced once, and the inserted text is not searched again.
Work ReplaceEachOnce(const Work& work, const Pass& pass) {
  Work out = work;
  // The replacements so far: each moved the occurrences ahead by the same amount.
  std::size_t replaced = 0;
  for (std::size_t at = work.text.find(pass.token); at != std::string::npos;
       at = work.text.find(pass.token, at + pass.token.size())) {
    out.Replace(at + replaced * pass.value.size() - replaced * pass.token.size(), pass.token.size(),
                pass.value, pass.OriginOf(0));
    ++replaced;
  }
  return out;
}

struct Settings {
  std::size_t cap;
  bool replaceEndlessOnce;
  std::size_t limit = std::string::npos;  // once a step passes it, the page no longer matters
  bool followOrigins = false;
  bool searchFromStart = false;
};

struct Result {
  std::optional<Work> work;  // nothing when a pass reached the cap and is not done once
  // The largest size the text had after a step that counts: a replacement of a pass that ends
  // or of a pass done as one sweep (0 when there was none).
  std::size_t largest = 0;
  std::size_t picturesFilled = 0;  // the replacements of the picture pass
};

Result Expand(std::string_view text, const TListing& listing, const Settings& settings) {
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

  const Pass passes[] = {
      {"%name%", listing.ItemName, PageSource::kItemName, false},
      {"%description%", listing.Description, PageSource::kDescription, false},
      {"%shipping%", listing.Shipping, PageSource::kShipping, false},
      {"%condition%", listing.Condition, PageSource::kCondition, false},
      {"%email%", listing.EMailAddress, PageSource::kEMailAddress, false},
      {"%picture%", {}, PageSource::kPictureLink, true},
      {"%auction%", listing.AuctionsUrl, PageSource::kAuctionsUrl, false},
      {"%body%", body, PageSource::kBodyTag, false},
      {"%image%", image, PageSource::kImageTag, false},
  };

  Result result;
  Work work{std::string(text), {}, settings.followOrigins, {}};
  if (work.followed) {
    work.origins.assign(text.size(), Origin{});
  }
  for (const Pass& pass : passes) {
    const Work before = settings.replaceEndlessOnce ? work : Work{};
    std::size_t largestInPass = 0;
    std::size_t replaced = 0;
    if (RepeatLeftmost(work, pass, listing, settings.cap, largestInPass, settings.limit,
                       settings.searchFromStart, replaced)) {
      if (pass.inTurn) {
        result.picturesFilled = replaced;
      }
      result.largest = std::max(result.largest, largestInPass);
      if (result.largest > settings.limit) {
        break;
      }
    } else {
      if (!settings.replaceEndlessOnce) {
        return result;
      }
      // Every step of the sweep changes the size by the same amount, so the largest text is
      // after its first step or after its last.
      work = ReplaceEachOnce(before, pass);
      result.largest = std::max({result.largest, work.text.size(),
                                 before.text.size() + pass.value.size() - pass.token.size()});
    }
  }
  result.work = std::move(work);
  return result;
}

}  // namespace

std::optional<std::string> LiteralExpand(std::string_view text, const TListing& listing,
                                         std::size_t replacementCap) {
  Result result = Expand(text, listing, {replacementCap, false});
  if (!result.work) {
    return std::nullopt;
  }
  return std::move(result.work->text);
}

std::optional<std::string> LiteralExpandSearchingFromStart(std::string_view text,
                                                           const TListing& listing,
                                                           std::size_t replacementCap) {
  Result result = Expand(text, listing, {replacementCap, false, std::string::npos, false, true});
  if (!result.work) {
    return std::nullopt;
  }
  return std::move(result.work->text);
}

std::string LiteralExpandReplacingEndlessOnce(std::string_view text, const TListing& listing,
                                              std::size_t replacementCap) {
  return std::move(Expand(text, listing, {replacementCap, true}).work->text);
}

std::optional<std::string> LiteralExpandWithin(std::string_view text, const TListing& listing,
                                               std::size_t replacementCap,
                                               std::size_t maxPageSize) {
  Result result = Expand(text, listing, {replacementCap, true, maxPageSize});
  if (result.largest > maxPageSize) {
    return std::nullopt;
  }
  return std::move(result.work->text);
}

LiteralPage LiteralExpandWithOrigins(std::string_view text, const TListing& listing,
                                     std::size_t replacementCap) {
  Result result = Expand(text, listing, {replacementCap, true, std::string::npos, true});
  LiteralPage page{
      std::move(result.work->text), {}, std::move(result.work->spots), result.picturesFilled};
  const std::vector<Origin>& origins = result.work->origins;
  for (std::size_t at = 0; at < origins.size(); ++at) {
    if (at == 0 || origins[at] != origins[at - 1]) {
      page.origins.push_back({at, origins[at]});
    }
  }
  return page;
}

}  // namespace bidquill::testing
