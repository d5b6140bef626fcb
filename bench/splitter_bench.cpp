// Times the title word splitter: the start-up cost of loading each dictionary, then Run over
// 10,000 varied file names per dictionary; and, as the peer, the same names split by searching
// the decoded dictionary text at every call (a sample of them: it is slow). Prints key=value lines
// for bench/splitter.
#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QStringList>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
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
  const QStringList extras = {"高清", "无损", "现场版", "1080p", "BluRay", "x264", "国语中字", "完整版",
                              "v2", "Setup", "破解版", "绿色版", "320k", "DTS", "CD1", "未删减"};
  const QStringList extensions = {".mp3", ".flac", ".mkv", ".avi", ".rmvb", ".exe", ".zip", ".rar", ".ape"};
  const QString noise = QStringLiteral("abcxyzQWE0123456789的了是在和有人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经");
  const auto extra = [&] { return extras[qsizetype(random() % extras.size())]; };
  const auto extension = [&] { return extensions[qsizetype(random() % extensions.size())]; };
  QStringList names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    QString name;
    switch (random() % 6) {
      case 0: name = title() + extension(); break;
      case 1: name = QStringLiteral("[") + extra() + QStringLiteral("]") + title() + QStringLiteral("-") + title() + extension(); break;
      case 2: name = title() + QStringLiteral(".") + QString::number(1980 + random() % 45) + QStringLiteral(".") + extra() + QStringLiteral(".") + extra() + extension(); break;
      case 3: name = title() + QStringLiteral("(") + extra() + QStringLiteral(")") + title().toLower() + extension(); break;
      case 4: {
        for (int k = 8 + int(random() % 50); k > 0; --k) name += noise[qsizetype(random() % noise.size())];
        name += extension();
        break;
      }
      default: name = title() + QStringLiteral(" ") + title() + QStringLiteral(" ") + title() + QStringLiteral("《") + extra() + QStringLiteral("》") + extension(); break;
    }
    names << name;
  }
  return names;
}

// The peer: the resource decoded at each call, every candidate searched in its text.
QString splitBySearching(const QString& name, int number) {
  return TextSearchSplit::split(name, Cp936::decode(DictionaryResource::read(number)));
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
  }
  return 0;
}
