// Times the title word splitter: the start-up cost of loading each dictionary, then Run over
// 10,000 varied file names per dictionary, and over names of 10, 100 and 10,000 characters. Peers:
// a backward-maximum-matching splitter on a trie of the reversed titles (built once, its build
// time printed), on every name; and the split by searching the decoded dictionary text at every
// call, on a sample (it is slow). Prints key=value lines for bench/splitter.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <QHash>

#include <QCoreApplication>
#include <QStringList>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
#include "client/words/TitlePunctuation.h"
#include "client/words/WordSplitter.h"
#include "client/words/reference/TextSearchSplit.h"
#include "platform/Cp936.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// File names as users have them: titles with singers, years, qualities, brackets, extensions.
QStringList makeNames(const TitleDictionary& dictionary, int count, unsigned seed) {
  std::mt19937 random(seed);
  const QList<QStringView> titles = DictionaryResource::titleLines(dictionary.text());
  const auto title = [&] { return titles[qsizetype(random() % titles.size())].toString(); };
  const QStringList extras = {"高清", "无损",  "现场版", "1080p",  "BluRay", "x264", "国语中字", "完整版",
                              "v2",   "Setup", "破解版", "绿色版", "320k",   "DTS",  "CD1",      "未删减"};
  const QStringList extensions = {".mp3", ".flac", ".mkv", ".avi", ".rmvb", ".exe", ".zip", ".rar", ".ape"};
  const QString noise = QStringLiteral(
      "abcxyzQWE0123456789的了是在和有人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经");
  const auto extra = [&] { return extras[qsizetype(random() % extras.size())]; };
  const auto extension = [&] { return extensions[qsizetype(random() % extensions.size())]; };
  QStringList names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    QString name;
    switch (random() % 6) {
      case 0: name = title() + extension(); break;
      case 1:
        name =
            QStringLiteral("[") + extra() + QStringLiteral("]") + title() + QStringLiteral("-") + title() + extension();
        break;
      case 2:
        name = title() + QStringLiteral(".") + QString::number(1980 + random() % 45) + QStringLiteral(".") + extra() +
               QStringLiteral(".") + extra() + extension();
        break;
      case 3:
        name = title() + QStringLiteral("(") + extra() + QStringLiteral(")") + title().toLower() + extension();
        break;
      case 4: {
        for (int k = 8 + int(random() % 50); k > 0; --k) name += noise[qsizetype(random() % noise.size())];
        name += extension();
        break;
      }
      default:
        name = title() + QStringLiteral(" ") + title() + QStringLiteral(" ") + title() + QStringLiteral("《") +
               extra() + QStringLiteral("》") + extension();
        break;
    }
    names << name;
  }
  return names;
}

// The peer: the resource decoded at each call, every candidate searched in its text.
QString splitBySearching(const QString& name, int number) {
  return TextSearchSplit::split(name, Cp936::decode(DictionaryResource::read(number)));
}

// Backward maximum matching on a trie of the reversed titles: from the end of each piece, walk
// back at most 16 characters and take the longest title (2 or more characters) that ends there.
class ReversedTrie {
 public:
  explicit ReversedTrie(const QString& dictionaryText) {
    nodes_.push_back(false);
    // A title counts where the text has it between two line ends, as the text search has it.
    const QList<QStringView> lines = QStringView(dictionaryText).split(u"\r\n");
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) add(lines[i]);
  }

  QString split(const QString& name) const {
    QString marked = name;
    for (QChar& c : marked) {
      if (TitlePunctuation::contains(c.unicode())) c = QLatin1Char('|');
    }
    QString out;
    QStringList found;
    for (QStringView piece : QStringView(marked).split(u'|')) {
      found.clear();
      qsizetype end = piece.size();
      while (end >= 2) {
        int node = 0;
        qsizetype best = -1;
        for (qsizetype at = end - 1; at >= std::max<qsizetype>(0, end - 16); --at) {
          node = edges_.value(key(node, piece[at].unicode()), -1);
          if (node < 0) break;
          if (nodes_[size_t(node)] && end - at >= 2) best = at;
        }
        if (best >= 0) {
          found.prepend(piece.sliced(best, end - best).toString());
          end = best;
        } else {
          --end;
        }
      }
      for (const QString& word : found) out += QLatin1Char('|') + word;
    }
    return out;
  }

 private:
  static quint64 key(int node, char16_t c) { return quint64(quint32(node)) << 16 | c; }
  void add(QStringView word) {
    if (word.isEmpty() || word.size() > 16) return;
    int node = 0;
    for (qsizetype i = word.size() - 1; i >= 0; --i) {
      const quint64 k = key(node, word[i].unicode());
      auto it = edges_.constFind(k);
      if (it == edges_.constEnd()) {
        nodes_.push_back(false);
        it = edges_.insert(k, int(nodes_.size() - 1));
      }
      node = *it;
    }
    nodes_[size_t(node)] = true;
  }

  QHash<quint64, int> edges_;
  std::vector<bool> nodes_;  // whether a title ends at the node
};

