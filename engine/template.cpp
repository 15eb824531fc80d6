#include "engine/template.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/islands.h"
#include "engine/live_islands.h"
#include "engine/page_size.h"
#include "engine/page_writer.h"
#include "engine/pass_values.h"
#include "engine/solo_passes.h"
#include "engine/token_search.h"
#include "engine/token_table.h"

// How the expansion is laid out.
//
// The islands (islands.h) change independently of each other, so the nine passes can run over
// one island after the other, each island taking all nine before the next (the picture pass
// hands out the links in the islands' order either way), as long as no island makes a pass
// endless: the one-sweep rule changes a pass in every island at once. A pass can be endless only
// if its value holds two "%" or more. So an island on which no such pass acts is *solo*: it is
// done on its own (SoloPasses) while the page is written from left to right. The other islands
// are *live*: they go through the passes one pass at a time, as the rule needs (LiveIslands).
// Ordinary templates have no live islands, and their page is written in one sweep.
//
// That sweep goes on until the first live island. From there on the islands are found again:
// the live ones are kept, and of the solo ones only those whose result is known without knowing
// which links they get, an island that is one token (a LoneToken) or a lone %picture% when no
// link forms anything, are counted, by pass. The passes then run over the live islands one at a
// time, and a second sweep writes the rest of the page.
//
// The limit. Every replacement of a pass changes the size of the whole text by the same amount,
// except in the picture pass, so the sizes at all steps follow from how many replacements each
// pass makes in the solo islands between the live ones, and which links the picture pass hands
// out there: LiveIslands checks them in the order of the passes, as if every island went through
// them one pass at a time. The first sweep stops with the error as soon as the page it writes
// passes the limit, since the text after the last replacement is at least that large; so memory
// stays within the limit there too.

namespace bidquill {
namespace {

using tokens::kPasses;
using tokens::kPicturePass;

// The sweeps poll the control after this much work, counted in bytes written, each island
// counting as kWorkPerIsland more.
constexpr std::size_t kSweepWorkPerPoll = std::size_t{1} << 18;
constexpr std::size_t kWorkPerIsland = 16;

// What an island that is just the token of one pass becomes, worked out once per pass.
struct LoneToken {
  enum class Kind : std::uint8_t {
    kUnknown,     // not worked out yet
    kSolo,        // `text`, with the rest below
    kNeedsLinks,  // the picture pass acts on it: which links it gets must be known
    kLive,        // a pass that may be endless acts on it
  };
  Kind kind = Kind::kUnknown;
  std::string text;
  std::vector<OriginRun> origins;  // when followed
  std::vector<EmptySpot> spots;
  Replacements replacements{};
};

// What an island from the first live one on is.
enum class Kind {
  kPlain,  // no token: it stays in the template's text between the islands
  kLone,   // the token of a pass whose lone token is solo
  kLink,   // a lone %picture%, and no link forms anything
  kLive,
};

class Expansion {
 public:
  Expansion(std::string_view text, const TListing& listing, const ExpandOptions& options)
      : text_(text),
        values_(listing),
        limit_(
            std::min<std::size_t>(options.maxPageSize, std::numeric_limits<std::uint32_t>::max())),
        options_(options),
        followsOrigins_(options.origins != nullptr || options.emptySpots != nullptr),
        size_(text.size(), limit_),
        control_(options.stop, options.progress, text.size()),
        solo_(values_, limit_, control_, followsOrigins_),
        scale_(text.size(), text.size()),
        live_(values_, size_, control_, scale_, followsOrigins_),
        workUntilPoll_(control_.wantsPolls() ? kSweepWorkPerPoll
                                             : std::numeric_limits<std::size_t>::max()) {}

  std::string Run() {
    try {
      std::string page = followsOrigins_ ? Expand<TracedPage>() : Expand<UntracedPage>();
      if (options_.picturesFilled != nullptr) {
        *options_.picturesFilled = live_.linksTaken();
      }
      control_.Finish();
      ReportStatistics();
      return page;
    } catch (...) {
      ReportStatistics();
      throw;
    }
  }

 private:
  template <class Trace>
  std::string Expand() {
    PageWriter<Trace> writer(text_, options_.reserve, control_);
    writer.Reserve(text_.size() + text_.size() / 8 + 64);
    firstLive_ = SweepToFirstLive(writer);
    scale_ = LiveScale(firstLive_, text_.size());
    const bool anyLive = firstLive_ < text_.size();
    if (anyLive) {
      FindLiveIslands();
    } else {
      live_.SetSoloAfter(prefix_);
    }
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
      if (live_.RunPass(pass)) {
        textWritten_ += size_.size();
      }
    }
    if (anyLive) {
      live_.DropScratch();
      writer.Reserve(size_.size());
      SweepRest(writer);
    }
    assert(writer.size() == size_.size());
    if constexpr (Trace::kTraced) {
      if (options_.origins != nullptr) {
        *options_.origins = std::move(writer.trace().runs());
      }
      if (options_.emptySpots != nullptr) {
        *options_.emptySpots = std::move(writer.trace().spots());
      }
    }
    return std::move(writer.page());
  }

