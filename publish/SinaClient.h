#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include "publish/PostOutcome.h"

class THTTPtask;

// The Sina blog's steps of a posting task: the log-in, whose cookies (all but the remembered
// name) become the task's explicit cookie text for every later request, the posting token of
// the add-article page, and the post of one article as a raw form, tried a second time when the
// first answer came whole and does not say it was saved (never when it did not come whole: the
// article may be in already). Builders and tests are plain functions; Login,
// FetchToken and Post run on the task's thread.
namespace SinaClient {

// Names are sent in the order they were given; a name with an empty value is left out.
QStringList LoginForm(const QString& user, const QString& password);
QStringList PostForm(const QString& token, const QString& title, const QString& body,
                     const QTime& localTime);

bool LoginSucceeded(const QString& response);
// The Set-Cookie lines of the log-in answer without their attributes, run together.
QString GatherCookies(const QStringList& headerLines);
// The value of the hidden vtoken field in its own case; empty when there is none.
QString TokenIn(const QString& page);

// On success the task's CookieText holds the log-in's cookies.
bool Login(THTTPtask& task, const QString& user, const QString& password);
// The token of the account's add-article page; empty when there is none.
QString FetchToken(THTTPtask& task, const QString& user);
// Posted: what arrived of an answer says it was saved, however it ended; refused: whole answers
// without it, or nothing went out; unknown: the post went out and no whole answer came.
TPostOutcome Post(THTTPtask& task, const QString& token, const QString& title, const QString& body);

}  // namespace SinaClient