// Names of a given length: varied names joined until long enough.
QStringList namesOfLength(const TitleDictionary& dictionary, int length, int count, unsigned seed) {
  const QStringList parts = makeNames(dictionary, 4 * count * (1 + length / 20), seed);
  QStringList names;
  qsizetype at = 0;
  for (int i = 0; i < count; ++i) {
    QString name;
    while (name.size() < length) name += parts[at++ % parts.size()];
    names << name.left(length);
  }
  return names;
}

template <typename F>
double usPerName(const QStringList& names, F&& split) {
  const auto t0 = Clock::now();
  for (const QString& name : names) split(name);
  return microseconds(Clock::now() - t0) / std::max<qsizetype>(1, names.size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
  const int sample = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;

  auto t0 = Clock::now();
  (void)Cp936::decode("a");
  std::printf("codepage_tables_us=%.0f\n", microseconds(Clock::now() - t0));

  const WordSplitter splitter;
  for (int type = 1; type <= 3; ++type) {
    const int number = TitleDictionary::resourceFor(type);
    t0 = Clock::now();
    const TitleDictionary* dictionary = TitleDictionary::forType(type);
    const double loadUs = microseconds(Clock::now() - t0);
    std::printf("dictionary_%d_load_us=%.0f\ndictionary_%d_titles=%lld\n", number, loadUs, number,
                static_cast<long long>(dictionary->size()));

    const QStringList names = makeNames(*dictionary, count, 7919u * unsigned(type));
    qsizetype found = 0;
    t0 = Clock::now();
    for (const QString& name : names) found += splitter.Run(name, type).count(QLatin1Char('|'));
    const double runUs = microseconds(Clock::now() - t0);
    std::printf("dictionary_%d_names=%d\ndictionary_%d_titles_found=%lld\ndictionary_%d_us_per_name=%.3f\n", number,
                count, number, static_cast<long long>(found), number, runUs / count);

    int mismatches = 0;
    t0 = Clock::now();
    for (int i = 0; i < sample && i < names.size(); ++i) {
      if (splitBySearching(names[i], number) != splitter.Run(names[i], type)) ++mismatches;
    }
    const double peerUs = microseconds(Clock::now() - t0);
    std::printf("dictionary_%d_search_us_per_name=%.1f\ndictionary_%d_search_mismatches=%d\n", number,
                peerUs / std::max(1, std::min<int>(sample, int(names.size()))), number, mismatches);

    t0 = Clock::now();
    const ReversedTrie trie(Cp936::decode(DictionaryResource::read(number)));
    std::printf("dictionary_%d_trie_build_us=%.0f\n", number, microseconds(Clock::now() - t0));
    const auto compare = [&](const char* label, const QStringList& set) {
      int differ = 0;
      for (const QString& name : set) differ += trie.split(name) != splitter.Run(name, type);
      // Interleaved: ours, the trie, ours again, the trie again; the better of each pair.
      const double a = usPerName(set, [&](const QString& n) { return splitter.Run(n, type); });
      const double b = usPerName(set, [&](const QString& n) { return trie.split(n); });
      const double c = usPerName(set, [&](const QString& n) { return splitter.Run(n, type); });
      const double d = usPerName(set, [&](const QString& n) { return trie.split(n); });
      std::printf("dictionary_%d_%s_us=%.3f\ndictionary_%d_%s_trie_us=%.3f\ndictionary_%d_%s_trie_mismatches=%d\n",
                  number, label, std::min(a, c), number, label, std::min(b, d), number, label, differ);
    };
    compare("varied", names);
    compare("len10", namesOfLength(*dictionary, 10, 2000, 11u * unsigned(type)));
    compare("len100", namesOfLength(*dictionary, 100, 300, 13u * unsigned(type)));
    compare("len10000", namesOfLength(*dictionary, 10000, 5, 17u * unsigned(type)));
  }
  return 0;
}
