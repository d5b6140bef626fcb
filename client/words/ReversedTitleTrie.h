#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QList>
#include <QStringView>

// The titles of a dictionary as a trie of their reversed code units, so a splitter can walk back
// from an end position one character at a time and stop at the first character no title has
// there. Children of a node lie together, sorted by code unit; the root's are indexed directly.
class ReversedTitleTrie {
 public:
  explicit ReversedTitleTrie(const QList<QStringView>& titles);

  // Whether candidate is one of the titles.
  bool contains(QStringView candidate) const;
  // Distinct titles.
  qsizetype size() const { return titles_; }

  // The start of the longest title of shortest to longest code units that ends just before end
  // in text, or -1 when none does.
  qsizetype longestEndingAt(QStringView text, qsizetype end, qsizetype shortest, qsizetype longest) const;

 private:
  using Node = std::uint32_t;  // 0 is the root, and as a child "no such edge"

  Node child(Node node, char16_t c) const {
    if (node == 0) return rootChildren_[c];
    const std::uint32_t* first = &firstEdge_[node];
    std::uint32_t lo = first[0];
    std::uint32_t hi = first[1];
    if (hi - lo > 8) {
      const char16_t* units = edgeUnit_.data();
      const char16_t* at = std::lower_bound(units + lo, units + hi, c);
      return at != units + hi && *at == c ? edgeTarget_[std::size_t(at - units)] : 0;
    }
    for (; lo < hi; ++lo) {
      if (edgeUnit_[lo] == c) return edgeTarget_[lo];
    }
    return 0;
  }

  std::vector<Node> rootChildren_;        // by code unit
  std::vector<std::uint32_t> firstEdge_;  // per node, and one past the last
  std::vector<char16_t> edgeUnit_;
  std::vector<Node> edgeTarget_;
  std::vector<std::uint8_t> isTitle_;  // per node: a title ends here
  qsizetype titles_ = 0;
};
