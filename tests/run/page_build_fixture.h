/*
 * Runs page builds from one temporary folder into another and records what the two callbacks
 * receive, so a test can compare it with the files on disk. ListingFor makes the input, Build or
 * BuildIn runs it, and Page is where the result is looked for. The records grow from build to
 * build until the test clears them.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "run/page_build.h"
#include "support/temp_folder.h"

namespace bidquill::testing {

// A template folder, a separate output folder, and a record of what the run reported.
class PageBuildTest : public ::testing::Test {
 protected:
  TListing ListingFor(const std::filesystem::path& templatePath, const std::string& name) const {
    TListing listing;
    listing.TemplatePath = templatePath.string();
    listing.ItemName = name;
    return listing;
  }

  void Build(const TListing& listing) { BuildIn(listing, output_.path()); }

  void BuildIn(const TListing& listing, const std::filesystem::path& folder,
               std::stop_token stop = {}, const ProgressCallback& progress = {}) {
    BuildPageInFolder(
        listing, [this](const std::string& message) { errors_.push_back(message); },
        [this](const std::string& page) {
          // The hook runs before the page is recorded, so a hook that throws leaves shown_
          // unchanged.
          if (onShow_) {
            onShow_();
          }
          shown_.push_back(page);
        },
        folder, std::move(stop), progress);
  }

  std::filesystem::path Page() const { return output_ / "lotvane.html"; }

  TempFolder templates_;
  TempFolder output_;
  std::vector<std::string> errors_;
  std::vector<std::string> shown_;
  std::function<void()> onShow_;  // runs inside ShowSource
};

}  // namespace bidquill::testing
