/*
 * Gives the program's arguments and its whole command line. Values set by tests live in three
 * optional globals and win over what QCoreApplication received. Setting a test line drops any test
 * argument list, and setting a test argument list also sets the line to their join, so the two
 * always agree.
 */
#include "platform/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <optional>

namespace platform {
namespace {
std::optional<QString> g_line;
std::optional<QString> g_program;
std::optional<QStringList> g_arguments;
}  // namespace

QString commandLine() {
  if (g_line) return *g_line;
  return commandArguments().join(' ');
}

void setCommandLineForTesting(const QString& line) {
  g_line = line;
  g_arguments.reset();
}

QStringList commandArguments() {
  if (g_arguments) return *g_arguments;
  // A test line on its own counts as one argument, and an empty one counts as none.
  if (g_line) return g_line->isEmpty() ? QStringList() : QStringList{*g_line};
  return QCoreApplication::arguments().mid(1);
}

void setCommandArgumentsForTesting(const QStringList& arguments) {
  g_arguments = arguments;
  g_line = arguments.join(' ');
}

QString ownCommandLine() {
  const QString program =
      g_program ? *g_program : QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
  const QString arguments = commandLine();
  return '"' + program + '"' + (arguments.isEmpty() ? QString() : ' ' + arguments);
}

void setOwnProgramForTesting(const QString& path) { g_program = path; }

}  // namespace platform
