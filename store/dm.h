#pragma once

#include <QString>

#include "store/Query.h"

// The data module of the window thread: the shared connection conn1 and its two statement
// objects, qry1 (the window's lists and commands, the harvest's writes, the code-fetch feed and
// reports, code generation, settings) and query1 (the editor dialogs, the harvest's existence
// test, the collection's reports and feed, the publishing feed). The connection opens with the
// first statement and stays open as long as the module. Window thread only.
class TDM1 {
  public:
    TDM1();
    ~TDM1();
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    const QString& ConnectionName() const { return m_connection; }

  private:
    QString m_connection;

  public:
    TQuery qry1;
    TQuery query1;
};

// A connection of its own for one posting task, opened on the task's thread with its first
// statement and closed when the task ends, whatever happened. Owns two statement objects.
class TTaskConnection {
  public:
    TTaskConnection();
    ~TTaskConnection();
    TTaskConnection(const TTaskConnection&) = delete;
    TTaskConnection& operator=(const TTaskConnection&) = delete;

  private:
    QString m_connection;

  public:
    TQuery qry1;
    TQuery qry2;
};
