/*
 * Prints the digest of one TEXT, in 16 or 32 digits, after checking the arguments; a bad one ends
 * in a usage error before anything is computed.
 */
#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/digest/Md5Encrypt.h"

namespace {

constexpr const char* kUsage = "md5 TEXT [--bits 16|32]";

int runMd5(const QStringList& args) {
  Cli::ArgParser parser(args);
  const QString bits = parser.option(QStringLiteral("bits")).value_or(QStringLiteral("16"));
  const QStringList texts = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (texts.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one TEXT"));
  // The text is compared, not the number, so "016" is refused although toShort() would read it as
  // 16; past this check the conversion cannot fail.
  if (bits != QLatin1String("16") && bits != QLatin1String("32")) {
    return Cli::usageError(kUsage, QStringLiteral("--bits must be 16 or 32"));
  }
  Cli::out() << Md5Encrypt::shared().Md5(texts.first(), qint16(bits.toShort())) << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("md5", kUsage, "prints the text digest of TEXT",
                                     "--bits 16|32\t16 lower-case digits (the default) or 32 upper-case", &runMd5);

}  // namespace
