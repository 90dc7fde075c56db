#pragma once

#include <QString>
#include <QStringList>

// The options every program takes: --data-dir DIR (the data folder) and --sites HOST:PORT (the
// route of every outside host to the stand-in sites). Apply removes them from args and applies
// them; on a bad value it returns false and sets error.
namespace ProgramOptions {

bool Apply(QStringList& args, QString& error);

}  // namespace ProgramOptions
