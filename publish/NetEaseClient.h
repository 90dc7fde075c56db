#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "publish/PostOutcome.h"

class THTTPtask;

// The NetEase blog's steps of a posting task: the log-in, one call of the blog's DWR endpoint
// with the password's digest, whose cookies stay in the task's cookie store, and the post of
// one article through the edit form of the account's own blog host, as a GBK form. The form
// builders and tests are plain functions; Login and Post run on the task's thread.
namespace NetEaseClient {

// MD5 of the password's characters as ASCII bytes (anything else as "?"), lower-case hex.
QString PasswordDigest(const QString& password);
// The fixed prefix and a random number from 100 to 899: 35 characters.
QString ScriptSessionId();
QStringList LoginForm(const QString& user, const QString& password, const QString& sessionId);
// The callback's arguments are there, closed, and longer than 80 characters.
bool LoginSucceeded(const QString& response);

// Milliseconds from local 1970-01-01 08:00:00 to the local time given.
qint64 PublishTime(const QDateTime& localTime);
// "HEContent=" + body, then the edit form's fields; the title goes in as it is, so a title
// with "&" spreads over two lines.
QStringList PostForm(const QString& title, const QString& body, qint64 publishTime);
// An answer of blanks only, to a request that came back whole, is a post that went in.
bool PostSucceeded(bool requestOk, const QString& response);

bool Login(THTTPtask& task, const QString& user, const QString& password);
// Posted: a whole blank answer; refused: any other whole answer, or nothing went out; unknown:
// the request went out and no whole answer came.
TPostOutcome Post(THTTPtask& task, const QString& user, const QString& title, const QString& body);

}  // namespace NetEaseClient
