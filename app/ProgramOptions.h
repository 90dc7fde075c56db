#pragma once

#include <QString>
#include <QStringList>

// The options every program takes: --data-dir DIR (the data folder), --sites HOST:PORT (the
// route of every outside host to the stand-in sites) and --store ADDRESS (a shared PostgreSQL
// store, "postgresql://USER@HOST[:PORT]/DB", or "sqlite" for the data folder's own file; the
// choice saved in the data folder without it). Apply removes them from args and applies
// them; on a bad value it returns false and sets error.
namespace ProgramOptions {

bool Apply(QStringList& args, QString& error);

// The version of the build, from the project's version ("1.0.0").
QString Version();

// When args holds --version, prints "PROGRAM VERSION" on standard output and returns true: the
// program then ends with status 0 before it opens anything.
bool PrintVersion(const QStringList& args, const char* program);

}  // namespace ProgramOptions
