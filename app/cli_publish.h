#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// veltro-cli publish --group GID --rule RID [--posts N] [--products M] [--no-xjc] [--no-wzl]
// [--in-order] [--sina-wait S] [--netease-pause S]: the publishing run of the tab over the
// group's active accounts, its log on standard output. Returns the exit status: 0 when the run
// ended (also when nothing was queued), 1 when the store failed, 130 after Ctrl-C. Bad
// arguments set error, post nothing and return 2.
int Publish(QCoreApplication& app, const QStringList& args, QString& error);
