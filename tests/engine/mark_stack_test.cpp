#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/mark_stack.h"

namespace bidquill {
namespace {

// Whether `values` holds `run` (top first) just below `height`, the plain way.
bool HoldsBelow(const std::vector<std::uint8_t>& values, std::size_t height,
                const std::vector<std::uint8_t>& run) {
  if (run.size() > height || height > values.size()) {
    return false;
  }
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (values[height - 1 - i] != run[i]) {
      return false;
    }
  }
  return true;
}

// Random pushes, pops and questions over few values, so that equal stretches are common and
// the kept hashes of popped entries must be thrown away and worked out again.
TEST(MarkStack, AnswersLikeAPlainComparison) {
  std::mt19937 random(7);
  MarkStack stack;
  std::vector<std::uint8_t> values;
  MarkStack::Run run;
  std::vector<std::uint8_t> runValues;
  int holds = 0;
  for (int step = 0; step < 200000; ++step) {
    const unsigned action = random() % 10;
    if (action < 4 || values.empty()) {
      const auto value = static_cast<std::uint8_t>(random() % 3);
      stack.Push(value);
      values.push_back(value);
    } else if (action < 7) {
      ASSERT_EQ(stack.Pop(), values.back());
      values.pop_back();
    } else if (action == 7) {
      const auto value = static_cast<std::uint8_t>(random() % 3);
      run.AddBelow(value);
      runValues.push_back(value);
      if (runValues.size() > 40) {
        run.Clear();
        runValues.clear();
      }
    } else {
      const std::size_t height = random() % (values.size() + 2);
      const bool expected = HoldsBelow(values, height, runValues);
      ASSERT_EQ(stack.HoldsBelow(height, run), expected) << "step " << step;
      holds += expected ? 1 : 0;
    }
  }
  EXPECT_GT(holds, 1000);
}

}  // namespace
}  // namespace bidquill
