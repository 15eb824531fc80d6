#include "pagegen/template.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pagegen/token_pass.h"

namespace bidquill {
namespace {

constexpr std::size_t kPasses = 9;
constexpr std::size_t kPicturePass = 5;
constexpr std::array<std::string_view, kPasses> kTokens = {
    "%name%",    "%description%", "%shipping%", "%condition%", "%email%",
    "%picture%", "%auction%",     "%body%",     "%image%",
};
constexpr std::size_t kShortestToken = 6;
// The longest word between the percent signs of a token ("description").
constexpr std::size_t kLongestWord = 11;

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

const char* FindPercent(const char* from, const char* to) {
  return from >= to ? nullptr : static_cast<const char*>(std::memchr(from, '%', to - from));
}

// Runs the nine passes over a template.
//
// A run of more than kLongestWord bytes without "%" can never be part of a token: a token holds
// "%" only at its two ends, so it would have to contain the whole run between them. No pass
// changes such a run, so in every pass it stays where it is and separates what lies on its two
// sides: the occurrences, replacements and new occurrences formed with replaced text on one side
// never reach the other. The template is therefore cut once, at these runs, into islands around
// its clusters of "%", and all nine passes are done island by island, left to right; the runs
// between are copied as they are. The picture pass hands out the links in order across islands.
// Text without "%" is thus read only once and copied once, however many passes there are.
class Expansion {
 public:
  Expansion(std::string_view text, const TListing& listing)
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
                image_} {}

  std::string Run() {
    // A pass whose repeated search never ends is done instead as one left-to-right replacement.
    // That pass can be known to be endless only once an island shows it, so the expansion starts
    // again with the pass switched over; the passes after it then see other text and start again
    // as repeated searches. Each restart switches over an earlier pass or a later one with all
    // earlier ones as before, so the restarts are few and come to an end.
    std::array<bool, kPasses> once{};
    for (;;) {
      std::string page;
      const std::size_t endless = Attempt(once, page);
      if (endless == kPasses) {
        return page;
      }
      once[endless] = true;
      std::fill(once.begin() + static_cast<std::ptrdiff_t>(endless) + 1, once.end(), false);
    }
  }

 private:
  // Expands the whole template into `page`. Returns kPasses, or the pass found to be endless.
  std::size_t Attempt(const std::array<bool, kPasses>& once, std::string& page) {
    page.reserve(text_.size() + text_.size() / 8 + 64);
    picturesUsed_ = 0;
    const char* const end = text_.data() + text_.size();
    const char* copied = text_.data();
    const char* first = FindPercent(copied, end);
    while (first != nullptr) {
      // A "%" at most kLongestWord bytes after the island's last one belongs to the island.
      const char* last = first;
      const char* next;
      while ((next = FindPercent(last + 1, std::min(end, last + kLongestWord + 2))) != nullptr) {
        last = next;
      }
      page.append(copied, first);
      const std::string_view island(first, static_cast<std::size_t>(last + 1 - first));
      if (island.size() < kShortestToken) {
        page.append(island);
      } else if (const std::size_t endless = ExpandIsland(island, once, page); endless != kPasses) {
        return endless;
      }
      copied = last + 1;
      first = FindPercent(std::min(end, last + kLongestWord + 2), end);
    }
    page.append(copied, end);
    return kPasses;
  }

  std::size_t ExpandIsland(std::string_view island, const std::array<bool, kPasses>& once,
                           std::string& page) {
    std::string_view current = island;
    std::size_t spare = 0;
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
      std::string& out = scratch_[spare];
      PassResult result;
      if (pass == kPicturePass) {
        result = pass_.ReplaceInTurn(current, kTokens[pass], links_, picturesUsed_, out);
      } else if (once[pass]) {
        result = TokenPass::ReplaceOnce(current, kTokens[pass], values_[pass], out);
      } else {
        result = pass_.ReplaceEverywhere(current, kTokens[pass], values_[pass], out);
      }
      if (result == PassResult::kEndless) {
        return pass;
      }
      if (result == PassResult::kReplaced) {
        current = out;
        spare ^= 1;
        if (current.find('%') == std::string_view::npos) {
          break;  // no later token can occur any more
        }
      }
    }
    page.append(current);
    return kPasses;
  }

  std::string_view text_;
  const std::vector<std::string>& links_;
  const std::string body_;
  const std::string image_;
  const std::array<std::string_view, kPasses> values_;
  TokenPass pass_;
  std::string scratch_[2];
  std::size_t picturesUsed_ = 0;
};

}  // namespace

std::string ExpandTemplate(std::string_view text, const TListing& listing) {
  return Expansion(text, listing).Run();
}

}  // namespace bidquill
