#include "engine/template.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/origin_runs.h"
#include "engine/page_size.h"
#include "engine/token_pass.h"
#include "engine/token_search.h"
#include "engine/token_table.h"

namespace bidquill {
namespace {

using tokens::FindPercent;
using tokens::kLongestWord;
using tokens::kNotFound;
using tokens::kPasses;
using tokens::kPicturePass;
using tokens::kShortestToken;
using tokens::kTokens;
using tokens::TokensIn;

// The most bytes looked at or copied between two checks for a stop request.
constexpr std::size_t kPart = std::size_t{1} << 22;

// The field whose value a pass inserts: the fields follow the template in the passes' order.
constexpr PageSource SourceOf(std::size_t pass) {
  return static_cast<PageSource>(pass + 1);
}

static_assert(SourceOf(tokens::PassOf("%name%")) == PageSource::kItemName &&
              SourceOf(tokens::PassOf("%description%")) == PageSource::kDescription &&
              SourceOf(tokens::PassOf("%shipping%")) == PageSource::kShipping &&
              SourceOf(tokens::PassOf("%condition%")) == PageSource::kCondition &&
              SourceOf(tokens::PassOf("%email%")) == PageSource::kEMailAddress &&
              SourceOf(tokens::PassOf("%picture%")) == PageSource::kPictureLink &&
              SourceOf(tokens::PassOf("%auction%")) == PageSource::kAuctionsUrl &&
              SourceOf(tokens::PassOf("%body%")) == PageSource::kBodyTag &&
              SourceOf(tokens::PassOf("%image%")) == PageSource::kImageTag);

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

// A part of the template that some pass may change.
//
// A run of more than kLongestWord bytes without "%" is never part of a token: a token holds "%"
// only at its two ends, so it would have to contain the whole run between them. No pass changes
// such a run, so the runs cut the template into islands around its clusters of "%" that change
// independently of each other: an occurrence, its replacement and the occurrences formed with it
// never reach past the runs on either side. Only islands that hold a token are kept; the rest of
// the template goes into the page as it is.
struct Island {
  std::size_t begin;  // where it is in the template
  std::size_t end;
  std::string text;  // as the passes so far have left it
  std::string next;  // the current pass's result
  unsigned tokens;   // the passes whose token `text` holds, one bit each
  bool changed;      // whether `next` holds this pass's result
  // Where the bytes of `text` and `next` came from, and where empty text was put in, when that is
  // asked for.
  std::vector<OriginRun> origins;
  std::vector<OriginRun> nextOrigins;
  std::vector<EmptySpot> spots;
  std::vector<EmptySpot> nextSpots;
};

// Runs the nine passes one after the other over the islands of a template, then puts the page
// together.
class Expansion {
 public:
  Expansion(std::string_view text, const TListing& listing, const ExpandOptions& options)
      : text_(text),
        links_(listing.PictureLinks),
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
                image_},
        pageSize_(text.size(), std::min<std::size_t>(options.maxPageSize,
                                                     std::numeric_limits<std::uint32_t>::max())),
        control_(options.stop, options.progress, text.size()),
        pass_(pageSize_, control_),
        statistics_(options.statistics),
        origins_(options.origins),
        spots_(options.emptySpots),
        picturesFilled_(options.picturesFilled),
        reserve_(options.reserve),
        followed_(origins_ != nullptr || spots_ != nullptr) {}

  std::string Run() {
    try {
      FindIslands();
      for (std::size_t pass = 0; pass < kPasses; ++pass) {
        if (RunPass(pass)) {
          textWritten_ += pageSize_.size();
        }
      }
      std::string page = Assemble();
      ReportOrigins();
      control_.Finish();
      ReportStatistics();
      return page;
    } catch (...) {
      ReportStatistics();
      throw;
    }
  }

 private:
  void FindIslands() {
    control_.SetSpan(0, 0);
    std::size_t first = FindPercent(text_, 0);
    while (first != kNotFound) {
      // A "%" at most kLongestWord bytes after the island's last one belongs to the island.
      std::size_t last = first;
      std::size_t next = FindPercent(text_, last + 1);
      while (next != kNotFound && next - last <= kLongestWord + 1) {
        last = next;
        next = FindPercent(text_, last + 1);
      }
      const std::string_view island = text_.substr(first, last + 1 - first);
      if (island.size() >= kShortestToken) {
        if (const unsigned found = TokensIn(island); found != 0) {
          islands_.push_back(
              {first, last + 1, std::string(island), {}, found, false, {}, {}, {}, {}});
          if (followed_) {
            islands_.back().origins.push_back({0, {}});
          }
        }
      }
      if (control_.listened()) {
        control_.Poll(0, 1);
      }
      first = next;
    }
  }

