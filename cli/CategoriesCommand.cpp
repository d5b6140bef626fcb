/*
 * Registers the categories command, which fetches one list of upload categories in a short session
 * and prints it after logging out. With --ptype it asks for the secondary categories of that
 * primary one, otherwise for the primary ones, with an empty extension when --ext is missing. The
 * outcome of the fetch is judged apart from the status of the login.
 */
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "cli/JsonOutput.h"
#include "client/service/CategoryRequests.h"
#include "client/frontend/Frontend.h"

namespace {

constexpr const char* kUsage =
    "categories [--ext EXT | --ptype ID] [--json] [--user NAME [--password-stdin]] [--remember|--forget]";

// Primary categories for an extension, or the secondary ones of a primary: "id<TAB>name" lines.
int runCategories(const QStringList& args) {
  Cli::ArgParser parser(args);
  const auto ext = parser.option(QStringLiteral("ext"));
  const auto ptype = parser.option(QStringLiteral("ptype"));
  const bool json = parser.flag(QStringLiteral("json"));
  const Cli::LoginFlags flags = Cli::takeLoginFlags(parser);
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  if (ext && ptype) return Cli::usageError(kUsage, QStringLiteral("give --ext or --ptype, not both"));
  qint16 pid = 0;
  if (ptype) {
    bool ok = false;
    // toShort fails on text and on numbers beyond 32767, so 40000 is refused, and 0 falls to the
    // lower bound, both before any login.
    pid = ptype->toShort(&ok);
    if (!ok || pid < 1) return Cli::usageError(kUsage, QStringLiteral("--ptype needs a category number from 1"));
  }

  // Declared outside the session so that the reply outlives it. The work reports Success whatever
  // the fetch brought, so a failing status below comes from the login.
  SubM::CategoryList list;
  const int status = Cli::inSession(flags, false, [&] {
    list = ptype ? SubM::getmtype(pid) : SubM::getptype(ext.value_or(QString()));
    return int(Cli::Exit::Success);
  });
  if (status != Cli::Exit::Success) return status;

  using Outcome = SubM::CategoryList::Outcome;
  if (list.outcome == Outcome::NoReply) {
    Cli::err() << "veltroctl: no category list (the request failed or the reply was not a list)" << Qt::endl;
    return Cli::Exit::Failed;
  }
  if (list.outcome == Outcome::Refused) {
    frontend().notice(list.refusal);
    return Cli::Exit::Failed;
  }
  QJsonArray categories;
  for (qsizetype i = 0; i < list.names.size(); ++i) {
    const auto id = list.idAt(i);
    // Entries without an id or with a blank name are left out of both output forms; a list with
    // nothing left still ends in Success.
    if (!id || list.names.at(i).trimmed().isEmpty()) continue;
    if (json) {
      categories.append(QJsonObject{{QStringLiteral("id"), *id}, {QStringLiteral("name"), list.names.at(i)}});
    } else {
      Cli::out() << *id << '\t' << Cli::TerminalFrontend::shown(list.names.at(i)) << Qt::endl;
    }
  }
  if (!json) return Cli::Exit::Success;
  QJsonObject document{{QStringLiteral("kind"), ptype ? QStringLiteral("secondary") : QStringLiteral("primary")},
                       {QStringLiteral("categories"), categories}};
  // Only a secondary list names the primary category it belongs to.
  if (ptype) document.insert(QStringLiteral("ptype"), pid);
  return Cli::printJson(document);
}

const QByteArray kOptions = QByteArray(
                                "--ext EXT\tthe primary categories for files ending in EXT\n"
                                "--ptype ID\tthe secondary categories of the primary category ID\n"
                                "--json\tone JSON document instead of lines\n") +
                            Cli::kLoginOptions;
const Cli::Registration registration("categories", kUsage, "lists the upload categories (id and name)",
                                     kOptions.constData(), &runCategories);

}  // namespace