  // Writes the page up to the first live island, and returns where that island begins (the
  // template's size when there is none).
  template <class Trace>
  std::size_t SweepToFirstLive(PageWriter<Trace>& writer) {
    IslandFinder finder(text_, 0, control_.wantsPolls(), [this](std::size_t at) { Tell(at); });
    // Once a part of the template is done, the page is sized for the whole at the rate seen so
    // far, so that a page much longer than its template is not copied over and over as it grows.
    const std::size_t checkpoint = std::max<std::size_t>(text_.size() / 32, 4096);
    bool sized = false;
    std::size_t copied = 0;
    std::size_t live = text_.size();
    std::array<std::size_t, kPasses> lone{};
    for (IslandSpan island = finder.Next(); island.begin < text_.size(); island = finder.Next()) {
      const std::size_t pass = island.lonePass;
      const std::size_t before = writer.size();
      if (pass < kPasses && pass != kPicturePass && Lone(pass).kind == LoneToken::Kind::kSolo) {
        writer.Template(copied, island.begin);
        WriteLone(writer, pass);
        ++lone[pass];
      } else if (pass == kPicturePass && FormsNothing(NextLink())) {
        writer.Template(copied, island.begin);
        WriteLink(writer);
        ++lone[pass];
      } else if (TokensIn(Text(island), control_) == 0) {
        continue;
      } else if (SoloIsland(island) == Solo::kDone) {
        writer.Template(copied, island.begin);
        writer.Text(solo_.text(), solo_.origins(), solo_.spots());
      } else {
        live = island.begin;
        break;
      }
      copied = island.end;
      // The text after the last replacement is at least as large as this page.
      if (writer.size() > limit_) {
        throw PageTooLargeError(limit_);
      }
      if (!sized && copied >= checkpoint) {
        sized = true;
        const double rate = static_cast<double>(writer.size()) / static_cast<double>(copied);
        writer.Reserve(static_cast<std::size_t>(rate * 1.0625 * static_cast<double>(text_.size())) +
                       64);
      }
      Spend(writer.size() - before, island.end, [this](std::size_t at) { Tell(at); });
    }
    writer.Template(copied, live);
    prefixLinks_ = linksWritten_;
    CountLoneTokens(lone, prefix_);
    if (writer.size() > limit_ &&
        std::any_of(prefix_.begin(), prefix_.end(), [](std::size_t count) { return count != 0; })) {
      throw PageTooLargeError(limit_);
    }
    return live;
  }

  // Adds the replacements of `lone[pass]` lone tokens of each pass.
  void CountLoneTokens(const std::array<std::size_t, kPasses>& lone, Replacements& replacements) {
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
      if (lone[pass] == 0) {
        continue;
      }
      if (pass == kPicturePass) {
        replacements[pass] += lone[pass];
      } else {
        for (std::size_t later = pass; later < kPasses; ++later) {
          replacements[later] += lone[pass] * lone_[pass].replacements[later];
        }
      }
    }
  }

  // Runs the passes over an island of the first sweep on its own, the links it gets known.
  Solo SoloIsland(const IslandSpan& island) {
    control_.SetSpan(island.begin, island.end);
    return solo_.Island(Text(island), linksWritten_, prefix_);
  }

  // The islands from the first live one on: the live ones are kept, the solo ones counted.
  void FindLiveIslands() {
    const auto tell = [this](std::size_t at) { TellLive(LiveScale::kSearch, at); };
    IslandFinder finder(text_, firstLive_, control_.wantsPolls(), tell);
    // Those of the first sweep come before the first live island.
    Replacements solo = prefix_;
    for (IslandSpan island = finder.Next(); island.begin < text_.size(); island = finder.Next()) {
      switch (KindOf(island)) {
        case Kind::kPlain:
          continue;
        case Kind::kLone:
          Add(solo, lone_[island.lonePass].replacements);
          break;
        case Kind::kLink:
          ++solo[kPicturePass];
          break;
        case Kind::kLive:
          live_.Add(island.begin, island.end, Text(island), solo);
          solo = {};
          break;
      }
      Spend(island.end - island.begin, island.end, tell);
    }
    live_.SetSoloAfter(solo);
    assert(!live_.islands().empty() && live_.islands().front().begin == firstLive_);
  }

  Kind KindOf(const IslandSpan& island) {
    if (island.lonePass == kPicturePass) {
      return LinksFormNothing() ? Kind::kLink : Kind::kLive;
    }
    if (island.lonePass < kPasses) {
      return Lone(island.lonePass).kind == LoneToken::Kind::kSolo ? Kind::kLone : Kind::kLive;
    }
    return TokensIn(Text(island), control_) == 0 ? Kind::kPlain : Kind::kLive;
  }

