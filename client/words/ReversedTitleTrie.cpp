/*
 * Builds a read-only trie from titles written backwards, then answers lookups by walking from a
 * text's end towards its start. The constructor sorts the reversed titles, creates nodes in that
 * order, and packs the edges into flat arrays where firstEdge_[n] to firstEdge_[n + 1] bounds the
 * children of node n.
 */
#include "client/words/ReversedTitleTrie.h"

#include <string>

namespace {

struct Edge {
  std::uint32_t parent;
  char16_t unit;
  std::uint32_t target;
};

}  // namespace

ReversedTitleTrie::ReversedTitleTrie(const QList<QStringView>& titles) : rootChildren_(65536, 0) {
  std::vector<std::u16string> keys;
  keys.reserve(size_t(titles.size()));
  for (QStringView title : titles) {
    std::u16string key(size_t(title.size()), u'\0');
    for (qsizetype i = 0; i < title.size(); ++i) key[size_t(title.size() - 1 - i)] = title[i].unicode();
    keys.push_back(std::move(key));
  }
  std::sort(keys.begin(), keys.end());
  // Repeats go here, so size() counts distinct titles.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  titles_ = qsizetype(keys.size());

  // Sorted keys share their prefixes with the key before them, and each node's children come in
  // rising order of their code unit.
  isTitle_.push_back(0);
  std::vector<Edge> edges;
  std::vector<Node> path{0};  // the nodes along the previous key
  const std::u16string* previous = nullptr;
  for (const std::u16string& key : keys) {
    size_t common = 0;
    if (previous) {
      while (common < key.size() && common < previous->size() && key[common] == (*previous)[common]) ++common;
    }
    // Keeps the nodes of the shared prefix and adds the rest. For "ab" and "cb" the keys are "ba"
    // and "bc": one unit is shared, so the second key adds a single node.
    path.resize(common + 1);
    for (size_t depth = common; depth < key.size(); ++depth) {
      const Node node = Node(isTitle_.size());
      isTitle_.push_back(0);
      edges.push_back({path.back(), key[depth], node});
      path.push_back(node);
    }
    isTitle_[path.back()] = 1;
    previous = &key;
  }

  const size_t nodes = isTitle_.size();
  firstEdge_.assign(nodes + 1, 0);
  // Counts go one place up so that the running sum turns them into start positions: for that
  // example 0,1,2,0,0 becomes 0,1,3,3,3, and node 1 owns edges 1 and 2.
  for (const Edge& e : edges) ++firstEdge_[e.parent + 1];
  for (size_t n = 0; n < nodes; ++n) firstEdge_[n + 1] += firstEdge_[n];
  edgeUnit_.resize(edges.size());
  edgeTarget_.resize(edges.size());
  std::vector<std::uint32_t> next(firstEdge_.begin(), firstEdge_.end() - 1);
  // Edges of one parent may lie apart in the list, but they keep their rising order when moved,
  // which the binary search in child needs.
  for (const Edge& e : edges) {
    const std::uint32_t at = next[e.parent]++;
    edgeUnit_[at] = e.unit;
    edgeTarget_[at] = e.target;
    if (e.parent == 0) rootChildren_[e.unit] = e.target;
  }
}

bool ReversedTitleTrie::contains(QStringView candidate) const {
  Node node = 0;
  for (qsizetype at = candidate.size() - 1; at >= 0; --at) {
    node = child(node, candidate[at].unicode());
    if (node == 0) return false;
  }
  return isTitle_[node] != 0;
}

// The caller must keep end within text. With titles "b" and "ab", "xab" and end 3 give first 2,
// then 1, and "x" stops the walk.
qsizetype ReversedTitleTrie::longestEndingAt(QStringView text, qsizetype end, qsizetype shortest,
                                             qsizetype longest) const {
  const qsizetype stop = std::max<qsizetype>(0, end - longest);
  const char16_t* units = text.utf16();
  qsizetype best = -1;
  Node node = 0;
  for (qsizetype at = end - 1; at >= stop; --at) {
    node = child(node, units[at]);
    if (node == 0) break;
    if (isTitle_[node] && end - at >= shortest) best = at;
  }
  return best;
}
