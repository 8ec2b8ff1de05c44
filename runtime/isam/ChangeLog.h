#pragma once
// The change log of a data file: a revision that every write advances, and the row each write
// touched, so that a copy of some records kept elsewhere can catch up by reading only those rows.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rt::isam {

class ChangeLog {
 public:
  std::uint64_t revision() const { return revision_; }

  void note(std::int64_t row) {
    // A long history is not worth keeping: past this many changes a reader reads afresh anyway.
    constexpr std::size_t kKept = 4096;
    if (changes_.size() == kKept) {
      knownSince_ = changes_[kKept / 2 - 1].first;
      changes_.erase(changes_.begin(), changes_.begin() + kKept / 2);
    }
    changes_.emplace_back(++revision_, row);
  }

  // Any row may have changed: readers of earlier revisions read afresh.
  void noteEverything() {
    changes_.clear();
    knownSince_ = ++revision_;
  }

  // The rows touched since revision `since`, or false when they are not known any more.
  bool changedRows(std::uint64_t since, std::vector<std::int64_t>* rows) const {
    rows->clear();
    if (since < knownSince_ || since > revision_) return false;
    for (const auto& [rev, row] : changes_)
      if (rev > since) rows->push_back(row);
    return true;
  }

 private:
  std::uint64_t revision_ = 1;
  std::uint64_t knownSince_ = 1;  // changes_ holds every change after this revision
  std::vector<std::pair<std::uint64_t, std::int64_t>> changes_;
};

}  // namespace rt::isam
