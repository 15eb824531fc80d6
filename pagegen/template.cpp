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
  Expansion(std::string_view text, const TListing& listing, std::size_t maxPageSize)
      : text_(text),
        maxPageSize_(maxPageSize),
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
        pass_(maxPageSize) {}

  std::string Run() {
    // A pass whose repeated search never ends is done instead as one left-to-right replacement.
    // That a pass is endless shows only once an island makes it so, and the islands before may
    // have been done differently; so the expansion starts again with the pass switched over. The
    // passes after it then see other text and go back to repeated searches. A restart switches
    // one pass over and leaves all earlier ones as they were, so the restarts come to an end.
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
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    // Once a part of the template is done, the page is sized for the whole at the rate seen so
    // far, so that a page much longer than its template is not copied over and over as it grows.
    const std::size_t checkpoint = std::max<std::size_t>(text_.size() / 32, 4096);
    bool sized = false;
    const char* copied = begin;
    const char* first = FindPercent(copied, end);
    while (first != nullptr) {
      // A "%" at most kLongestWord bytes after the island's last one belongs to the island.
      const char* last = first;
      const char* look = std::min(end, last + kLongestWord + 2);
      for (const char* next; (next = FindPercent(last + 1, look)) != nullptr;) {
        last = next;
        look = std::min(end, last + kLongestWord + 2);
      }
      page.append(copied, first);
      const std::string_view island(first, static_cast<std::size_t>(last + 1 - first));
      if (island.size() < kShortestToken) {
        page.append(island);
      } else if (const std::size_t endless = ExpandIsland(island, once, page); endless != kPasses) {
        return endless;
      }
      copied = last + 1;
      if (!sized && static_cast<std::size_t>(copied - begin) >= checkpoint) {
        sized = true;
        const double rate = static_cast<double>(page.size()) / static_cast<double>(copied - begin);
        page.reserve(static_cast<std::size_t>(rate * 1.0625 * static_cast<double>(text_.size())) +
                     64);
      }
      first = FindPercent(look, end);
    }
    page.append(copied, end);
    return kPasses;
  }

  // The passes, in order, whose token occurs in `text`, as bits 0 to 8. Every token begins with
  // "%" and the letters after it differ, so each "%" is checked against one token only.
  static unsigned TokensIn(std::string_view text) {
    unsigned found = 0;
    const char* const end = text.data() + text.size();
    for (const char* at = FindPercent(text.data(), end); at != nullptr && end - at > 1;
         at = FindPercent(at + 1, end)) {
      for (std::size_t pass = 0; pass < kPasses; ++pass) {
        const std::string_view token = kTokens[pass];
        if (token[1] == at[1]) {
          if (static_cast<std::size_t>(end - at) >= token.size() &&
              std::memcmp(at, token.data(), token.size()) == 0) {
            found |= 1u << pass;
          }
          break;
        }
      }
    }
    return found;
  }

  std::size_t ExpandIsland(std::string_view island, const std::array<bool, kPasses>& once,
                           std::string& page) {
    std::string_view current = island;
    std::size_t spare = 0;
    unsigned present = TokensIn(current);
    for (std::size_t pass = 0; pass < kPasses && present >> pass != 0; ++pass) {
      if ((present >> pass & 1u) == 0) {
        continue;
      }
      std::string& out = scratch_[spare];
      PassResult result;
      if (pass == kPicturePass) {
        result = pass_.ReplaceInTurn(current, kTokens[pass], links_, picturesUsed_, out);
      } else if (once[pass]) {
        result = TokenPass::ReplaceOnce(current, kTokens[pass], values_[pass], out, maxPageSize_);
      } else {
        result = pass_.ReplaceEverywhere(current, kTokens[pass], values_[pass], out);
      }
      if (result == PassResult::kEndless) {
        return pass;
      }
      current = out;
      spare ^= 1;
      present = TokensIn(current);
    }
    if (page.size() + current.size() > maxPageSize_) {
      throw PageTooLargeError(maxPageSize_);
    }
    page.append(current);
    return kPasses;
  }

  std::string_view text_;
  const std::size_t maxPageSize_;
  const std::vector<std::string>& links_;
  const std::string body_;
  const std::string image_;
  const std::array<std::string_view, kPasses> values_;
  TokenPass pass_;
  std::string scratch_[2];
  std::size_t picturesUsed_ = 0;
};

}  // namespace

std::string ExpandTemplate(std::string_view text, const TListing& listing,
                           std::size_t maxPageSize) {
  return Expansion(text, listing, maxPageSize).Run();
}

PageTooLargeError::PageTooLargeError(std::size_t maxPageSize)
    : std::runtime_error("The page would be larger than " +
                         std::to_string(maxPageSize / 1024 / 1024) + " MiB") {}

}  // namespace bidquill