  // Writes the page from the first live island on.
  template <class Trace>
  void SweepRest(PageWriter<Trace>& writer) {
    const auto tell = [this](std::size_t at) { TellLive(LiveScale::kWrite, at); };
    IslandFinder finder(text_, firstLive_, control_.wantsPolls(), tell);
    std::size_t copied = firstLive_;
    auto live = live_.islands().begin();
    linksWritten_ = prefixLinks_;
    for (IslandSpan island = finder.Next(); island.begin < text_.size(); island = finder.Next()) {
      const Kind kind = KindOf(island);
      if (kind == Kind::kPlain) {
        continue;
      }
      const std::size_t before = writer.size();
      writer.Template(copied, island.begin);
      if (kind == Kind::kLone) {
        WriteLone(writer, island.lonePass);
      } else if (kind == Kind::kLink) {
        WriteLink(writer);
      } else {
        assert(live != live_.islands().end() && live->begin == island.begin);
        writer.Text(live->text, live->origins, live->spots);
        std::string().swap(live->text);
        linksWritten_ = live->linksAfter;
        ++live;
      }
      copied = island.end;
      Spend(writer.size() - before, island.end, tell);
    }
    writer.Template(copied, text_.size());
  }

  std::string_view Text(const IslandSpan& island) const {
    return text_.substr(island.begin, island.end - island.begin);
  }

  const LoneToken& Lone(std::size_t pass) {
    LoneToken& lone = lone_[pass];
    if (lone.kind == LoneToken::Kind::kUnknown) {
      switch (solo_.LoneToken(pass, lone.replacements)) {
        case Solo::kDone:
          lone.kind = LoneToken::Kind::kSolo;
          lone.text = solo_.text();
          lone.origins = solo_.origins();
          lone.spots = solo_.spots();
          break;
        case Solo::kNeedsLinks:
          lone.kind = LoneToken::Kind::kNeedsLinks;
          break;
        case Solo::kMayBeEndless:
          lone.kind = LoneToken::Kind::kLive;
          break;
      }
    }
    return lone;
  }

  template <class Trace>
  void WriteLone(PageWriter<Trace>& writer, std::size_t pass) {
    const LoneToken& lone = lone_[pass];
    writer.Text(lone.text, lone.origins, lone.spots);
  }

  // The link a lone %picture% gets next: empty once the links are used up.
  std::string_view NextLink() const {
    const auto links = values_.links();
    return linksWritten_ < links.size() ? std::string_view(links[linksWritten_])
                                        : std::string_view();
  }

  // Whether a link in place of a lone %picture% is left as it is by the picture pass and those
  // after it.
  static bool FormsNothing(std::string_view link) {
    return (tokens::TokensIn(link) >> kPicturePass) == 0;
  }

  // Whether every link does, for the islands after the first live one: which links they get is
  // known only when they are written.
  bool LinksFormNothing() {
    if (!linksFormNothing_) {
      const auto links = values_.links();
      linksFormNothing_ = std::all_of(links.begin(), links.end(),
                                      [](const std::string& link) { return FormsNothing(link); });
    }
    return *linksFormNothing_;
  }

  template <class Trace>
  void WriteLink(PageWriter<Trace>& writer) {
    const std::string_view link = NextLink();
    writer.Value(link, {PageSource::kPictureLink, linksWritten_++});
  }

  // The first sweep lays the template over the progress scale as it is, up to the first live
  // island; LiveScale lays out the rest.
  void Tell(std::size_t at) {
    control_.SetSpan(at, at);
    control_.Poll(0, 1);
  }

  void TellLive(std::size_t step, std::size_t at) { Tell(scale_.At(step, at)); }

  // Counts work done, and after every so much tells how far the sweep has come.
  template <class TellAt>
  void Spend(std::size_t work, std::size_t at, const TellAt& tell) {
    work += kWorkPerIsland;
    if (work < workUntilPoll_) {
      workUntilPoll_ -= work;
    } else {
      workUntilPoll_ = kSweepWorkPerPoll;
      tell(at);
    }
  }

  void ReportStatistics() {
    if (options_.statistics != nullptr) {
      options_.statistics->largestText = size_.largest();
      options_.statistics->textWritten = textWritten_;
    }
  }

  std::string_view text_;
  const PassValues values_;
  const std::size_t limit_;
  const ExpandOptions& options_;
  // Whether origins and empty spots are followed.
  const bool followsOrigins_;
  PageSize size_;  // of the whole text, pass by pass
  ExpansionControl control_;
  SoloPasses solo_;
  LiveScale scale_;
  LiveIslands live_;
  std::array<LoneToken, kPasses> lone_;
  // Whether no link holds the token of the picture pass or of a later one, once known.
  std::optional<bool> linksFormNothing_;
  std::size_t firstLive_ = 0;
  Replacements prefix_{};  // in the islands before the first live one
  // The links the sweeps have written so far, counting those past the end of the list, and
  // those written before the first live island.
  std::size_t linksWritten_ = 0;
  std::size_t prefixLinks_ = 0;
  std::size_t textWritten_ = 0;
  std::size_t workUntilPoll_;
};

}  // namespace

std::string ExpandTemplate(std::string_view text, const TListing& listing,
                           const ExpandOptions& options) {
  return Expansion(text, listing, options).Run();
}

}  // namespace bidquill
