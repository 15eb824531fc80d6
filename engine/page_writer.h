#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expansion_control.h"
#include "engine/islands.h"
#include "engine/origin_runs.h"
#include "engine/page_origin.h"
#include "engine/template.h"

namespace bidquill {

// Where the parts of the page came from, followed as the page is written, when that is asked
// for; UntracedPage below does nothing instead.
class TracedPage {
 public:
  static constexpr bool kTraced = true;

  void Template(std::size_t at, std::size_t size) {
    if (size != 0) {
      AddRun(runs_, at, {});
    }
  }

  void Value(std::size_t at, Origin origin, std::size_t size) {
    if (size != 0) {
      AddRun(runs_, at, origin);
    } else {
      spots_.push_back({at, origin});
    }
  }

  // Text of `size` bytes whose own runs and spots are given.
  void Text(std::size_t at, std::size_t size, const std::vector<OriginRun>& runs,
            const std::vector<EmptySpot>& spots) {
    AddRuns(runs_, at, runs, 0, size);
    for (const EmptySpot& spot : spots) {
      spots_.push_back({at + spot.at, spot.origin});
    }
  }

  std::vector<OriginRun>& runs() { return runs_; }
  std::vector<EmptySpot>& spots() { return spots_; }

 private:
  std::vector<OriginRun> runs_;
  std::vector<EmptySpot> spots_;
};

class UntracedPage {
 public:
  static constexpr bool kTraced = false;

  void Template(std::size_t, std::size_t) {}
  void Value(std::size_t, Origin, std::size_t) {}
  void Text(std::size_t, std::size_t, const std::vector<OriginRun>&,
            const std::vector<EmptySpot>&) {}
};

// Writes the page from left to right: the template's text, values and the texts of islands,
// their origins followed by `Trace`. The page's memory comes from the options' reserve.
template <class Trace>
class PageWriter {
 public:
  PageWriter(std::string_view text, const BufferReserve& reserve, const ExpansionControl& control)
      : text_(text), reserve_(reserve), control_(control) {}

  std::size_t size() const { return page_.size(); }
  std::string& page() { return page_; }
  Trace& trace() { return trace_; }

  // Makes room for at least `capacity` bytes.
  void Reserve(std::size_t capacity) {
    if (capacity <= page_.capacity()) {
      return;
    }
    if (reserve_) {
      reserve_(page_, capacity);
    } else {
      page_.reserve(capacity);
    }
  }

  // The template's bytes [from, to).
  void Template(std::size_t from, std::size_t to) {
    trace_.Template(page_.size(), to - from);
    Write(text_.substr(from, to - from));
    read_ = to;
  }

  void Value(std::string_view value, Origin origin) {
    trace_.Value(page_.size(), origin, value.size());
    Write(value);
  }

  void Text(std::string_view text, const std::vector<OriginRun>& runs,
            const std::vector<EmptySpot>& spots) {
    trace_.Text(page_.size(), text.size(), runs, spots);
    Write(text);
  }

 private:
  // page_ += text, a part at a time when someone may ask the expansion to stop. When the page
  // must grow, it grows by half again at least, and makes room for the rest of the template too:
  // a large value early in a template is not copied again for the plain text after it.
  void Write(std::string_view text) {
    if (page_.size() + text.size() > page_.capacity()) {
      Reserve(std::max(page_.size() + text.size() + (text_.size() - read_),
                       page_.capacity() + page_.capacity() / 2));
    }
    if (text.size() <= kSearchPart || !control_.wantsPolls()) {
      page_.append(text);
      return;
    }
    for (std::size_t from = 0; from < text.size(); from += kSearchPart) {
      control_.CheckStop();
      page_.append(text.substr(from, kSearchPart));
    }
  }

  std::string_view text_;
  std::size_t read_ = 0;  // the template's bytes up to here are in the page or replaced
  const BufferReserve& reserve_;
  const ExpansionControl& control_;
  std::string page_;
  Trace trace_;
};

}  // namespace bidquill
