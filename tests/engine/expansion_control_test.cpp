#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/template.h"
#include "reference/expansion_families.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace bidquill {
namespace {

std::stop_token StoppedToken() {
  std::stop_source source;
  source.request_stop();
  return source.get_token();
}

TEST(ExpansionStop, EndsTheExpansionBeforeItStarts) {
  const std::stop_token stopped = StoppedToken();
  EXPECT_THROW(ExpandTemplate("<p>%name%</p>", {.ItemName = "Lamp"}, {.stop = stopped}),
               BuildCancelled);
  EXPECT_THROW(ExpandTemplate("", {}, {.stop = stopped}), BuildCancelled);
}

// The families that take longest, asked to stop while they run: from the progress callback, on
// the expansion's own thread, and from another thread.
TEST(ExpansionStop, EndsTheWorstFamiliesWhileTheyRun) {
  const testing::ExpansionCase cases[] = {
      testing::LongEatBack(),
      testing::Doubling(60, kMaxPageSize),
      testing::GrowthThenEmpty(),
      testing::LargeValuesEarly(std::size_t{20} << 20),
  };
  for (const testing::ExpansionCase& c : cases) {
    std::stop_source source;
    int reports = 0;
    const auto stopSoon = [&](std::size_t, std::size_t) {
      if (++reports == 2) {
        source.request_stop();
      }
    };
    EXPECT_THROW(
        ExpandTemplate(c.text, c.listing, {.stop = source.get_token(), .progress = stopSoon}),
        BuildCancelled)
        << c.name;
  }
  for (const testing::ExpansionCase& c : cases) {
    std::stop_source source;
    std::jthread stopper([&source] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      source.request_stop();
    });
    EXPECT_THROW(ExpandTemplate(c.text, c.listing, {.stop = source.get_token()}), BuildCancelled)
        << c.name;
  }
}

// Progress comes in bytes of the template, always further on, and ends at the template's size;
// also when a pass is done again as one sweep, and for an empty template.
TEST(ExpansionProgress, RisesToTheTemplateSize) {
  const testing::ExpansionCase cases[] = {
      testing::SelfTokenIslands(5000),
      testing::PicturesAndSelfTokenIslands(9000, 500),
      testing::EatBackChain(20000),
      {"empty", "", {}},
  };
  for (const testing::ExpansionCase& c : cases) {
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const auto record = [&](std::size_t done, std::size_t total) {
      reports.emplace_back(done, total);
    };
    const std::string page = ExpandTemplate(c.text, c.listing, {.progress = record});
    EXPECT_EQ(page, ExpandTemplate(c.text, c.listing)) << c.name;
    ASSERT_FALSE(reports.empty()) << c.name;
    EXPECT_EQ(reports.back().first, c.text.size()) << c.name;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].second, c.text.size()) << c.name;
      if (i > 0) {
        EXPECT_GT(reports[i].first, reports[i - 1].first) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace bidquill