  // Returns whether the pass changed anything.
  bool RunPass(std::size_t pass) {
    const unsigned bit = 1u << pass;
    const std::size_t sizeBefore = pageSize_.size();
    picturesUsed_ = 0;
    bool endless = false;
    for (Island& island : islands_) {
      if ((island.tokens & bit) == 0) {
        continue;
      }
      PollAt(pass, island);
      PassOrigins origins{
          island.origins, island.nextOrigins, {SourceOf(pass)}, island.spots, island.nextSpots};
      PassOrigins* const tracked = followed_ ? &origins : nullptr;
      const PassResult result = pass == kPicturePass
                                    ? pass_.ReplaceInTurn(island.text, kTokens[pass], links_,
                                                          picturesUsed_, island.next, tracked)
                                    : pass_.ReplaceEverywhere(island.text, kTokens[pass],
                                                              values_[pass], island.next, tracked);
      if (result == PassResult::kEndless) {
        endless = true;
        break;
      }
      island.changed = result == PassResult::kReplaced;
    }
    if (pass == kPicturePass) {
      picturesTaken_ = picturesUsed_;
    }
    if (endless) {
      // The literal procedure would never finish this pass: the whole pass is done again as one
      // sweep, from the text it received.
      pageSize_.Restore(sizeBefore);
      for (Island& island : islands_) {
        if ((island.tokens & bit) != 0) {
          PollAt(pass, island);
          PassOrigins origins{
              island.origins, island.nextOrigins, {SourceOf(pass)}, island.spots, island.nextSpots};
          island.changed =
              pass_.ReplaceOnce(island.text, kTokens[pass], values_[pass], island.next,
                                followed_ ? &origins : nullptr) == PassResult::kReplaced;
        }
      }
    }
    bool changedAny = false;
    for (Island& island : islands_) {
      if (island.changed) {
        island.text.swap(island.next);
        island.origins.swap(island.nextOrigins);
        island.spots.swap(island.nextSpots);
        island.tokens = FindTokens(island.text);
        island.changed = false;
        changedAny = true;
      }
    }
    return changedAny;
  }

  void ReportStatistics() {
    if (statistics_ != nullptr) {
      statistics_->largestText = pageSize_.largest();
      statistics_->textWritten = textWritten_;
    }
  }

  // Tells the control that the pass has come to `island`: each pass has an equal share of the
  // progress scale, laid out over the template.
  void PollAt(std::size_t pass, const Island& island) {
    if (!control_.listened()) {
      return;
    }
    const auto at = [&](std::size_t offset) {
      // In 64 bits: nine times a large template may not fit in a 32-bit size_t.
      return static_cast<std::size_t>((std::uint64_t{pass} * text_.size() + offset) / kPasses);
    };
    control_.SetSpan(at(island.begin), at(island.end));
    control_.Poll(0, 1);
  }

  // TokensIn, a part at a time when someone may ask the expansion to stop.
  unsigned FindTokens(std::string_view text) const {
    if (!control_.listened()) {
      return TokensIn(text);
    }
    unsigned found = 0;
    for (std::size_t from = 0; from < text.size(); from += kPart) {
      control_.CheckStop();
      // The part reaches on far enough to hold every token that starts in it.
      found |= TokensIn(text.substr(from, kPart + tokens::kLongestToken - 1));
    }
    return found;
  }

  std::string Assemble() {
    std::string page;
    for (Island& island : islands_) {
      std::string().swap(island.next);
    }
    if (reserve_) {
      reserve_(page, pageSize_.size());
    } else {
      page.reserve(pageSize_.size());
    }
    std::size_t copied = 0;
    for (const Island& island : islands_) {
      Append(page, text_.substr(copied, island.begin - copied));
      Append(page, island.text);
      copied = island.end;
    }
    Append(page, text_.substr(copied));
    return page;
  }

  // The origins and empty spots of the assembled page, and the number of pictures filled, as asked
  // for.
  void ReportOrigins() const {
    if (picturesFilled_ != nullptr) {
      *picturesFilled_ = picturesTaken_;
    }
    if (!followed_) {
      return;
    }
    std::vector<OriginRun> runs;
    std::vector<EmptySpot> spots;
    std::size_t at = 0;
    std::size_t copied = 0;
    const auto addTemplate = [&](std::size_t end) {
      if (end > copied) {
        AddRun(runs, at, {});
        at += end - copied;
      }
    };
    for (const Island& island : islands_) {
      addTemplate(island.begin);
      AddRuns(runs, at, island.origins, 0, island.text.size());
      for (const EmptySpot& spot : island.spots) {
        spots.push_back({at + spot.at, spot.origin});
      }
      at += island.text.size();
      copied = island.end;
    }
    addTemplate(text_.size());
    if (origins_ != nullptr) {
      *origins_ = std::move(runs);
    }
    if (spots_ != nullptr) {
      *spots_ = std::move(spots);
    }
  }

  // page += text, a part at a time when someone may ask the expansion to stop.
  void Append(std::string& page, std::string_view text) const {
    if (!control_.listened()) {
      page.append(text);
      return;
    }
    for (std::size_t from = 0; from < text.size(); from += kPart) {
      control_.CheckStop();
      page.append(text.substr(from, kPart));
    }
  }

  std::string_view text_;
  const std::vector<std::string>& links_;
  const std::string body_;
  const std::string image_;
  const std::array<std::string_view, kPasses> values_;
  PageSize pageSize_;
  ExpansionControl control_;
  TokenPass pass_;
  ExpandStatistics* statistics_;
  std::vector<OriginRun>* origins_;
  std::vector<EmptySpot>* spots_;
  std::size_t* picturesFilled_;
  const BufferReserve& reserve_;
  // Whether origins and empty spots are followed through the passes.
  const bool followed_;
  std::vector<Island> islands_;
  std::size_t picturesUsed_ = 0;
  std::size_t picturesTaken_ = 0;  // by the picture pass
  std::size_t textWritten_ = 0;
};

}  // namespace

std::string ExpandTemplate(std::string_view text, const TListing& listing,
                           const ExpandOptions& options) {
  return Expansion(text, listing, options).Run();
}

}  // namespace bidquill
