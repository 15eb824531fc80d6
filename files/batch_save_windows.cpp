#include "files/batch_save.h"

#include "files/page_file.h"

namespace bidquill {

// Windows has no flush of many files in one call: each page is saved on its own.

BatchSave::~BatchSave() = default;

bool BatchSave::Stage(std::size_t, const std::filesystem::path& file, std::string_view page,
                      std::stop_token stop, Page&) {
  WritePageFile(file, page, std::move(stop));
  return false;
}

void BatchSave::Add(Page) {}

std::vector<BatchSave::Placed> BatchSave::Commit() {
  return {};
}

void BatchSave::FlushNames() {}

void BatchSave::Discard() {}

}  // namespace bidquill
